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
# Every shipped file but the sounds; pictures as WebP at the page's own
# density: the canvas draws at most 1.25 pixels a layout unit (js/draw.js
# takes it from pictures.txt), the masters have 2. pictures.txt keeps each
# master's size, so a picture keeps its exact layout size.
density=125  # hundredths
if [ "$(cat "$assets/.density" 2>/dev/null)" != "$density" ]; then
  find "$assets" -name '*.webp' -delete
  echo "$density" > "$assets/.density"
fi
sizes=$assets/pictures.txt.new
printf '# the shipped pictures: their masters in pixels (2 a layout unit), the files at the density\ndensity %d.%02d\n' \
  $((density / 100)) $((density % 100)) > "$sizes"
(cd "$native/assets" && find . -type f ! -path './sounds/*' -print0) | while IFS= read -r -d '' f; do
  src="$native/assets/$f"
  case "$f" in
    *.png)
      rel=${f#./}
      out="$assets/${rel%.png}.webp"
      read -r w h < <(identify -format '%w %h\n' "$src")
      echo "${rel%.png}.webp $w $h" >> "$sizes"
      if [ ! -f "$out" ] || [ "$src" -nt "$out" ]; then
        mkdir -p "$(dirname "$out")"
        cwebp -quiet -q 90 -alpha_q 100 -m 4 -resize $(((w * density + 100) / 200)) $(((h * density + 100) / 200)) \
          "$src" -o "$out"
      fi ;;
    *)
      mkdir -p "$(dirname "$assets/$f")"
      cp -p "$src" "$assets/$f" ;;
  esac
done
mv "$sizes" "$assets/pictures.txt"
cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$assets/fonts/latin.ttf"
cp /usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf "$assets/fonts/arabic.ttf"

echo "== WebAssembly ($web)"
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B "$web" -DMAQAMKEYS_WEB=ON -DCMAKE_BUILD_TYPE=Release \
  -DMAQAMKEYS_WEB_ASSETS="$PWD/$assets" >/dev/null
cmake --build "$web" -j "$jobs" --target maqamkeys-web maqamkeys-master

echo "== page ($site)"
cp "$web/apps/web/maqamkeys.js" "$web/apps/web/maqamkeys.wasm" "$web/apps/web/maqamkeys.data" \
   "$web/audio/master.wasm" "$site/"
cp platform/web/page/index.html platform/web/page/page.css platform/web/page/loader.js \
   platform/web/page/texts.js platform/web/page/manifest.webmanifest "$site/"
cp web/node_modules/fflate/umd/index.js "$site/fflate.js"
if [ -n "$server_url" ]; then
  printf 'window.MK_SETTINGS = window.MK_SETTINGS || {server: "%s"};\n' "$server_url" > "$site/settings.js"
else
  cp platform/web/page/settings.js "$site/settings.js"
fi
# The home-screen icon: the logo's emblem (the image the intro's animation
# stops on, the part above the name: down to its first empty row) on the
# page's colour; the maskable one inside the round safe zone.
frames=$(find "$native/assets/sprites/logo" -name '*.png' | wc -l)
logo="$native/assets/sprites/logo/$((frames - 2)).png"
height=$(identify -format %h "$logo")
cut=$(convert "$logo" -alpha extract -threshold 50% -scale "1x$height!" -depth 8 txt:- |
  awk -F'[,:() ]+' 'NR > 1 && !cut { if ($3 > 0) seen = 1; else if (seen) cut = $2 } END { print cut }')
emblem=$(convert "$logo" -crop "x${cut:-$height}+0+0" +repage -alpha extract -threshold 50% -format %@ info:)
for size in 192 512; do
  for kind in any maskable; do
    if [ "$kind" = any ]; then inner=$((size * 90 / 100)); out="$site/icon-$size.png"
    else inner=$((size * 70 / 100)); out="$site/icon-maskable-$size.png"; fi
    # The emblem's own shape only (its faint glow would show as a square).
    convert "$logo" -crop "$emblem" +repage \( +clone -alpha extract -threshold 50% -blur 0x2 \) \
      -alpha off -compose CopyOpacity -composite -resize "${inner}x${inner}" -background '#101010' \
      -compose over -gravity center -extent "${size}x${size}" -strip "$out"
  done
done
# The service worker's cache names: one for the shell, one for the sounds,
# each a hash of what it holds, so a new build refetches only what changed.
version=$(cat "$site"/maqamkeys.* "$site"/master.wasm "$site"/*.html "$site"/*.js "$site"/*.css "$site"/*.webmanifest "$site"/icon-*.png |
  sha256sum | cut -c1-16)
sounds_version=$(cat "$site"/sounds/* | sha256sum | cut -c1-16)
sed -e "s/__VERSION__/$version/" -e "s/__SOUNDS_VERSION__/$sounds_version/" platform/web/page/sw.js > "$site/sw.js"
# Compressed copies for the servers to send (gzip, brotli).
node web/precompress.js "$site"
du -sh "$site" "$site/maqamkeys.data" "$site/maqamkeys.wasm" "$site/sounds" | sed 's/^/  /'

if [ "$serve" = 1 ]; then
  exec node web/serve.js --root "$site" --port "$port"
fi
