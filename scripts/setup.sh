#!/usr/bin/env bash
# Installs every build and test dependency from Debian's packages.
# Idempotent; run as root (or through sudo) on a fresh Debian 12 machine.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git file
  clang libclang-rt-14-dev
  zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev
  libsdl2-dev libx11-dev libepoxy-dev libegl-dev libgl-dev libegl-mesa0 libgl1-mesa-dri libgles-dev
  libpng-dev libjpeg62-turbo-dev libgif-dev
  libimgui-dev
  libfreetype-dev libfontconfig-dev fonts-liberation2
  libffi-dev
  # sound: OpenAL Soft, the decoders and a General MIDI soundfont
  libopenal-dev libsndfile1-dev libfluidsynth-dev timgm6mb-soundfont
  libenet-dev
  # video splash screens
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  lua5.4
  # the manual check of a real window: a virtual display and screenshots
  xvfb imagemagick x11-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#PACKAGES[@]} packages present"
  exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
echo "setup: installing ${missing[*]}"
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
