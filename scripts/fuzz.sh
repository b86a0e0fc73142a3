#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# in their own build folder and runs each for the given seconds, one after
# another; prints executions and crashes per target and a summary table.
#   scripts/fuzz.sh [seconds] [target...]      (default 60 s, every target)
# Corpora are kept in <build>/fuzz-corpus/<target>/ between runs. The input of
# every crash, leak, timeout or out-of-memory is copied to
# fuzz/regressions/<target>/, which the test suite replays. Exits 1 when any
# target failed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
shift || true
build="${QRN_FUZZ_BUILD_DIR:-$root/build-fuzz}"
jobs="$(nproc 2>/dev/null || echo 2)"
jobs="${QRN_FUZZ_BUILD_JOBS:-$jobs}"

bash "$root/scripts/install-deps.sh"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
# -O1 without NDEBUG: debug assertions stay on, as they are findings too.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
  -DQRN_FUZZ=ON -DQRN_BUILD_TESTS=OFF -DQRN_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target fuzz_all

# Private folders of the targets (memory-backed where possible), removed at the end.
tmpbase=/dev/shm
[ -d "$tmpbase" ] && [ -w "$tmpbase" ] || tmpbase="${TMPDIR:-/tmp}"
export QRN_FUZZ_TMPDIR
QRN_FUZZ_TMPDIR="$(mktemp -d "$tmpbase/qrn-fuzz-run.XXXXXX")"
trap 'rm -rf "$QRN_FUZZ_TMPDIR"' EXIT

bash "$root/fuzz/make-seeds.sh" "$build"

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for exe in "$build"/fuzz/fuzz_*; do
    name="$(basename "$exe")"
    name="${name#fuzz_}"
    [ "$name" = seeds ] || targets+=("$name")
  done
fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
mkdir -p "$build/fuzz-logs"
failed=0
rows=()
for target in "${targets[@]}"; do
  exe="$build/fuzz/fuzz_$target"
  corpus="$build/fuzz-corpus/$target"
  artifacts="$build/fuzz-artifacts/$target"
  log="$build/fuzz-logs/$target.log"
  rm -rf "$artifacts"
  mkdir -p "$corpus" "$artifacts"
  options=(-max_total_time="$seconds" -print_final_stats=1 -timeout=25 -rss_limit_mb=2048
           -artifact_prefix="$artifacts/")
  [ -f "$build/fuzz-dict/$target.dict" ] && options+=(-dict="$build/fuzz-dict/$target.dict")
  echo "== fuzz_$target for ${seconds} s"
  set +e
  "$exe" "${options[@]}" "$corpus" "$build/fuzz-seeds/$target" >"$log" 2>&1
  status=$?
  set -e
  executions="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
  rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)"
  crashes=0
  for found in "$artifacts"/crash-* "$artifacts"/leak-* "$artifacts"/timeout-* "$artifacts"/oom-*; do
    [ -e "$found" ] || continue
    crashes=$((crashes + 1))
    mkdir -p "$root/fuzz/regressions/$target"
    cp "$found" "$root/fuzz/regressions/$target/"
    echo "   saved fuzz/regressions/$target/$(basename "$found")"
  done
  if [ "$status" -ne 0 ] || [ "$crashes" -gt 0 ]; then
    failed=1
    [ "$crashes" -gt 0 ] || crashes="exit $status"
    echo "   FAILED; the end of $log:"
    tail -n 40 "$log" | sed 's/^/   | /'
  fi
  rows+=("$(printf '%-12s %12s %10s %s' "$target" "${executions:-?}" "${rate:-?}" "$crashes")")
done

echo
printf '%-12s %12s %10s %s\n' target executions exec/s crashes
printf '%s\n' "${rows[@]}"
exit "$failed"
