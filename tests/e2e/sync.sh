#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Picture minus sound in the real program, as a viewer sees and hears it. Each condition runs
# tolvin under an X server and a PulseAudio server of its own (a null sink; the sound is
# recorded from its monitor, the screen grabbed 100 times a second, both on CLOCK_MONOTONIC),
# and sync_match compares the moments the demo's sharp events appear on the screen with the
# moments their song time is heard, taking events and song from the recorder.
#
# Usage: sync.sh [--full] [BUILD] [CONDITION...]
#   warm        the sink already running
#   cold        the sink idle (suspended) for 20 s before the demo starts
#   latency150  PULSE_LATENCY_MSEC=150
#   stall-short the program stopped (SIGSTOP, then SIGCONT) for 0.8 s mid-run
#   stall-long  the same for 5 s (10 s with --full)
#   nosound     "No sound", stopped for 2 s early on (60 s mid-run with --full): every mark
#               against the ticks
# By default the events of the first 38 s, every one within +-20 ms (SYNC_LIMIT_MS=N for another
# bound) and no blink on the screen that the recorder does not show, or the script fails: the
# test form. --full takes the whole
# demo. Prints one table, events down, conditions across (ms).
set -u
full=false
if [ "${1:-}" = "--full" ]; then full=true; shift; fi
build=$(cd "${1:-build}" && pwd) || exit 2
[ $# -gt 0 ] && shift
conditions=("$@")
[ ${#conditions[@]} -eq 0 ] && conditions=(warm cold latency150 stall-short stall-long nosound)
for condition in "${conditions[@]}"; do
  case $condition in
    warm | cold | latency150 | stall-short | stall-long | nosound) ;;
    *) echo "sync: unknown condition $condition (warm, cold, latency150, stall-short, stall-long, nosound)"; exit 2 ;;
  esac
done
here=$(cd "$(dirname "$0")" && pwd)
limit_ms=${SYNC_LIMIT_MS:-20}   # the bound on every event
if $full; then
  song_to=265 long_stall=10 nosound_stall=60
else
  song_to=38 long_stall=5 nosound_stall=2
fi
# When a stall comes, in seconds after the window appears (the song starts with it): with sound
# before the cut into the water, so that the cuts and flashes after it show the stall's effect;
# with "No sound" before the first marks in the test form, so that the marks come after it.
stall_at=10.5
if $full; then nosound_stall_at=13; else nosound_stall_at=2.5; fi

for tool in Xvfb xdotool pulseaudio pactl ffmpeg cc; do
  command -v "$tool" >/dev/null 2>&1 || { echo "sync: $tool missing (scripts/setup.sh installs it)"; exit 2; }
done

work=$(mktemp -d)
xvfb_pid="" pulse_pid="" listen_pid="" grab_pid="" demo_pid=""
stop_all() {
  local pid
  for pid in "$grab_pid" "$listen_pid"; do [ -n "$pid" ] && kill "$pid" 2>/dev/null; done
  # A stopped demo must be continued before it can end.
  [ -n "$demo_pid" ] && kill -CONT "$demo_pid" 2>/dev/null && kill "$demo_pid" 2>/dev/null
  for pid in "$pulse_pid" "$xvfb_pid"; do [ -n "$pid" ] && kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  grab_pid="" listen_pid="" demo_pid="" pulse_pid="" xvfb_pid=""
}
# SYNC_KEEP=1 keeps the run's files (grabs, recordings, results, and the times of every present
# and audio callback, logged by present_log.c) and says where.
if [ -n "${SYNC_KEEP:-}" ]; then
  trap 'stop_all; echo "sync: files kept in $work"' EXIT
else
  trap 'stop_all; rm -rf "$work"' EXIT
fi
trap 'exit 130' INT TERM
. "$here/xserver.sh"
. "$here/demo_session.sh"

for helper in sync_grab:"-lX11 -lXext -lm" sync_listen:"$(pkg-config --libs libpulse-simple)" sync_frames:-lm \
              sync_match:-lm sync_stall: sync_fixture:-lm; do
  name=${helper%%:*}
  cc -O2 -o "$work/$name" "$here/$name.c" ${helper#*:} || { echo "sync: cannot build $name"; exit 2; }
done
preload=()
if [ -n "${SYNC_KEEP:-}" ]; then
  cc -O2 -shared -fPIC -o "$work/present_log.so" "$here/present_log.c" $(pkg-config --cflags sdl2) -ldl ||
    { echo "sync: cannot build present_log.so"; exit 2; }
  preload=(LD_PRELOAD="$work/present_log.so")
fi

# The measurement first measures a made-up run whose answers it knows (sync_fixture.c): the
# picture 30 ms after the sound, then a 5 s gap in the sound, then 12 ms before it; each event
# within the grab's 5 ms, and the song found again after the gap although it repeats itself.
mkdir -p "$work/fixture"
echo "108.5 113.5" >"$work/fixture/stalls"
if ! "$work/sync_fixture" "$work/fixture" ||
   ! (cd "$work/fixture" && "$work/sync_match" recorder.sig trace.txt song.wav grab heard.raw heard.stamps stalls \
        0 20 100 >result) ||
   ! awk '$1 ~ /^[0-9.]+$/ { n++; want = $1 < 8 ? 30 : -12; if ($6 - want > 6 || want - $6 > 6) bad++ }
          END { exit !(n == 6 && bad == 0) }' "$work/fixture/result"; then
  echo "sync: the measurement is wrong on its made-up run:"
  cat "$work/fixture/result" 2>/dev/null
  exit 2
fi

# The recorder's run: the events' song times, the trace and the song as it should be heard.
mkdir -p "$work/recorder/retraces"
ln -s "$build/data.dat" "$build/tolvin.xm" "$work/recorder/"
started=$SECONDS
if ! (cd "$work/recorder" && timeout 300 "$build/tolvin-capture" --trace trace.txt --wav song.wav --retraces retraces \
        --max-ticks 40000 --threads 2 >out.txt 2>&1); then
  echo "sync: the recorder failed: $(tail -n 3 "$work/recorder/out.txt")"
  exit 2
fi
timeout 300 ffmpeg -loglevel error -framerate 70 -i "$work/recorder/retraces/retrace-%06d.png" -f rawvideo \
    -pix_fmt rgb24 - | "$work/sync_frames" >"$work/recorder/signatures" ||
  { echo "sync: no signatures of the recorder's retraces"; exit 2; }
rm -rf "$work/recorder/retraces"
echo "recorder: $((SECONDS - started)) s"

# A PulseAudio server of the run's own: its socket, runtime and state in the run's folder, no
# D-Bus, no autospawn, so it never meets a user's server. Sets pulse_pid and pulse_env.
start_pulse() {
  local dir=$1/pulse i
  mkdir -p "$dir/runtime" "$dir/state" "$dir/home"
  chmod 700 "$dir/runtime"
  cat >"$dir/server.pa" <<EOF
load-module module-null-sink sink_name=tolvin_sync rate=44100 channels=2
load-module module-native-protocol-unix socket=$dir/runtime/native auth-anonymous=1
load-module module-suspend-on-idle
set-default-sink tolvin_sync
EOF
  pulse_env=(XDG_RUNTIME_DIR="$dir/runtime" PULSE_RUNTIME_PATH="$dir/runtime" PULSE_STATE_PATH="$dir/state"
             HOME="$dir/home" PULSE_SERVER="unix:$dir/runtime/native")
  env "${pulse_env[@]}" pulseaudio -n -F "$dir/server.pa" --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    --log-target=file:"$dir/log.txt" >/dev/null 2>&1 &
  pulse_pid=$!
  for i in $(seq 1 50); do
    env "${pulse_env[@]}" pactl info >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

sink_state() { env "${pulse_env[@]}" pactl list short sinks 2>/dev/null | awk '$2 == "tolvin_sync" { print $NF }'; }

# One condition: name answer latency idle stall-seconds [stall-at]. Writes $work/NAME/result.
run_condition() {
  local name=$1 answer=$2 latency=$3 idle=$4 stall=$5 at=${6:-$stall_at} dir=$work/$1 i grab_seconds
  mkdir -p "$dir"
  : >"$dir/stalls"
  local began=$SECONDS
  if ! start_xserver "$dir"; then echo "$name: the X server did not start" >"$dir/result"; return 1; fi
  if ! start_pulse "$dir"; then echo "$name: the PulseAudio server did not start" >"$dir/result"; stop_all; return 1; fi
  grab_seconds=$(awk -v s="$song_to" -v t="$stall" 'BEGIN { print s + t + 4 }')
  listen() { env "${pulse_env[@]}" "$work/sync_listen" tolvin_sync.monitor "$((${grab_seconds%.*} + 30))" "$dir/heard.raw" "$dir/heard.stamps" &
             listen_pid=$!; }
  # Warm: the recording keeps the sink running from a second before. Cold: nothing plays for
  # the idle time, and the recording starts with the demo.
  if [ "$idle" -gt 0 ]; then
    sleep "$idle"
    echo "$name: the sink is $(sink_state) after $idle s idle" >"$dir/notes"
    listen
  else
    listen
    sleep 1
  fi
  ln -sf "$build/data.dat" "$build/tolvin.xm" "$dir/"
  echo "$answer" >"$dir/answer"
  (cd "$dir" && exec env "${pulse_env[@]}" DISPLAY=":$display" SDL_AUDIODRIVER=pulseaudio \
     ${latency:+PULSE_LATENCY_MSEC=$latency} "${preload[@]}" PRESENT_LOG=presents AUDIO_LOG=callbacks \
     "$build/tolvin" <answer >out.txt 2>err.txt) &
  demo_pid=$!
  if ! wait_window; then echo "$name: no window" >"$dir/result"; stop_all; return 1; fi
  DISPLAY=":$display" "$work/sync_grab" "$window" "$grab_seconds" "$dir/grab" 2>"$dir/grab.log" &
  grab_pid=$!
  if [ "$stall" != 0 ]; then
    sleep "$at"
    "$work/sync_stall" "$demo_pid" "$stall" >>"$dir/stalls"
  fi
  # The grab ends by itself; a hung one is stopped a little after.
  for i in $(seq 1 $(((${grab_seconds%.*} + 10) * 10))); do kill -0 "$grab_pid" 2>/dev/null || break; sleep 0.1; done
  stop_all
  local flags=()
  [ "$answer" = nosound ] && flags=(--no-sound)
  timeout 300 "$work/sync_match" "$work/recorder/signatures" "$work/recorder/trace.txt" "$work/recorder/song.wav" "$dir/grab" \
    "$dir/heard.raw" "$dir/heard.stamps" "$dir/stalls" 0 "$song_to" "$limit_ms" "${flags[@]}" >"$dir/result" 2>&1
  local status=$?
  echo "$name: $((SECONDS - began)) s" >>"$dir/notes"
  return $status
}

status=0
for condition in "${conditions[@]}"; do
  case $condition in
    warm) run_condition warm "" "" 0 0 ;;
    cold) run_condition cold "" "" 20 0 ;;
    latency150) run_condition latency150 "" 150 0 0 ;;
    stall-short) run_condition stall-short "" "" 0 0.8 ;;
    stall-long) run_condition stall-long "" "" 0 "$long_stall" ;;
    nosound) run_condition nosound nosound "" 0 "$nosound_stall" "$nosound_stall_at" ;;
  esac || status=1
  cat "$work/$condition/notes" 2>/dev/null
  grep -E "^(events|blink|sync_match)" "$work/$condition/result"
