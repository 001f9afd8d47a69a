#!/usr/bin/env bash
# Builds every fuzz target with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer (clang) and runs them all, JOBS at a time.
#   fuzz/run.sh [SECONDS] [TARGET...]
#     SECONDS   time for each target (default 600)
#     TARGET    names such as zip or ini (default: all of them)
#   BUILD_DIR (default /tmp/maqamkeys-fuzz), JOBS (default 6).
# New inputs go to the build folder's corpus; the seeds stay as they are.
# An input that crashes or hangs a target is copied to
# fuzz/regressions/TARGET/, which the normal test run replays: commit it with
# the fix. A summary line per target (executions, findings) ends the run;
# each target's whole output is in BUILD_DIR/logs/TARGET.log.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-/tmp/maqamkeys-fuzz}"
jobs="${JOBS:-6}"
seconds="${1:-600}"
shift || true
all=(shape ini settings song_file legacy_song song_list like_counts sung_text zip wav)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")

flags="-O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DMAQAMKEYS_FUZZ=ON -DBUILD_TESTING=OFF -DMAQAMKEYS_DESKTOP=OFF \
  -DMAQAMKEYS_ARTWORK=OFF -DMAQAMKEYS_BENCH=OFF >"$build.cmake.log"
cmake --build "$build" -j "$jobs" --target $(printf '%s_fuzz ' "${targets[@]}") >"$build.build.log"

mkdir -p "$build/logs"
# Leaks of one input are findings too; the sound library keeps a few
# allocations for the process's lifetime, which are not.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
run_one() {
  local t="$1"
  local out="$build/crashes/$t/"
  rm -rf "$out"  # the findings of this run only
  mkdir -p "$build/corpus/$t" "$out"
  "$build/fuzz/${t}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
    -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="$out" "$build/corpus/$t" "$root/fuzz/corpus/$t" \
    >"$build/logs/$t.log" 2>&1 || true
  local found
  found=$(find "$out" -type f | wc -l)
  if [ "$found" -gt 0 ]; then
    mkdir -p "$root/fuzz/regressions/$t"
    cp "$out"/* "$root/fuzz/regressions/$t/"
  fi
  local execs
  execs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$build/logs/$t.log" | tail -1 | grep -o '[0-9]*$' || echo "?")
  echo "$t: ${seconds}s, ${execs:-?} executions, $found findings"
}

pids=()
for t in "${targets[@]}"; do
  run_one "$t" >"$build/logs/$t.summary" &
  pids+=($!)
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
done
wait
for t in "${targets[@]}"; do cat "$build/logs/$t.summary"; done
