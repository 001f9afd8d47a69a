#!/usr/bin/env bash
# Builds the desktop app and starts the keyboard; arguments go to the app
# (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target maqamkeys
exec "$build/apps/desktop/maqamkeys" "$@"
