#!/usr/bin/env bash
# Installs what is missing, builds an optimised program and starts it on the sample bundle.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
build="$root/build-release"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
# Configured once; the build itself re-runs CMake when a CMakeLists.txt changes.
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQRN_BUILD_TESTS=OFF -DQRN_BUILD_BENCH=OFF
fi
cmake --build "$build" --target BrevantineTolva
cd "$build"
exec ./BrevantineTolva "$@"
