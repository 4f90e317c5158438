#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times the recorder over the whole demo: without outputs (on one drawing thread and on the
# default), with --trace, and with --frames --every 1 (and with --video when asked), RUNS times
# each, interleaved, and prints each one's median wall time and processor time (user + system,
# its children's included) with the machine's load. With --before OTHER_BUILD the same runs of
# that build's recorder go in turn with this one's, and the table shows both side by side with
# their ratio. The demo's length on the virtual clock comes from the trace, so the speed reads as
# "times real time".
#   scripts/measure-recorder.sh [--before OTHER_BUILD] [--video] [BUILD] [RUNS]
set -euo pipefail
before=""
video=""
positional=()
while [ $# -gt 0 ]; do
  case "$1" in
    --before) before=$(cd "${2:?--before needs a build folder}" && pwd); shift 2 ;;
    --video) video=--video; shift ;;
    *) positional+=("$1"); shift ;;
  esac
done
build=$(cd "${positional[0]:-build}" && pwd)
runs=${positional[1]:-3}
builds=(after)
declare -A capture=([after]="$build/tolvin-capture")
if [ -n "$before" ]; then
  builds=(before after)
  capture[before]="$before/tolvin-capture"
fi
for b in "${builds[@]}"; do
  [ -x "${capture[$b]}" ] || { echo "measure-recorder: ${capture[$b]} is missing; build first (scripts/build.sh)" >&2; exit 2; }
done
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
  local program=$1
  case "$2" in
    plain1) "$program" --threads 1 ;;
    plain) "$program" ;;
    trace) "$program" --trace "$work/trace.txt" ;;
    frames) rm -rf "$work/frames"; mkdir "$work/frames"; "$program" --frames "$work/frames" --every 1 ;;
    video) "$program" --video "$work/demo.mp4" ;;
  esac
}

# Bash's own time keyword: wall, then the processor time of the run and of the children it
# waited for (ffmpeg, for --video).
TIMEFORMAT='%R %U %S'
declare -A walls cpus
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((i = 1; i <= runs; i++)); do
  for kind in "${kinds[@]}"; do
    for b in "${builds[@]}"; do
      timing=$( { time (cd "$work" && run "${capture[$b]}" "$kind" >/dev/null 2>"$work/err.txt"); } 2>&1 ) || {
        echo "measure-recorder: the run \"${label[$kind]}\" ($b) failed: $(head -c 300 "$work/err.txt")" >&2
        exit 1
      }
      read -r wall user sys <<<"$timing"
      walls[$b.$kind]+="$wall "
      cpus[$b.$kind]+="$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }') "
    done
  done
done
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"

median() {
  tr ' ' '\n' <<<"$1" | grep . | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# The demo's length: the last shown frame's TickCount, at 100 ticks a second.
seconds=$(awk '$1 ~ /^[0-9]+$/ { tick = $2 } END { printf "%.2f", tick / 100 }' "$work/trace.txt")
echo "demo length on the virtual clock: $seconds s; $runs runs each, medians (wall s, cpu s = user + system):"
if [ -n "$before" ]; then
  printf '  %-26s %8s %8s  %8s %8s  %10s %10s\n' "" "before" "" "after" "" "after/before" ""
  printf '  %-26s %8s %8s  %8s %8s  %10s %10s\n' "" "wall" "cpu" "wall" "cpu" "wall" "cpu"
else
  printf '  %-26s %8s %8s  %10s\n' "" "wall" "cpu" "x real time"
fi
for kind in "${kinds[@]}"; do
  wa=$(median "${walls[after.$kind]}")
  ca=$(median "${cpus[after.$kind]}")
  if [ -n "$before" ]; then
    wb=$(median "${walls[before.$kind]}")
    cb=$(median "${cpus[before.$kind]}")
    printf '  %-26s %8.2f %8.2f  %8.2f %8.2f  %10.2f %10.2f\n' "${label[$kind]}" "$wb" "$cb" "$wa" "$ca" \
      "$(awk -v a="$wa" -v b="$wb" 'BEGIN { print a / b }')" "$(awk -v a="$ca" -v b="$cb" 'BEGIN { print a / b }')"
  else
    printf '  %-26s %8.2f %8.2f  %10.0f   (walls: %s)\n' "${label[$kind]}" "$wa" "$ca" \
      "$(awk -v s="$seconds" -v m="$wa" 'BEGIN { print s / m }')" "${walls[after.$kind]% }"
  fi
done
