#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The whole demo, bit for bit, from every build: the recorder's default run (marks found on a
# thread of their own) of the ordinary build is the reference, and the same run of the recorder
# built for each platform below must give the same trace, console output and WAV file. Each
# foreign build is the core and the recorder only, built side by side in build-portable/; the
# runs read the ordinary build's data.dat and tolvin.xm. A platform that cannot be built or run
# here fails the test, named, with the reason.
#
#   tests/portable/run.sh [BUILD]        default: build
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1
root=$(pwd)
build=$(cd "${1:-build}" 2>/dev/null && pwd) || { echo "portable: ${1:-build} is not there: run scripts/build.sh first"; exit 1; }
out=$root/build-portable
toolchains=$root/tests/portable/toolchains
jobs=3   # per build; the builds go side by side
run_limit=240   # seconds for one recorded run: the emulated ones take under a minute on a busy machine

# The cross compilers, qemu-user and the other architectures' libraries; emscripten's libxmp
# and the package list that the libraries built from source come through are the web page's
# build's. Whatever still lacks is named below, platform by platform.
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

# --- what a platform says of itself ---
#
# Each platform is one function below, read top to bottom: its name and compiler, what it
# needs (needs, needs_file), how its recorder is built (a function build, left out for the
# ordinary build) and how it runs (program, runner). The functions here are its vocabulary.

version_of() { "$1" -dumpfullversion 2>/dev/null || "$1" -dumpversion 2>/dev/null; }

needs() {   # TOOL...: commands that must be on PATH
  local tool
  for tool in "$@"; do command -v "$tool" >/dev/null 2>&1 || lacking+=("$tool"); done
}

needs_file() {   # FILE WHAT: a file that must be there, and what it is
  [ -e "$1" ] || lacking+=("$2")
}

needs_multiarch() {   # TRIPLET ARCH: the recorder's libraries of another architecture, through multiarch
  local library
  for library in libxmp libxxhash libpng; do
    [ -f "/usr/lib/$1/pkgconfig/$library.pc" ] || { lacking+=("the :$2 libraries"); return; }
  done
}

# A machine without the x86-64-v3 instructions runs such a build emulated.
runs_v3() {
  local flag
  for flag in avx2 fma bmi2 movbe; do
    grep -qw "$flag" /proc/cpuinfo || { needs qemu-x86_64; runner="qemu-x86_64 -cpu max"; return; }
  done
}

# The core and the recorder alone: CMake's configuration with the given extra arguments, then
# the one target, into build-portable/KEY.
build_recorder() {   # CMAKE-COMMAND ARGS...
  local dir=$out/$key
  mkdir -p "$dir"
  {
    "$@" -S "$root" -B "$dir/cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVIN_WERROR=ON \
      -DTOLVIN_RECORDER_ONLY=ON -DTOLVIN_BUILD_TESTS=OFF -DTOLVIN_BUILD_DATA=OFF &&
      cmake --build "$dir/cmake" -j "$jobs" --target tolvin-capture
  } >"$dir/build.log" 2>&1
}

# The recorder's libraries from Debian's sources (tests/portable/source-libraries.sh), for a
# processor whose own libraries cannot be installed beside this machine's.
build_source_libraries() {   # TARGET
  mkdir -p "$out/$key"
  tests/portable/source-libraries.sh "$1" "$out/$key/libraries" >"$out/$key/libraries.log" 2>&1 ||
    { cp "$out/$key/libraries.log" "$out/$key/build.log"; return 1; }
}

# --- the platforms ---

platform_reference() {
  name="x86-64 (the reference)" compiler="GCC $(version_of gcc)"
  program=$build/tolvin-capture
}

# glibc takes other variants of its maths on a processor without FMA.
platform_nehalem() {
  name="x86-64, no FMA (qemu Nehalem)" compiler="GCC $(version_of gcc)"
  needs qemu-x86_64
  program=$build/tolvin-capture runner="qemu-x86_64 -cpu Nehalem"
}

platform_gcc_v3() {
  name="x86-64-v3" compiler="GCC $(version_of gcc)"
  runs_v3
  build() { CC=gcc CXX=g++ build_recorder cmake -DCMAKE_CXX_FLAGS=-march=x86-64-v3 -DCMAKE_C_FLAGS=-march=x86-64-v3; }
  program=$out/gcc_v3/cmake/tolvin-capture
}

