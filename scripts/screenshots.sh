#!/usr/bin/env bash
# The README's screenshots, made by the app itself under a fresh Xvfb with
# the software renderer: the intro and the main screen at 1280x720 and
# 1920x1080, and the guide to the main screen (its controls numbered).
#
#   scripts/screenshots.sh           # writes them into docs/screenshots/
#   scripts/screenshots.sh --check   # makes them afresh and fails when the
#                                    # committed ones no longer match (CI)
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
if [ "${1:-}" = "--check" ]; then check=1; fi
bash scripts/install-deps.sh
build=${BUILD_DIR:-build}
BUILD_DIR=$build bash scripts/build-app.sh
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target maqamkeys-screenshot-check maqamkeys-screenshot-guide
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
docs=docs/screenshots
out=$docs
if [ $check = 1 ]; then out=$work/made; fi
mkdir -p "$out"

# A fresh storage for each, no settings file, no sound, and a library server
# that refuses at once: every run shows the same first-start screens. 200
# frames: start-up, the intro with its links faded in, or the main screen
# past its fade-in.
shoot() {  # screen size file
  local goto=()
  if [ "$1" = main ]; then goto=(--goto main_r); fi
  bash tests/sdl/with_display.sh "$build/apps/desktop/maqamkeys" \
    --storage "$work/storage-$1-$2" --config "$work/settings.ini" --silent --software \
    --server-url http://127.0.0.1:9 --size "$2" "${goto[@]}" --frames 200 --screenshot "$out/$3" \
    2>"$work/log-$1-$2"
  "$build/tools/screenshot_check/maqamkeys-screenshot-check" "$out/$3" >/dev/null
}
for size in 1280x720 1920x1080; do
  shoot intro "$size" "intro-$size.png"
  shoot main "$size" "main-$size.png"
done
"$build/tools/screenshot_guide/maqamkeys-screenshot-guide" "$out/main-1280x720.png" "$out/guide-1280x720.png"

if [ $check = 1 ]; then
  stale=0
  for f in "$out"/*.png; do
    name=$(basename "$f")
    if [ ! -f "$docs/$name" ] ||
       ! "$build/tools/screenshot_check/maqamkeys-screenshot-check" --same "$docs/$name" "$f"; then
      echo "$docs/$name does not show what the app shows now: run scripts/screenshots.sh"
      stale=1
    fi
  done
  exit $stale
fi
echo "screenshots written to $out"
