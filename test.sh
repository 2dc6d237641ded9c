#!/usr/bin/env bash
# Installs what is needed, checks the formatting, configures, builds (warnings
# as errors), checks the order of the library layers and runs every test with
# leak detection on.
# Usage: ./test.sh            (sanitizer build in build-ci/)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here"

./scripts/install-deps.sh
./scripts/check-format.sh

. ./scripts/compiler-cache.sh

# An X server for the tests that need one; the others run without DISPLAY.
display_number=99
while [ -e "/tmp/.X${display_number}-lock" ] || [ -e "/tmp/.X11-unix/X${display_number}" ]; do
  display_number=$((display_number + 1))
done
# -noreset: by default the server resets when its last client leaves, and a
# connection made during the reset fails; tests of one executable run back to
# back, each opening the display after the previous one closed it.
Xvfb ":${display_number}" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
unset DISPLAY

build="${OV_BUILD_DIR:-build-ci}"
# A build from scratch takes about 13 GB, most of it the sanitized test
# programs; on a fuller disk the compiler stops part-way with "No space left
# on device", which says nothing of why.
free_kib="$(df -Pk . | awk 'NR == 2 { print $4 }')"
if [ ! -d "$build" ] && [ "${free_kib:-0}" -lt $((15 * 1024 * 1024)) ]; then
  echo "test.sh: warning: $((${free_kib:-0} / 1024 / 1024)) GB free here; a build from scratch takes about 13 GB" >&2
fi
# One build. The libraries compile at -Og, so the optimiser's data-flow
# analysis is on (warnings such as -Wmaybe-uninitialized need it) and the
# tests run fast: a second, optimised build only for warnings is not worth
# its compile time, and -Og compiles a sixth faster than -O1 with tests as
# fast. The test programs, most of the compile time, compile at -O0, which
# takes half as long. The benchmark programs, never run here, are only
# compiled to show that they still compile (no code, no links).
# -g1 keeps the file and line of each frame that the sanitizers report, at
# two thirds of the compile time of full debug information.
# The test and benchmark programs leave out the sanitizer's dynamic-type
# check, which costs their compile a quarter of its time; the libraries keep
# it, and with it every cast and call that they make.
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-Og -g1" \
  -DOV_TEST_COMPILE_OPTIONS="-O0;-fno-sanitize=vptr" \
  -DOV_SANITIZE=ON \
  -DOV_BENCH_COMPILE_ONLY=ON \
  -DOV_WERROR=ON \
  -DOV_TEST_DISPLAY=":${display_number}" \
  -DOV_REFERENCE_DATA_DIR="$cache/psychtoolbox"
# Sources compiled in one unity batch must not share file-local names; named
# here with both files in seconds, before a compile fails on them.
python3 scripts/check-unity-names-test.py
python3 scripts/check-unity-names.py "$build"
cmake --build "$build" -j"$(nproc)"

# The order of the library layers; a failure is reported after the tests, so
# one run shows both.
layers_status=0
python3 scripts/check-layers.py "$build" || layers_status=$?

# Leaks fail the tests. The suppressions name third-party libraries only.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/scripts/lsan-suppressions.txt:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
cd "$build"
# The leak checker of GCC 12's sanitizers now and then crashes in its own
# tracer at exit ("Tracer caught signal 11"), seen only in the GL test
# programs (the driver's threads are alive then), after every test of the
# program passed. Only then, and only once, are the failed test programs run
# again; a failed test or any other error fails at once.
if ! ctest --output-on-failure -j"$(nproc)" --timeout 900 2>&1 | tee ctest-output.log; then
  if grep -q "Tracer caught signal" ctest-output.log \
      && ! grep -q "^\[  FAILED  \]" ctest-output.log; then
    echo "test.sh: the leak checker's tracer crashed; running the failed test programs again" >&2
    ctest --output-on-failure --rerun-failed --timeout 900
  else
    exit 1
  fi
fi
if [ "$layers_status" -ne 0 ]; then
  echo "test.sh: the tests passed, but the library layers are out of order (see above)" >&2
  exit "$layers_status"
fi
