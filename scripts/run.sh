#!/usr/bin/env bash
# Builds the desktop app with its artwork and starts the keyboard; arguments
# go to the app (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${BUILD_DIR:-build}
BUILD_DIR=$build bash scripts/build-app.sh
exec "$build/apps/desktop/maqamkeys" "$@"
