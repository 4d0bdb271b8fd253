# The model loader's fuzz entry point, replayed over tests/fuzz/corpus/model_loader
# in every test run (plain build, any compiler).
app_test(model_fuzz_replay_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ModelLoaderFuzz.cpp ${CMAKE_CURRENT_LIST_DIR}/ModelLoaderReplayTest.cpp
  LIBS model)

# The libFuzzer target, with AddressSanitizer and UBSan over the loader's code:
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DBUILD_FUZZERS=ON
#   cmake --build build-fuzz --target model_loader_fuzz
#   cp -r tests/fuzz/corpus/model_loader /tmp/corpus
#   build-fuzz/bin/model_loader_fuzz -close_fd_mask=1 -max_total_time=600 /tmp/corpus
if(BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "BUILD_FUZZERS needs clang (CC=clang CXX=clang++)")
  endif()
  set(MODEL_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  foreach(lib engine model)
    target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link ${MODEL_FUZZ_SANITIZERS})
    target_link_options(${lib} INTERFACE -fsanitize=address,undefined)
  endforeach()
  add_executable(model_loader_fuzz ${CMAKE_CURRENT_LIST_DIR}/ModelLoaderFuzz.cpp)
  target_compile_options(model_loader_fuzz PRIVATE -fsanitize=fuzzer ${MODEL_FUZZ_SANITIZERS})
  target_link_options(model_loader_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(model_loader_fuzz PRIVATE model)
endif()
