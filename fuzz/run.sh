#!/usr/bin/env bash
# Builds the shaping fuzz target with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs it.
#   fuzz/run.sh [SECONDS]   (default 600; BUILD_DIR defaults to /tmp/maqamkeys-fuzz)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-/tmp/maqamkeys-fuzz}"
seconds="${1:-600}"
mkdir -p "$build/corpus"

clang++ -std=c++20 -O1 -g -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I "$root" \
  "$root"/text/utf8.cpp "$root"/text/letter_table.cpp \
  "$root"/text/arabic_shaping.cpp "$root"/text/shape_report.cpp \
  "$root"/fuzz/shape_fuzz.cpp \
  -o "$build/shape_fuzz"

# New inputs go to the build folder's corpus; the seeds stay as they are.
exec "$build/shape_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
  -max_len=512 "$build/corpus" "$root/fuzz/corpus"
