# The G-code reader's fuzz entry point, replayed over tests/fuzz/corpus/gcode_reader
# in every test run (plain build, any compiler).
app_test(gcode_fuzz_replay_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GCodeReaderFuzz.cpp ${CMAKE_CURRENT_LIST_DIR}/GCodeReaderReplayTest.cpp
  LIBS slicer)

include(${CMAKE_CURRENT_LIST_DIR}/fuzz_target.cmake)

# The libFuzzer target, with AddressSanitizer and UBSan over the reader's code:
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DBUILD_FUZZERS=ON
#   cmake --build build-fuzz --target gcode_reader_fuzz
#   cp -r tests/fuzz/corpus/gcode_reader /tmp/gcode-corpus
#   build-fuzz/bin/gcode_reader_fuzz -max_total_time=600 /tmp/gcode-corpus
fuzz_target(gcode_reader_fuzz ${CMAKE_CURRENT_LIST_DIR}/GCodeReaderFuzz.cpp LIBS slicer INSTRUMENT engine model slicer)
