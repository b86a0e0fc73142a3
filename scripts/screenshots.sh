#!/usr/bin/env bash
# Plays the main road in a window of its own (the playthrough test) and copies four of the pictures
# it keeps, the main menu, the space map, the battle and the mission's summary, to docs/ for the
# README.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QRN_TEST_BUILD_DIR:-$root/build-test}"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
if [ ! -f "$build/CMakeCache.txt" ]; then
  bash "$root/scripts/install-deps.sh"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQRN_SANITIZE=ON \
    -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1
fi
cmake --build "$build" -j 2 --target test_Playthrough
rm -rf "$build/playthrough"
(cd "$build" && ctest -R '^PlaythroughTest\.' --output-on-failure)
for picture in main_menu space_map battle summary; do
  found=("$build"/playthrough/[0-9][0-9]_"$picture".png)
  if [ ! -f "${found[0]}" ]; then
    echo "The playthrough kept no picture of the $picture" >&2
    exit 1
  fi
  cp "${found[0]}" "$root/docs/screenshot_$picture.png"
done
echo "docs/screenshot_{main_menu,space_map,battle,summary}.png updated"