platform_clang() {
  name="x86-64" compiler="Clang $(version_of clang)"
  needs clang clang++
  build() { CC=clang CXX=clang++ build_recorder cmake; }
  program=$out/clang/cmake/tolvin-capture
}

platform_clang_v3() {
  name="x86-64-v3" compiler="Clang $(version_of clang)"
  needs clang clang++
  runs_v3
  build() { CC=clang CXX=clang++ build_recorder cmake -DCMAKE_CXX_FLAGS=-march=x86-64-v3 -DCMAKE_C_FLAGS=-march=x86-64-v3; }
  program=$out/clang_v3/cmake/tolvin-capture
}

platform_i386() {
  name="i386" compiler="GCC $(version_of i686-linux-gnu-gcc) (i686-linux-gnu)"
  needs i686-linux-gnu-g++
  needs_multiarch i386-linux-gnu i386
  build() { build_recorder cmake -DCMAKE_TOOLCHAIN_FILE="$toolchains/i686-linux-gnu.cmake"; }
  program=$out/i386/cmake/tolvin-capture
}

# The emulated runs load the arm64 loader and C library of the same glibc, Debian's multiarch
# ones: a QEMU_LD_PREFIX such as the cross compiler's /usr/aarch64-linux-gnu would pair its
# older loader with the multiarch libc.so.6, whose shared loader state it lays out otherwise,
# and the first thread the run starts never comes (record() unsets it).
platform_arm64() {
  name="arm64 (qemu-aarch64)" compiler="GCC $(version_of aarch64-linux-gnu-gcc) (aarch64-linux-gnu)"
  needs aarch64-linux-gnu-g++ qemu-aarch64
  needs_multiarch aarch64-linux-gnu arm64
  build() { build_recorder cmake -DCMAKE_TOOLCHAIN_FILE="$toolchains/aarch64-linux-gnu.cmake"; }
  program=$out/arm64/cmake/tolvin-capture runner=qemu-aarch64
}

# A processor whose libraries this machine cannot install (PROCESSOR, its Debian cross triplet
# PROCESSOR-linux-gnu): the recorder's libraries from Debian's sources, linked statically, run
# under qemu. The platform's key is the processor.
static_cross() {   # PROCESSOR
  local triplet=$1-linux-gnu
  compiler="GCC $(version_of "$triplet-gcc") ($triplet)"
  needs "$triplet-g++" "qemu-$1"
  needs_file "$root/build-web/libxmp-source" "libxmp's source (scripts/build-web.sh)"
  build() {
    build_source_libraries "$key-linux-gnu" &&
      SOURCE_LIBRARIES=$out/$key/libraries build_recorder cmake -DCMAKE_TOOLCHAIN_FILE="$toolchains/static-cross.cmake" \
        -DCROSS_TRIPLET="$key-linux-gnu" -DCROSS_PROCESSOR="$key"
  }
  program=$out/$1/cmake/tolvin-capture runner=qemu-$1
}

# Big-endian: every file format is read, and the WAV written, in its own byte order.
platform_s390x() {
  name="s390x, big-endian (qemu-s390x)"
  static_cross s390x
}

platform_riscv64() {
  name="riscv64 (qemu-riscv64)"
  static_cross riscv64
}

# musl's maths, under Node.
platform_wasm() {
  name="wasm32 (Node $(node --version 2>/dev/null))"
  compiler="emscripten $(emcc --version 2>/dev/null | sed -n '1s/.* \([0-9][0-9.]*\) .*/\1/p')"
  needs emcc emar node
  needs_file "$root/build-web/libxmp/lib/libxmp.a" "libxmp for the web (scripts/build-web.sh)"
  build() {
    build_source_libraries wasm &&
      PKG_CONFIG_LIBDIR=$out/wasm/libraries/lib/pkgconfig NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH} \
        build_recorder emcmake cmake -DCMAKE_FIND_ROOT_PATH="$out/wasm/libraries"
  }
  program=$out/wasm/cmake/tolvin-capture.js runner=node
}

platforms=(reference nehalem gcc_v3 clang clang_v3 i386 arm64 s390x riscv64 wasm)

# Sets name, compiler, lacking, program, runner and build for platform KEY.
describe() {
  key=$1 name="" compiler="" program="" runner="" lacking=()
  unset -f build
  "platform_$key"
}

# --- the builds and the runs ---

