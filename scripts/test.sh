#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets up, builds and runs every test: the unit and recorder tests, the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, an optimised build without a warning, a short
# run of every reader's fuzz target, the end-to-end tests of the real program and its picture
# against its sound, the libraries installed and built on, the Debian package installed into a
# scratch root, the web page in a headless browser, and the whole demo from other compilers and
# processors.
#
#   scripts/test.sh            every stage, in the order below
#   scripts/test.sh STAGE...   the set-up, the build and the stages named (scripts/test.sh --list)
#
# A stage that fails does not stop the others; the last line is always the one verdict,
# ALL TESTS PASSED or TESTS FAILED, and the exit code is non-zero on any failure.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
jobs=$(nproc)

# Each stage runs in a subshell with -e, so its first failing command ends it and only it.
stage_tests() {
  ctest --test-dir build --output-on-failure -j "$jobs"
}

stage_sanitize() {
  cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DTOLVIN_SANITIZE=ON -DTOLVIN_WERROR=ON -DTOLVIN_BUILD_DATA=OFF >/dev/null
  cmake --build build-sanitize -j "$jobs"
  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-sanitize --output-on-failure -j "$jobs" -LE demo
}

# -O3 lets the compiler see further into the code and warn of more, so the optimised build
# that a user or the README may pick is built too (building only: its tests are the same).
stage_release() {
  cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DTOLVIN_WERROR=ON -DTOLVIN_BUILD_DATA=OFF >/dev/null
  cmake --build build-release -j "$jobs"
}

stage_fuzz() {
  scripts/fuzz.sh 20
}

stage_e2e() {
  tests/e2e/run.sh build
}

# The test form: its events held to a bound that catches a picture gone out of step with its
# sound (a start-up stall, a stop of the process and a replay each put them 0.5 to 2 s apart),
# with room over the 35 ms the program reached at worst in four runs on a loaded machine (a
# frame, where a picture steps off the recorder's retraces); the aim is 20 ms, which
# tests/e2e/sync.sh alone holds to (see the README).
stage_sync() {
  SYNC_LIMIT_MS=45 tests/e2e/sync.sh build
}

stage_docs() {
  scripts/docs.sh build
}

stage_library() {
  tests/library/run.sh build
}

stage_package() {
  tests/package/run.sh
}

stage_autopkgtest() {
  tests/package/autopkgtest.sh build-package
}

stage_web() {
  scripts/build-web.sh || { echo "the web page did not build"; return 1; }
  tests/web/run.sh build build-web/site
}

# After the web page: its libxmp for WebAssembly serves the recorder compiled to WebAssembly.
stage_portable() {
  tests/portable/run.sh build
}

stage_reproducible() {
  scripts/reproducible.sh
}

# name|what the stage's heading says
stages=(
  "tests|tests"
  "sanitize|tests under ASan and UBSan"
  "release|an optimised build (Release), warning-free"
  "fuzz|every reader fuzzed for 20 seconds, all at once"
  "e2e|end-to-end tests of the real program"
  "sync|picture and sound of the real program in step, under its own X and PulseAudio servers"
  "docs|the libraries' API reference, every public name documented"
  "library|the libraries installed into a scratch prefix, and examples/first-scene built on them"
  "package|the Debian package, installed into a scratch root"
  "autopkgtest|the packages' autopkgtests in a clean Debian root"
  "web|the web page in a headless browser"
  "portable|the same demo from every compiler and processor"
  "reproducible|everything handed out built twice, in other folders, clocks, zones, locales and umasks, the same bytes"
)

known() {
  local entry
  for entry in "${stages[@]}"; do [ "${entry%%|*}" = "$1" ] && return 0; done
  return 1
}

if [ "${1:-}" = "--list" ]; then
  for entry in "${stages[@]}"; do printf '%-13s %s\n' "${entry%%|*}" "${entry#*|}"; done
  exit 0
fi
for wanted in "$@"; do
  known "$wanted" || { echo "test.sh: no stage \"$wanted\" (scripts/test.sh --list names them)" >&2; exit 2; }
done

status=0
failed=()
verdict() {
  if [ "$status" -ne 0 ]; then echo "TESTS FAILED${failed[*]:+ (${failed[*]})}"; else echo "ALL TESTS PASSED"; fi
  exit "$status"
}

if ! scripts/setup.sh || ! scripts/build.sh; then
  status=1
  failed=(build)
  verdict
fi

for entry in "${stages[@]}"; do
  name=${entry%%|*}
  if [ "$#" -gt 0 ]; then
    selected=false
    for wanted in "$@"; do [ "$wanted" = "$name" ] && selected=true; done
    $selected || continue
  fi
  echo "== ${entry#*|}"
  # Not inside an if: a condition would switch -e off within the subshell.
  (set -e; "stage_$name")
  if [ $? -ne 0 ]; then
    status=1
    failed+=("$name")
  fi
done
verdict
