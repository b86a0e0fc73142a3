#!/usr/bin/env bash
# Checks that every C++ file of the repository is formatted as .clang-format
# says; with --fix, formats them in place. Uses clang-format 14, the one the
# install script brings, so every machine formats the same way.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
tool="${CLANG_FORMAT:-clang-format-14}"
if ! command -v "$tool" >/dev/null 2>&1; then
  bash "$root/scripts/install-deps.sh"
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  "$tool" -i "${files[@]}"
  exit 0
fi
if ! "$tool" --dry-run -Werror "${files[@]}" 2>/tmp/qrn-format.$$; then
  grep -E '^[^ ].*: (error|warning):' /tmp/qrn-format.$$ | cut -d: -f1 | sort -u | sed 's/^/not formatted: /'
  rm -f /tmp/qrn-format.$$
  echo "Run scripts/check-format.sh --fix to format them."
  exit 1
fi
rm -f /tmp/qrn-format.$$
echo "${#files[@]} files formatted as .clang-format says"
