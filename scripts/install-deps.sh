#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Only missing packages are installed; runs apt-get through sudo when not root.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git clang
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev
  libcurl4-openssl-dev libzip-dev zipcmp zipmerge ziptool
  libfluidsynth-dev fluid-soundfont-gm libsndfile1-dev libsamplerate0-dev
  musescore-general-soundfont-lossless timgm6mb-soundfont libfftw3-dev
  libfribidi-dev
  librsvg2-dev libcairo2-dev libpango1.0-dev
  libopenal-dev
  fonts-noto-core fonts-dejavu-core fontconfig
  xvfb xdotool x11-apps imagemagick xdg-utils libfontconfig-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
