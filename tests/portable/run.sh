#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The whole demo, bit for bit, from every build: the recorder's default run (marks found on a
# thread of their own) of the ordinary build is the reference, and the same run of the recorder
# built by GCC and by Clang for plain x86-64 and for x86-64-v3, of the ordinary build on an
# x86-64 without FMA (qemu-x86_64 -cpu Nehalem, where glibc takes other variants of its maths),
# of a 32-bit x86 build, of an arm64 build under qemu-aarch64, and of the core compiled to
# WebAssembly under Node (musl's maths) must give the same trace, console output and WAV file.
# Each foreign build is the core and the recorder only, built side by side in build-portable/;
# the runs read the ordinary build's data.dat and tolvin.xm. A platform that cannot be built
# or run here fails the test, named, with the reason.
#
#   tests/portable/run.sh [BUILD]        default: build
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1
root=$(pwd)
build=$(cd "${1:-build}" 2>/dev/null && pwd) || { echo "portable: ${1:-build} is not there: run scripts/build.sh first"; exit 1; }
out=$root/build-portable
jobs=3   # per build; the builds go side by side
run_limit=180   # seconds for one recorded run: the slowest, arm64 under qemu, takes under a minute on a busy machine

# The cross compilers, qemu-user and the other architectures' libraries; emscripten's libxmp
# comes from the web page's build. Whatever still lacks is named below, platform by platform.
scripts/setup.sh portable || echo "portable: scripts/setup.sh portable failed; the platforms it could not set up fail below"
if [ ! -f build-web/libxmp/lib/libxmp.a ]; then
  mkdir -p build-portable
  scripts/build-web.sh >build-portable/build-web.log 2>&1 || echo "portable: scripts/build-web.sh failed (build-portable/build-web.log)"
fi

if [ ! -x "$build/tolvin-capture" ] || [ ! -f "$build/data.dat" ] || [ ! -f "$build/tolvin.xm" ]; then
  echo "portable: $build has no tolvin-capture, data.dat or tolvin.xm: run scripts/build.sh first"
  exit 1
fi
mkdir -p "$out"

# x86-64-v3 programs run as they are where the processor has its instructions, else emulated.
v3_runner=""
for flag in avx2 fma bmi2 movbe; do
  grep -qw "$flag" /proc/cpuinfo || v3_runner="qemu-x86_64 -cpu max"
done

# name|compiler|how it is built|how it runs
platforms=(
  "x86-64 (the reference)|GCC $(gcc -dumpfullversion)|native|"
  "x86-64, no FMA (qemu Nehalem)|GCC $(gcc -dumpfullversion)|native|qemu-x86_64 -cpu Nehalem"
  "x86-64-v3|GCC $(gcc -dumpfullversion)|gcc-v3|$v3_runner"
  "x86-64|Clang $(clang -dumpversion 2>/dev/null)|clang|"
  "x86-64-v3|Clang $(clang -dumpversion 2>/dev/null)|clang-v3|$v3_runner"
  "i386|GCC $(i686-linux-gnu-gcc -dumpfullversion 2>/dev/null)|i686|"
  "arm64 (qemu-aarch64)|GCC $(aarch64-linux-gnu-gcc -dumpfullversion 2>/dev/null)|aarch64|qemu-aarch64"
  "wasm32 (Node $(node --version 2>/dev/null))|emscripten $(emcc --version 2>/dev/null | sed -n '1s/.* \([0-9][0-9.]*\) .*/\1/p')|wasm|node"
)

