#!/usr/bin/env bash
# The library server and its tests built with clang as well (gcc builds them
# in the main test run): fails on an error or on any warning of -Wall
# -Wextra in the server's own code.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${CLANG_BUILD_DIR:-build-clang}
jobs=${JOBS:-$(nproc)}
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAQAMKEYS_ARTWORK=OFF \
  -DMAQAMKEYS_DESKTOP=OFF >/dev/null
log=$(mktemp)
trap 'rm -f "$log"' EXIT
rc=0
cmake --build "$build" -j "$jobs" --target maqamkeys-server server_unit_tests server_api_tests server_http_tests \
  server_crash_tests server_cluster_tests server_like_load >"$log" 2>&1 || rc=$?
if [ "$rc" -ne 0 ]; then
  grep -E "error" "$log" | head -40
  echo "clang build of the server failed"
  exit 1
fi
if grep -E "(server|tests/server|bench/server)/[^ ]*: warning" "$log"; then
  echo "clang warns in the server's code"
  exit 1
fi
echo "server built with clang $(clang --version | head -1 | grep -o '[0-9][0-9.]*' | head -1): no warnings"
