# The model loader's fuzz entry point, replayed over tests/fuzz/corpus/model_loader
# in every test run (plain build, any compiler).
app_test(model_fuzz_replay_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ModelLoaderFuzz.cpp ${CMAKE_CURRENT_LIST_DIR}/ModelLoaderReplayTest.cpp
  LIBS model)

include(${CMAKE_CURRENT_LIST_DIR}/fuzz_target.cmake)

# The libFuzzer target, with AddressSanitizer and UBSan over the loader's code:
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DBUILD_FUZZERS=ON
#   cmake --build build-fuzz --target model_loader_fuzz
#   cp -r tests/fuzz/corpus/model_loader /tmp/corpus
#   build-fuzz/bin/model_loader_fuzz -close_fd_mask=1 -max_total_time=600 /tmp/corpus
fuzz_target(model_loader_fuzz ${CMAKE_CURRENT_LIST_DIR}/ModelLoaderFuzz.cpp LIBS model INSTRUMENT engine model)