# One whole run on the default path, from its own folder. A run that hangs is killed: the
# recorder takes SIGTERM as a request to finish its files, which a stuck run never gets to,
# so KILL follows.
record() {   # FOLDER RUNNER PROGRAM
  local dir=$1 runner=$2 program=$3
  rm -rf "$dir"
  mkdir -p "$dir"
  # shellcheck disable=SC2086 # the runner is a command with its arguments, or nothing
  (cd "$dir" && env -u QEMU_LD_PREFIX timeout -k 10 "$run_limit" $runner "$program" --data "$build" \
    --trace trace.txt --wav music.wav </dev/null >console.txt 2>stderr.txt; echo $? >status)
}

declare -A names compilers programs runners broken pids
start=$(date +%s)
# The builds, side by side; what cannot be set up is said now.
for key in "${platforms[@]}"; do
  describe "$key"
  names[$key]=$name compilers[$key]=$compiler programs[$key]=$program runners[$key]=$runner
  if [ ${#lacking[@]} -gt 0 ]; then
    broken[$key]="cannot be set up here: ${lacking[*]} missing (scripts/setup.sh portable installs it)"
  elif declare -F build >/dev/null; then
    build &
    pids[$key]=$!
  fi
done
record "$out/runs/reference" "" "$build/tolvin-capture"
for key in "${!pids[@]}"; do
  wait "${pids[$key]}" || broken[$key]="did not build (build-portable/$key/build.log):
$(tail -n 15 "$out/$key/build.log")"
done
built=$(date +%s)
echo "portable: reference run and builds took $((built - start)) s"

if [ "$(cat "$out/runs/reference/status")" != 0 ]; then
  echo "portable: the reference run failed with status $(cat "$out/runs/reference/status"):"
  cat "$out/runs/reference/stderr.txt"
  exit 1
fi

# The runs, side by side.
for key in "${platforms[@]}"; do
  [ "$key" = reference ] || [ -n "${broken[$key]:-}" ] || record "$out/runs/$key" "${runners[$key]}" "${programs[$key]}" &
done
wait
echo "portable: the runs took $(($(date +%s) - built)) s"

# --- the comparison ---

problems=()
reference=$out/runs/reference
hash_of() { sha256sum "$1" | cut -c1-16; }
same_as_reference() { cmp -s "$reference/$1" "$2/$1" && echo same || echo DIFFERS; }

compare() {   # KEY
  local key=$1 dir=$out/runs/$1 status trace console wav
  [ "$key" = reference ] && dir=$reference
  if [ -n "${broken[$key]:-}" ]; then
    printf '%-34s %-36s %s\n' "${names[$key]}" "${compilers[$key]}" "FAILED"
    problems+=("${names[$key]}: ${broken[$key]}")
    return
  fi
  status=$(cat "$dir/status" 2>/dev/null || echo none)
  if [ "$status" != 0 ]; then
    printf '%-34s %-36s %s\n' "${names[$key]}" "${compilers[$key]}" "FAILED (exit $status)"
    problems+=("${names[$key]}: the run ended with status $status (124: still running after $run_limit s):
$(tail -n 5 "$dir/stderr.txt")")
    return
  fi
  trace=$(same_as_reference trace.txt "$dir")
  console=$(same_as_reference console.txt "$dir")
  wav=$(same_as_reference music.wav "$dir")
  printf '%-34s %-36s %-18s %-8s %-8s\n' "${names[$key]}" "${compilers[$key]}" "$(hash_of "$dir/trace.txt")" "$console" "$wav"
  [ "$trace" = same ] || problems+=("${names[$key]}: its trace differs from the reference's (build-portable/runs/$key)")
  [ "$console" = same ] || problems+=("${names[$key]}: its console differs from the reference's (build-portable/runs/$key)")
  [ "$wav" = same ] || problems+=("${names[$key]}: its WAV differs from the reference's (build-portable/runs/$key)")
  [ ! -s "$dir/stderr.txt" ] || problems+=("${names[$key]}: wrote on standard error: $(head -n 3 "$dir/stderr.txt")")
}

printf '%-34s %-36s %-18s %-8s %-8s\n' platform compiler "trace (SHA-256)" console WAV
for key in "${platforms[@]}"; do compare "$key"; done
echo "portable: $(wc -l <"$reference/trace.txt") trace lines, $(($(date +%s) - start)) s in all"

if [ ${#problems[@]} -gt 0 ]; then
  printf 'portable: %s\n' "${problems[@]}"
  echo "portable: FAILED"
  exit 1
fi
echo "portable: every build gives the same demo"
