#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD_DIR" -j "$JOBS"
cd "$BUILD_DIR"
# OpenGL tests need a display: a private Xvfb with Mesa's software renderer.
# --timeout is every test's hang guard, except where a program sets its own
# (tests/CMakeLists.txt); long programs run as several entries.
xvfb-run -a -s "-screen 0 1280x1024x24" ctest -j "$JOBS" --output-on-failure --timeout 900

# The fuzz targets need clang with its sanitizers: a second, small build of
# just those, each run briefly (a fixed number of inputs, fixed seed) from a
# copy of its seed corpus.
FUZZ_DIR=${FUZZ_DIR:-build-fuzz}
cd ..
CC=clang CXX=clang++ cmake -S . -B "$FUZZ_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_FUZZERS=ON >/dev/null
cmake --build "$FUZZ_DIR" -j "$JOBS" --target model_loader_fuzz gcode_reader_fuzz
for target in model_loader gcode_reader; do
  corpus=$(mktemp -d)
  cp -r "tests/fuzz/corpus/$target/." "$corpus/"
  log="$FUZZ_DIR/$target.log"
  echo "fuzzing $target briefly"
  if ! OMP_NUM_THREADS=2 OMP_WAIT_POLICY=passive "$FUZZ_DIR/bin/${target}_fuzz" -seed=1 -runs=20000 \
      -close_fd_mask=1 -rss_limit_mb=4096 -artifact_prefix="$FUZZ_DIR/" "$corpus" >"$log" 2>&1; then
    tail -n 80 "$log" >&2
    rm -rf "$corpus"
    echo "fuzz target $target failed; the input is in $FUZZ_DIR/" >&2
    exit 1
  fi
  tail -n 2 "$log"
  rm -rf "$corpus"
done
