#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the readers' libFuzzer targets with clang into build-fuzz/ and runs every one of them
# for SECONDS (default 60), all at once, one process each. Fails on any finding: the input
# that broke a reader is kept in build-fuzz/fuzz/findings/<reader>/, with the fuzzer's log
# beside it. The corpus grows run after run in build-fuzz/fuzz/corpus/<reader>/.
#   scripts/fuzz.sh [SECONDS]
# Without clang and its libFuzzer runtime (scripts/setup.sh installs them) there is nothing
# to build, and the script says so and succeeds.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: scripts/fuzz.sh [SECONDS]" >&2
  exit 2
fi
if ! command -v clang++ >/dev/null 2>&1 ||
   ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
     clang++ -x c++ -fsanitize=fuzzer - -o /dev/null >/dev/null 2>&1; then
  echo "fuzz: skipped, clang++ with libFuzzer is not installed (scripts/setup.sh installs it)"
  exit 0
fi

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVIN_FUZZ=ON >/dev/null
cmake --build build-fuzz -j 8 >/dev/null

out=build-fuzz/fuzz
readers=(pcx bmp lbm font kob catalogue xm_sync setup_answer recorder_options)
pids=()
# Findings of earlier runs stay; this run's are the ones newer than this mark.
mkdir -p "$out/findings"
touch "$out/findings/.run-started"
for reader in "${readers[@]}"; do
  mkdir -p "$out/corpus/$reader" "$out/findings/$reader"
  options=(-max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=1536 -timeout=25
           -artifact_prefix="$out/findings/$reader/")
  dictionary=tests/fuzz/dictionaries/$reader.dict
  [ -f "$dictionary" ] && options+=(-dict="$dictionary")
  # The whole of data.dat and of the song is one input, longer than libFuzzer's usual 1 MiB cap;
  # short inputs may still grow past the longest answer line (4096 bytes).
  largest=$(find "$out/seeds/$reader" -type f -printf '%s\n' | sort -n | tail -1)
  options+=(-max_len=$(( ${largest:-0} > 8192 ? largest : 8192 )))
  inputs=("$out/corpus/$reader" "$out/seeds/$reader")
  [ -d "tests/fuzz/regressions/$reader" ] && inputs+=("tests/fuzz/regressions/$reader")
  "$out/fuzz-$reader" "${options[@]}" "${inputs[@]}" >"$out/findings/$reader.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!readers[@]}"; do
  reader=${readers[$i]}
  log="$out/findings/$reader.log"
  if wait "${pids[$i]}"; then result=ok; else result=FINDING; status=1; fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  coverage=$(grep -E '^#[0-9]+' "$log" | tail -1 | grep -oE 'cov: [0-9]+ ft: [0-9]+' || true)
  printf 'fuzz %-17s %-7s %12s runs  %s\n' "$reader" "$result" "${runs:-?}" "${coverage:-}"
  if [ "$result" != ok ]; then
    grep -E 'broken promise|ERROR: |runtime error|SUMMARY' "$log" | head -5 | sed 's/^/    /'
    find "$out/findings/$reader" -maxdepth 1 -type f -newer "$out/findings/.run-started" |
      sed 's/^/    input kept: /'
    echo "    log: $log"
  fi
done
exit "$status"
