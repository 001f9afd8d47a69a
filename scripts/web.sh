#!/usr/bin/env bash
# Builds the web app into build-web/site and serves it on 127.0.0.1.
#
#   scripts/web.sh [--no-serve] [--port N] [--server URL]
#
# --server is the library server's address the page talks to (default: the
# page's own host, for a library server that serves the page too).
# Steps: the native build makes the artwork and the sound bank; the bank is
# encoded for the browser (Ogg Vorbis) and the pictures compressed (WebP);
# emscripten builds the app with the shipped files packed beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
serve=1
port=${PORT:-8080}
server_url=""
while [ $# -gt 0 ]; do
  case "$1" in
    --no-serve) serve=0 ;;
    --port) port=$2; shift ;;
    --server) server_url=$2; shift ;;
    *) echo "usage: scripts/web.sh [--no-serve] [--port N] [--server URL]" >&2; exit 2 ;;
  esac
  shift
done
# The address goes into the page's settings script: a plain http(s) address only.
if [ -n "$server_url" ] && ! [[ "$server_url" =~ ^https?://[A-Za-z0-9.:_-]+(/[A-Za-z0-9._~/-]*)?$ ]]; then
  echo "scripts/web.sh: --server takes an address such as http://127.0.0.1:8377" >&2
  exit 2
fi
jobs=${JOBS:-$(nproc)}
native=${BUILD_DIR:-build}
web=${WEB_BUILD_DIR:-build-web}
site=$web/site
bash scripts/web-deps.sh

echo "== native tools and artwork ($native)"
cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$native" -j "$jobs" --target artwork mk_builtin_collection maqamkeys-soundbank maqamkeys-webassets maqamkeys-server
mkdir -p "$web" "$site/sounds"

echo "== sound bank"
"$native/tools/soundbank/maqamkeys-soundbank" --out "$web/bank" --threads "$jobs"
"$native/tools/webassets/maqamkeys-webassets" --bank "$web/bank" --out "$site/sounds" --threads "$jobs"

echo "== pictures and fonts"
assets=$web/assets
mkdir -p "$assets/fonts"
# Every shipped file but the sounds; pictures as WebP when that is smaller.
(cd "$native/assets" && find . -type f ! -path './sounds/*' -print0) | while IFS= read -r -d '' f; do
  src="$native/assets/$f"
  case "$f" in
    *.png)
      out="$assets/${f%.png}.webp"
      if [ ! -f "$out" ] || [ "$src" -nt "$out" ]; then
        mkdir -p "$(dirname "$out")"
        cwebp -quiet -q 90 -alpha_q 100 -m 4 "$src" -o "$out"
      fi ;;
    *)
      mkdir -p "$(dirname "$assets/$f")"
      cp -p "$src" "$assets/$f" ;;
  esac
done
cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$assets/fonts/latin.ttf"
cp /usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf "$assets/fonts/arabic.ttf"

echo "== WebAssembly ($web)"
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B "$web" -DMAQAMKEYS_WEB=ON -DCMAKE_BUILD_TYPE=Release \
  -DMAQAMKEYS_WEB_ASSETS="$PWD/$assets" >/dev/null
cmake --build "$web" -j "$jobs" --target maqamkeys-web

echo "== page ($site)"
cp "$web/apps/web/maqamkeys.js" "$web/apps/web/maqamkeys.wasm" "$web/apps/web/maqamkeys.data" "$site/"
cp platform/web/page/index.html platform/web/page/page.css platform/web/page/loader.js \
   platform/web/page/manifest.webmanifest "$site/"
cp web/node_modules/fflate/umd/index.js "$site/fflate.js"
if [ -n "$server_url" ]; then
  printf 'window.MK_SETTINGS = {server: "%s"};\n' "$server_url" > "$site/settings.js"
else
  cp platform/web/page/settings.js "$site/settings.js"
fi
logo="$native/assets/sprites/logo/0.png"
for size in 192 512; do
  convert "$logo" -background '#101010' -gravity center -resize "${size}x${size}" \
    -extent "${size}x${size}" "$site/icon-$size.png"
done
version=$(cat "$site"/maqamkeys.* "$site"/*.html "$site"/*.js "$site"/*.css | sha256sum | cut -c1-16)
sed "s/__VERSION__/$version/" platform/web/page/sw.js > "$site/sw.js"
du -sh "$site" "$site/maqamkeys.data" "$site/maqamkeys.wasm" "$site/sounds" | sed 's/^/  /'

if [ "$serve" = 1 ]; then
  exec node web/serve.js --root "$site" --port "$port"
fi
