#!/usr/bin/env bash
# Installs what is needed, builds the application and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD_DIR" -j "$(nproc)"
APP="$BUILD_DIR/bin/PlovaVorezov"
if [ -x "$APP" ]; then
  exec "$APP" "$@"
fi
echo "The build did not produce $APP." >&2
exit 1
