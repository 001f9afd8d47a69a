#!/usr/bin/env bash
# Builds the whole tree with clang, warnings as errors: the code stays clean
# on both compilers (scripts/test.sh builds with gcc; CI sets
# MAQAMKEYS_WERROR=ON there too).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${CLANG_BUILD_DIR:-build-clang}
jobs=${JOBS:-$(nproc)}
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAQAMKEYS_WERROR=ON >/dev/null
cmake --build "$build" -j "$jobs"