# What each build needs that may be missing; scripts/setup.sh portable installs it.
missing_for() {
  local needs=() have=() tool
  case $1 in
    native) ;;
    gcc-v3) [ -z "${v3_missing:-}" ] || have+=("$v3_missing") ;;
    clang) needs=(clang clang++) ;;
    clang-v3) needs=(clang clang++)
      [ -z "${v3_missing:-}" ] || have+=("$v3_missing") ;;
    i686) needs=(i686-linux-gnu-g++) ;;
    aarch64) needs=(aarch64-linux-gnu-g++ qemu-aarch64) ;;
    wasm) needs=(emcc emar node)
      [ -f "$root/build-web/libxmp/lib/libxmp.a" ] || have+=("libxmp for the web (scripts/build-web.sh)") ;;
  esac
  for tool in "${needs[@]}"; do command -v "$tool" >/dev/null 2>&1 || have+=("$tool"); done
  case $1 in
    i686) [ -f /usr/lib/i386-linux-gnu/pkgconfig/libxmp.pc ] && [ -f /usr/lib/i386-linux-gnu/pkgconfig/libxxhash.pc ] &&
      [ -f /usr/lib/i386-linux-gnu/pkgconfig/libpng.pc ] || have+=("the :i386 libraries") ;;
    aarch64) [ -f /usr/lib/aarch64-linux-gnu/pkgconfig/libxmp.pc ] && [ -f /usr/lib/aarch64-linux-gnu/pkgconfig/libxxhash.pc ] &&
      [ -f /usr/lib/aarch64-linux-gnu/pkgconfig/libpng.pc ] || have+=("the :arm64 libraries") ;;
  esac
  echo "${have[*]}"
}
command -v qemu-x86_64 >/dev/null 2>&1 || nehalem_missing="qemu-x86_64"
[ -n "$v3_runner" ] && [ -n "${nehalem_missing:-}" ] && v3_missing="qemu-x86_64 (this processor lacks x86-64-v3)"

# A build of the core and the recorder alone: CMake's configuration with the given extra
# arguments, then the one target.
build_recorder() {   # NAME CMAKE-ARGS...
  local name=$1 dir=$out/$1
  shift
  mkdir -p "$dir"
  {
    "$@" -S "$root" -B "$dir/cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVIN_WERROR=ON \
      -DTOLVIN_RECORDER_ONLY=ON -DTOLVIN_BUILD_TESTS=OFF -DTOLVIN_BUILD_DATA=OFF &&
      cmake --build "$dir/cmake" -j "$jobs" --target tolvin-capture
  } >"$dir/build.log" 2>&1
}

build_one() {   # KIND
  local toolchains=$root/tests/portable/toolchains
  case $1 in
    gcc-v3) CC=gcc CXX=g++ build_recorder gcc-v3 cmake -DCMAKE_CXX_FLAGS=-march=x86-64-v3 -DCMAKE_C_FLAGS=-march=x86-64-v3 ;;
    clang) CC=clang CXX=clang++ build_recorder clang cmake ;;
    clang-v3) CC=clang CXX=clang++ build_recorder clang-v3 cmake -DCMAKE_CXX_FLAGS=-march=x86-64-v3 -DCMAKE_C_FLAGS=-march=x86-64-v3 ;;
    i686) build_recorder i686 cmake -DCMAKE_TOOLCHAIN_FILE="$toolchains/i686-linux-gnu.cmake" ;;
    aarch64) build_recorder aarch64 cmake -DCMAKE_TOOLCHAIN_FILE="$toolchains/aarch64-linux-gnu.cmake" ;;
    wasm)
      mkdir -p "$out/wasm"
      tests/portable/wasm-libraries.sh "$out/wasm/libraries" >"$out/wasm/libraries.log" 2>&1 ||
        { cp "$out/wasm/libraries.log" "$out/wasm/build.log"; return 1; }
      PKG_CONFIG_LIBDIR=$out/wasm/libraries/lib/pkgconfig NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH} \
        build_recorder wasm emcmake cmake -DCMAKE_FIND_ROOT_PATH="$out/wasm/libraries" ;;
  esac
}

program_of() {   # KIND
  case $1 in
    native) echo "$build/tolvin-capture" ;;
    wasm) echo "$out/wasm/cmake/tolvin-capture.js" ;;
    *) echo "$out/$1/cmake/tolvin-capture" ;;
  esac
}

# One whole run on the default path, from its own folder.
record() {   # FOLDER RUNNER PROGRAM
  local dir=$1 runner=$2 program=$3
  rm -rf "$dir"
  mkdir -p "$dir"
  # A run that hangs is killed: the recorder takes SIGTERM as a request to finish its files,
  # which a stuck run never gets to, so KILL follows. The emulated ones load the arm64 loader
  # and C library of the same glibc, Debian's multiarch ones: a QEMU_LD_PREFIX such as the cross
  # compiler's /usr/aarch64-linux-gnu would pair its older loader with the multiarch libc.so.6,
  # whose shared loader state it lays out otherwise, and the first thread the run starts never
  # comes (pthread_create walks a list that is not one).
  # shellcheck disable=SC2086 # the runner is a command with its arguments, or nothing
  (cd "$dir" && env -u QEMU_LD_PREFIX timeout -k 10 "$run_limit" $runner "$program" --data "$build" \
    --trace trace.txt --wav music.wav </dev/null >console.txt 2>stderr.txt; echo $? >status)
}

