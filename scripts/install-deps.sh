#!/usr/bin/env bash
# Installs the Debian packages needed to build, test and run the game, and those named as
# arguments (a script's own tools). Only what is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config python3
  libboost-dev libbox2d-dev libpugixml-dev libglew-dev libpng-dev zlib1g-dev
  libvorbis-dev libogg-dev libutfcpp-dev libsdl2-dev libopenal-dev
  libfreetype-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev llvm-14 clang-format-14
  xvfb xauth xdotool imagemagick libgl1-mesa-dri mesa-utils x11-apps
  "$@"
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
