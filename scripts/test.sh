#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets up, builds and runs every test: the unit and recorder tests, the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, a short run of every reader's fuzz target,
# the end-to-end tests of the real program and its picture against its sound, the libraries
# installed and built on, the Debian package installed into a scratch root, the web page in a
# headless browser, and the whole demo from other compilers and processors.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh

jobs=$(nproc)
status=0
echo "== tests"
ctest --test-dir build --output-on-failure -j "$jobs" || status=1

echo "== tests under ASan and UBSan"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DTOLVIN_SANITIZE=ON -DTOLVIN_WERROR=ON -DTOLVIN_BUILD_DATA=OFF >/dev/null
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs" -LE demo || status=1

echo "== every reader fuzzed for 20 seconds, all at once"
scripts/fuzz.sh 20 || status=1

echo "== end-to-end tests of the real program"
tests/e2e/run.sh build || status=1

echo "== picture and sound of the real program in step, under its own X and PulseAudio servers"
tests/e2e/sync.sh build || status=1

echo "== the libraries' API reference, every public name documented"
scripts/docs.sh build || status=1

echo "== the libraries installed into a scratch prefix, and examples/first-scene built on them"
tests/library/run.sh build || status=1

echo "== the Debian package, installed into a scratch root"
tests/package/run.sh || status=1

echo "== the web page in a headless browser"
if scripts/build-web.sh; then
  tests/web/run.sh build build-web/site || status=1
else
  echo "the web page did not build"
  status=1
fi

# After the web page: its libxmp for WebAssembly serves the recorder compiled to WebAssembly.
echo "== the same demo from every compiler and processor"
tests/portable/run.sh build || status=1

if [ "$status" -ne 0 ]; then echo "TESTS FAILED"; else echo "ALL TESTS PASSED"; fi
exit "$status"
