#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Frame pacing and cost of the real program under Xvfb: presented frames per second, the longest
# gap between two presented frames and how long the pictures were held, CPU use and peak
# resident memory over SECONDS (default 30), after SKIP seconds. Usage: measure.sh [BUILD] [SECONDS] [SKIP]
set -eu
build=$(cd "${1:-build}" && pwd)
seconds=${2:-30}
skip=${3:-45}   # seconds of the demo before measuring: by default the rotating picture and tunnels
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'kill "${xvfb_pid:-}" 2>/dev/null; rm -rf "$work"' EXIT

cc -O2 -shared -fPIC -o "$work/present_log.so" "$here/present_log.c" $(pkg-config --cflags sdl2) -ldl
. "$here/xserver.sh"
start_xserver "$work" || { echo "measure: the X server did not start" >&2; exit 1; }
ln -s "$build/data.dat" "$build/tolvin.xm" "$work/"
echo "" >"$work/answer"
(cd "$work" && DISPLAY=:$display SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
  LD_PRELOAD="$work/present_log.so" PRESENT_LOG="$work/presents" AUDIO_LOG="$work/audio" exec "$build/tolvin" <answer >out 2>&1) &
pid=$!
sleep "$skip"
ticks=$(getconf CLK_TCK)
read -r -a stat0 < <(cut -d' ' -f14,15 "/proc/$pid/stat")
t0=$(date +%s.%N)
sleep "$seconds"
read -r -a stat1 < <(cut -d' ' -f14,15 "/proc/$pid/stat")
t1=$(date +%s.%N)
peak=$(awk '/VmHWM/ {print $2, $3}' "/proc/$pid/status")
kill -INT "$pid" 2>/dev/null || true
sleep 0.5; kill "$pid" 2>/dev/null || true
cpu=$(awk -v a="${stat0[0]}" -v b="${stat0[1]}" -v c="${stat1[0]}" -v d="${stat1[1]}" -v hz="$ticks" \
        -v t0="$t0" -v t1="$t1" 'BEGIN { printf "%.1f", 100 * ((c + d) - (a + b)) / hz / (t1 - t0) }')
python3 - "$work/presents" "$t0" "$t1" "$work/audio" <<'PY'
import sys
times = [float(l) for l in open(sys.argv[1]) if l.strip()]
# Only the measured window, on the same monotonic clock as the log: take the last span of that length.
span = float(sys.argv[3]) - float(sys.argv[2])
end = times[-1]
window = [t for t in times if t >= end - span]
gaps = [b - a for a, b in zip(window, window[1:])]
print(f"presented frames: {len(window)} in {span:.1f} s = {len(window) / span:.1f} per second; "
      f"longest gap {1000 * max(gaps):.1f} ms; median gap {1000 * sorted(gaps)[len(gaps) // 2]:.1f} ms")
# How long each picture stayed up: the gaps to the nearest millisecond, the usual ones.
holds = {}
for g in gaps:
    holds[round(1000 * g)] = holds.get(round(1000 * g), 0) + 1
usual = sorted(sorted(holds, key=holds.get, reverse=True)[:8])
print("pictures held (ms: count): " + ", ".join(f"{ms}: {holds[ms]}" for ms in usual) +
      f"; others {len(gaps) - sum(holds[ms] for ms in usual)}")
# The audio device asks for one buffer per period; a callback that starts later than the buffer
# before it lasts, or takes longer than one period, leaves the device without samples.
calls = [tuple(map(float, l.split())) for l in open(sys.argv[4]) if l.strip()]
calls = [c for c in calls if c[0] >= end - span]
if calls:
    period = calls[0][2] / 4 / 44100   # 16-bit stereo frames at the default rate
    starts = [c[0] for c in calls]
    late = sum(1 for a, b in zip(starts, starts[1:]) if b - a > 2 * period)
    slowest = max(c[1] for c in calls)
    print(f"audio callbacks: {len(calls)}, period {1000 * period:.1f} ms, slowest {1000 * slowest:.2f} ms, "
          f"gaps over two periods (underruns): {late}")
PY
echo "CPU use: $cpu % of one core; peak resident memory: $peak"
