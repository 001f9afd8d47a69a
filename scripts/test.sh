#!/usr/bin/env bash
# Builds everything and runs every test, on a fresh machine too: installs the
# Debian packages that are missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${BUILD_DIR:-build}
jobs=${JOBS:-$(nproc)}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAQAMKEYS_WERROR="${MAQAMKEYS_WERROR:-OFF}"
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"
# Every include and every link keeps the layer order of docs/layers.md.
python3 tools/check_layers.py "$build"
