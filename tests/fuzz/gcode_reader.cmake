# The G-code reader's fuzz entry point, replayed over tests/fuzz/corpus/gcode_reader
# in every test run (plain build, any compiler).
app_test(gcode_fuzz_replay_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GCodeReaderFuzz.cpp ${CMAKE_CURRENT_LIST_DIR}/GCodeReaderReplayTest.cpp
  LIBS slicer)

# The libFuzzer target, with AddressSanitizer and UBSan over the reader's code:
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DBUILD_FUZZERS=ON
#   cmake --build build-fuzz --target gcode_reader_fuzz
#   cp -r tests/fuzz/corpus/gcode_reader /tmp/gcode-corpus
#   build-fuzz/bin/gcode_reader_fuzz -max_total_time=600 /tmp/gcode-corpus
if(BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "BUILD_FUZZERS needs clang (CC=clang CXX=clang++)")
  endif()
  set(GCODE_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  foreach(lib engine model slicer)
    target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link ${GCODE_FUZZ_SANITIZERS})
    target_link_options(${lib} INTERFACE -fsanitize=address,undefined)
  endforeach()
  add_executable(gcode_reader_fuzz ${CMAKE_CURRENT_LIST_DIR}/GCodeReaderFuzz.cpp)
  target_compile_options(gcode_reader_fuzz PRIVATE -fsanitize=fuzzer ${GCODE_FUZZ_SANITIZERS})
  target_link_options(gcode_reader_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(gcode_reader_fuzz PRIVATE slicer)
endif()
