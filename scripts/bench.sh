#!/usr/bin/env bash
# Builds the benchmarks optimised and runs them one after another on the sample bundle, each under
# Xvfb with Mesa's software renderer (the drawing ones need a GL window), and prints each one's
# table: times, counters and the ratios against the baselines the benchmark runs beside its subject.
# Usage: scripts/bench.sh [build-dir] [name...]   (default build-release; names without "bench_")
#   scripts/bench.sh build-release Visualizer EnemyTurn
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build-release}"
shift || true
bash "$root/scripts/install-deps.sh"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQRN_BUILD_BENCH=ON >/dev/null
fi
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for src in "$root"/bench/*.cpp; do
    names+=("$(basename "$src" .cpp)")
  done
fi
targets=(bundle)
for name in "${names[@]}"; do
  targets+=("bench_$name")
done
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target "${targets[@]}"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
cd "$build"
failed=()
for name in "${names[@]}"; do
  echo "== bench_$name"
  # A private data folder: a benchmark that starts the game must not touch the user's saves.
  if ! XDG_DATA_HOME="$data" XDG_RUNTIME_DIR="$data" LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy \
    timeout 900 xvfb-run -a -s "-screen 0 1280x720x24" "./bench/bench_$name" --benchmark_counters_tabular=true; then
    failed+=("$name")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed: ${failed[*]}"
  exit 1
fi
