#!/usr/bin/env bash
# Runs the tests under a sanitizer, in a build folder of its own.
#   scripts/sanitize.sh          # AddressSanitizer + UndefinedBehaviorSanitizer, whole suite
#   scripts/sanitize.sh thread   # ThreadSanitizer, the tests of the audio and network threads
# Extra arguments go to ctest (-R NAME to pick tests).
#   BUILD_DIR (default build-asan or build-tsan), JOBS (default nproc).
# Any report fails the run. Leaks that the system libraries keep for the
# process's lifetime (fontconfig, dbus, the X and audio drivers) are
# suppressed by scripts/sanitizers/lsan.supp; every suppression there names
# a library, never a function of ours.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
mode=address
if [ "${1:-}" = "thread" ]; then
  mode=thread
  shift
fi
bash scripts/install-deps.sh
jobs=${JOBS:-$(nproc)}
supp="$root/scripts/sanitizers"

if [ "$mode" = address ]; then
  build=${BUILD_DIR:-build-asan}
  # Set for the build too: the artwork tool and the test discovery run
  # instrumented programs.
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAQAMKEYS_SANITIZE=ON -DMAQAMKEYS_BENCH=OFF
  cmake --build "$build" -j "$jobs"
  ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"
else
  build=${BUILD_DIR:-build-tsan}
  flags="-fsanitize=thread -fno-omit-frame-pointer -g"
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAQAMKEYS_BENCH=OFF -DMAQAMKEYS_ARTWORK=OFF \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread
  # The threads: the sampler's mixer and loader (audio_engine_test), the SDL
  # audio device (audio_sdl_test), the network and its test server (sdl_net_test),
  # MIDI's watcher and JACK's process thread (midi_jack_test, midi_desktop_test).
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$supp/tsan.supp"
  cmake --build "$build" -j "$jobs" --target audio_engine_test audio_sdl_test sdl_net_test midi_jack_test midi_desktop_test
  if [ $# -eq 0 ]; then set -- -R "SampleFiles|Sampler|Engine|Audio|Sdl.*Output|CurlNet|midi_jack_test|DesktopMidi"; fi
  ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"
fi
