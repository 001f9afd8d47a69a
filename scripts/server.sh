#!/usr/bin/env bash
# Builds the library server and starts it: port 8377 on 127.0.0.1, data in
# $XDG_DATA_HOME/maqamkeys-server (~/.local/share/maqamkeys-server), which is
# the app's default server address, so that this and scripts/run.sh give a
# working online library on one machine. Arguments go to the server (try
# --help; "review list" and the other commands work the same way).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target maqamkeys-server
exec "$build/server/maqamkeys-server" "$@"