done

# The table: one row per event, one column per condition.
echo
printf '%-8s %-6s %-8s %-8s' "song s" tick cue change
for condition in "${conditions[@]}"; do printf ' %11s' "$condition"; done
echo
files=()
for condition in "${conditions[@]}"; do files+=("$work/$condition/result"); done
awk -v n=${#conditions[@]} '
  FNR == 1 { file++ }
  $1 ~ /^[0-9.]+$/ && NF >= 6 {
    key = $1; if (!(key in row)) { order[++rows] = key; row[key] = sprintf("%-8s %-6s %-8s %-8s", $1, $2, $4, $5) }
    value[key, file] = $6 ($7 == "FAIL" ? "!" : "")
  }
  /^blinks the recorder does not show/ { blinks[file] = $NF }
  END {
    for (r = 1; r <= rows; r++) {
      line = row[order[r]]
      for (f = 1; f <= n; f++) line = line sprintf(" %11s", ((order[r], f) in value) ? value[order[r], f] : "-")
      print line
    }
    line = sprintf("%-33s", "blinks the recorder does not show")
    for (f = 1; f <= n; f++) line = line sprintf(" %11s", (f in blinks) ? blinks[f] : "-")
    print line
  }' "${files[@]}"
echo "(ms, picture minus sound; ! beyond +-$limit_ms ms)"
[ $status -eq 0 ] && echo "sync: every event within +-$limit_ms ms" || echo "sync: FAILED"
exit $status
