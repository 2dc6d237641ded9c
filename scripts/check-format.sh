#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format (the
# repository's .clang-format) makes of it, and lists those files.
# Usage: scripts/check-format.sh [clang-format program]
set -euo pipefail
cd "$(dirname "$0")/.."

clang_format="${1:-${CLANG_FORMAT:-clang-format}}"
if ! command -v "$clang_format" >/dev/null; then
  echo "check-format: $clang_format not found (Debian package clang-format)" >&2
  exit 2
fi

# --dry-run --Werror reports every replacement as an error "file:line:col:";
# batches of files per process keep the start-up cost low.
report="$(git ls-files -z -- '*.h' '*.hpp' '*.cpp' '*.cc' '*.c' '*.inl' \
  | xargs -0 -r -n 64 -P "$(nproc)" "$clang_format" --style=file --dry-run --Werror 2>&1 || true)"
unformatted="$(printf '%s\n' "$report" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)"

if [ -n "$unformatted" ]; then
  echo "check-format: these files differ from $("$clang_format" --version | head -n1):" >&2
  printf '  %s\n' $unformatted >&2
  echo "Run: $clang_format -i <file>" >&2
  exit 1
fi
if printf '%s\n' "$report" | grep -q .; then
  printf '%s\n' "$report" >&2
  echo "check-format: $clang_format failed" >&2
  exit 2
fi
echo "check-format: every tracked C++ file is formatted"