problems=()
start=$(date +%s)

# The builds, side by side; what cannot be set up is said now.
declare -A broken pids
for kind in gcc-v3 clang clang-v3 i686 aarch64 wasm; do
  lacking=$(missing_for "$kind")
  if [ -n "$lacking" ]; then
    broken[$kind]="cannot be set up here: $lacking missing (scripts/setup.sh portable installs it)"
    continue
  fi
  build_one "$kind" &
  pids[$kind]=$!
done
record "$out/runs/reference" "" "$build/tolvin-capture"
for kind in gcc-v3 clang clang-v3 i686 aarch64 wasm; do
  [ -n "${broken[$kind]:-}" ] && continue
  wait "${pids[$kind]}" || broken[$kind]="did not build (build-portable/$kind/build.log):
$(tail -n 15 "$out/$kind/build.log")"
done
[ -n "${nehalem_missing:-}" ] && broken[nehalem]="cannot be set up here: qemu-x86_64 missing (scripts/setup.sh portable installs it)"
built=$(date +%s)
echo "portable: reference run and builds took $((built - start)) s"

if [ "$(cat "$out/runs/reference/status")" != 0 ]; then
  echo "portable: the reference run failed with status $(cat "$out/runs/reference/status"):"
  cat "$out/runs/reference/stderr.txt"
  exit 1
fi

# The runs, side by side.
index=0
for entry in "${platforms[@]}"; do
  IFS='|' read -r name compiler kind runner <<<"$entry"
  key=$kind
  [ "$runner" = "qemu-x86_64 -cpu Nehalem" ] && key=nehalem
  if [ "$index" -gt 0 ] && [ -z "${broken[$key]:-}" ]; then
    record "$out/runs/$index" "$runner" "$(program_of "$kind")" &
  fi
  index=$((index + 1))
done
wait
echo "portable: the runs took $(($(date +%s) - built)) s"

hash_of() { sha256sum "$1" | cut -c1-16; }
reference=$out/runs/reference
printf '%-34s %-18s %-18s %-8s %-8s\n' platform compiler "trace (SHA-256)" console WAV
index=0
for entry in "${platforms[@]}"; do
  IFS='|' read -r name compiler kind runner <<<"$entry"
  key=$kind
  [ "$runner" = "qemu-x86_64 -cpu Nehalem" ] && key=nehalem
  dir=$reference
  [ "$index" -gt 0 ] && dir=$out/runs/$index
  index=$((index + 1))
  if [ -n "${broken[$key]:-}" ]; then
    printf '%-34s %-18s %s\n' "$name" "$compiler" "FAILED"
    problems+=("$name: ${broken[$key]}")
    continue
  fi
  run_status=$(cat "$dir/status" 2>/dev/null || echo none)
  if [ "$run_status" != 0 ]; then
    printf '%-34s %-18s %s\n' "$name" "$compiler" "FAILED (exit $run_status)"
    problems+=("$name: the run ended with status $run_status (124: still running after $run_limit s):
$(tail -n 5 "$dir/stderr.txt")")
    continue
  fi
  same() { cmp -s "$reference/$1" "$dir/$1" && echo same || echo DIFFERS; }
  # shellcheck disable=SC2034 # read through ${!what} below
  trace=$(same trace.txt) console=$(same console.txt) wav=$(same music.wav)
  printf '%-34s %-18s %-18s %-8s %-8s\n' "$name" "$compiler" "$(hash_of "$dir/trace.txt")" "$console" "$wav"
  for what in trace console wav; do
    if [ "${!what}" != same ]; then
      problems+=("$name: its $what differs from the reference's (build-portable/runs/$((index - 1)))")
    fi
  done
  if [ -s "$dir/stderr.txt" ]; then
    problems+=("$name: wrote on standard error: $(head -n 3 "$dir/stderr.txt")")
  fi
done
echo "portable: $(wc -l <"$reference/trace.txt") trace lines, $(($(date +%s) - start)) s in all"

if [ ${#problems[@]} -gt 0 ]; then
  printf 'portable: %s\n' "${problems[@]}"
  echo "portable: FAILED"
  exit 1
fi
echo "portable: every build gives the same demo"
