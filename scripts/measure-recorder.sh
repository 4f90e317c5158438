#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times the recorder over the whole demo: without outputs (on one drawing thread and on the
# default), with --trace, and with --frames --every 1 (and with --video when asked), RUNS times
# each, interleaved, and prints each one's median with the machine's load. The demo's length on
# the virtual clock comes from the trace, so the speed reads as "times real time".
#   scripts/measure-recorder.sh [BUILD] [RUNS] [--video]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-3}
video=${3:-}
capture="$build/tolvin-capture"
[ -x "$capture" ] || { echo "measure-recorder: $capture is missing; build first (scripts/build.sh)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$build/data.dat" "$work/data.dat"
ln -s "$build/tolvin.xm" "$work/tolvin.xm"

declare -A label=(
  [plain1]="no outputs, --threads 1"
  [plain]="no outputs"
  [trace]="--trace"
  [frames]="--frames --every 1"
  [video]="--video (mp4)"
)
kinds=(plain1 plain trace frames)
[ "$video" = "--video" ] && kinds+=(video)

run() {
  case "$1" in
    plain1) "$capture" --threads 1 ;;
    plain) "$capture" ;;
    trace) "$capture" --trace "$work/trace.txt" ;;
    frames) rm -rf "$work/frames"; mkdir "$work/frames"; "$capture" --frames "$work/frames" --every 1 ;;
    video) "$capture" --video "$work/demo.mp4" ;;
  esac
}

declare -A times
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((i = 1; i <= runs; i++)); do
  for kind in "${kinds[@]}"; do
    start=$(date +%s.%N)
    (cd "$work" && run "$kind" >/dev/null 2>"$work/err.txt") || {
      echo "measure-recorder: the run \"${label[$kind]}\" failed: $(head -c 300 "$work/err.txt")" >&2
      exit 1
    }
    end=$(date +%s.%N)
    times[$kind]+="$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }') "
  done
done
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"

# The demo's length: the last shown frame's TickCount, at 100 ticks a second.
seconds=$(awk '$1 ~ /^[0-9]+$/ { tick = $2 } END { printf "%.2f", tick / 100 }' "$work/trace.txt")
echo "demo length on the virtual clock: $seconds s; $runs runs each, medians:"
for kind in "${kinds[@]}"; do
  median=$(tr ' ' '\n' <<<"${times[$kind]}" | grep . | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
  printf '  %-26s %7.2f s  %6.0f x real time   (runs: %s)\n' "${label[$kind]}" "$median" \
    "$(awk -v s="$seconds" -v m="$median" 'BEGIN { print s / m }')" "${times[$kind]% }"
done
