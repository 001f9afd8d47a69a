#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Only missing packages are installed; runs apt-get through sudo when not root.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git clang python3
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev
  libcurl4-openssl-dev libzip-dev zipcmp zipmerge ziptool
  libfluidsynth-dev fluid-soundfont-gm libsndfile1-dev libsamplerate0-dev
  musescore-general-soundfont-lossless timgm6mb-soundfont libfftw3-dev zlib1g-dev
  libfribidi-dev
  musescore3 libxml2-utils
  librsvg2-dev libcairo2-dev libpango1.0-dev
  libopenal-dev
  fonts-noto-core fonts-dejavu-core fontconfig
  xvfb xdotool x11-apps imagemagick xdg-utils libfontconfig-dev
  librtmidi-dev jackd2 libjack-jackd2-dev libsmf-dev
  emscripten googletest webp
  libcpp-httplib-dev libsqlite3-dev libpqxx-dev libssl-dev postgresql chromium wrk
  libboost-dev zlib1g-dev haproxy nginx libmicrohttpd-dev
)
# Node.js drives chromium in the review page's test; a machine that has it
# from elsewhere keeps its own.
if ! command -v npm >/dev/null 2>&1; then packages+=(nodejs npm); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# playwright-core for the review page's test, at the version of its lock
# file, into the project's own folder (it downloads no browser).
browser_test() {
  local dir
  dir="$(dirname "$0")/../tests/server/browser"
  if [ -f "$dir/package-lock.json" ] && [ ! -d "$dir/node_modules/playwright-core" ]; then
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
  fi
}

if [ ${#missing[@]} -eq 0 ]; then
  browser_test
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# jackd2 asks whether to allow realtime priority: no, without asking.
echo "jackd2 jackd/tweak_rt_limits boolean false" | $SUDO debconf-set-selections
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
browser_test
