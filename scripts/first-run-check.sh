#!/usr/bin/env bash
# CI: a newcomer's first run. From a clean build folder, builds exactly what
# scripts/run.sh builds, starts the app under a fresh Xvfb for a number of
# frames, keeps the last frame and checks that the intro is drawn (not a
# black or one-colour window).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build=$work/build
BUILD_DIR=$build bash scripts/build-app.sh
# The checker is built after the app, so that it adds nothing to what the
# app was built with.
cmake --build "$build" --target maqamkeys-screenshot-check
# 150 frames: the start-up screen hands over to the intro within a second.
bash tests/sdl/with_display.sh "$build/apps/desktop/maqamkeys" \
  --storage "$work/storage" --silent --frames 150 --screenshot "$work/intro.png"
"$build/tools/screenshot_check/maqamkeys-screenshot-check" "$work/intro.png"
echo "first run: the intro is drawn"
