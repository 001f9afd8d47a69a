#!/usr/bin/env bash
# Builds the system's code and its unit tests for WebAssembly (Debian's
# emscripten) in build-web/ and runs the tests under node.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/web-deps.sh
build=${WEB_BUILD_DIR:-build-web}
jobs=${JOBS:-$(nproc)}
# emscripten's tools need Debian's node modules (acorn).
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B "$build" -DMAQAMKEYS_WEB=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"

# The page itself in headless chromium: built, then driven by the tests of
# web/test (each serves the page on a free port of its own).
bash scripts/web.sh --no-serve
node --test web/test/*.test.js
