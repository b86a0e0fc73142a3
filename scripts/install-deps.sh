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
  clang-14 libclang-rt-14-dev llvm-14 lld clang-format-14
  xvfb xauth xdotool imagemagick libgl1-mesa-dri mesa-utils x11-apps
  "$@"
)

# One query for the whole list: a package dpkg does not know is missing too.
declare -A installed=()
while read -r name status; do
  [ "$status" = "install ok installed" ] && installed["${name%%:*}"]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)
missing=()
for p in "${PACKAGES[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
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
