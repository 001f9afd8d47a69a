#!/usr/bin/env bash
# Builds the desktop app and every asset it needs (artwork, the built-in
# song collection) into BUILD_DIR (default build): what scripts/run.sh
# starts, and what the first-run check of CI builds from a clean folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target maqamkeys_run
