#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# End-to-end tests of the real program: tolvin in a real X window under Xvfb, answered on its
# set-up screen, its sound written by SDL2's file driver, ended by Esc or by closing the window;
# and the set-up screen in a real terminal under tmux.
set -u
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/checks.sh"
skipped=0
skip() { echo "SKIP $1: $2"; skipped=$((skipped + 1)); }

need() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "missing $tool"; return 1; }
  done
}

# A tmux server of this run's own: its sessions never meet a user's, and ending it ends only them.
tm() { tmux -L "tolvin-e2e-$$" -f /dev/null "$@"; }

work=$(mktemp -d)
cleanup() {
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
  tm kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
. "$here/xserver.sh"
. "$here/demo_session.sh"

if [ ! -f "$build/data.dat" ] || [ ! -f "$build/tolvin.xm" ]; then
  echo "e2e: $build/data.dat or tolvin.xm missing; build first"
  exit 1
fi
cc -O1 -o "$work/close_window" "$here/close_window.c" -lX11 || { echo "e2e: cannot build close_window"; exit 1; }


# A run directory with the data files, as a user's "cd build" would have.
rundir() {
  local dir="$work/$1"
  mkdir -p "$dir"
  ln -sf "$build/data.dat" "$dir/data.dat"
  ln -sf "$build/tolvin.xm" "$dir/tolvin.xm"
  echo "$dir"
}

# Starts tolvin under the X server with an empty line on its standard input (the defaults).
start_demo() {
  local dir=$1
  echo "" >"$dir/answer.txt"
  (cd "$dir" && DISPLAY=:$display SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/audio.raw" \
     exec "$build/tolvin" <"$dir/answer.txt" >"$dir/out.txt" 2>"$dir/err.txt") &
  demo_pid=$!
}

# Waits until the set-up screen is drawn in the session's pane, so that no key goes before it.
wait_menu() {
  local i
  for i in $(seq 1 100); do
    tm capture-pane -p -t "$1" 2>/dev/null | grep -qi "sound" && return 0
    sleep 0.1
  done
  return 1
}

shot() { DISPLAY=:$display import -window "$window" "$1" 2>/dev/null; }

if need Xvfb xdotool import compare sox && start_xserver "$work"; then

  # 1. Esc ends a running demo cleanly, with its farewell; the window shows a moving picture.
  dir=$(rundir esc)
  start_demo "$dir"
  if wait_window; then
    sleep 1.5; shot "$dir/a.png"
    sleep 2.0; shot "$dir/b.png"
    press_escape
    wait_exit "$demo_pid" 10
    [ "$exit_code" = 0 ] && pass "Esc exits with code 0" || fail "Esc exits with code 0" "exit code $exit_code"
    expected_end=$(printf '%s\n' "$farewell"; echo x)
    if [ "$(tail -n 7 "$dir/out.txt" 2>/dev/null; echo x)" = "$expected_end" ]; then
      pass "farewell and credits printed"
    else
      fail "farewell and credits printed" "$(tail -n 7 "$dir/out.txt")"
    fi
    if [ -f "$dir/a.png" ] && [ -f "$dir/b.png" ]; then
      diff_pixels=$(compare -metric AE "$dir/a.png" "$dir/b.png" null: 2>&1)
      [ "${diff_pixels%%.*}" -gt 1000 ] 2>/dev/null && pass "the window's picture changes ($diff_pixels pixels)" \
        || fail "the window's picture changes" "$diff_pixels pixels differ"
    else
      fail "screenshots" "import could not capture the window"
    fi
    if [ -s "$dir/audio.raw" ]; then
      rms=$(sox -t raw -r 44100 -e signed -b 16 -c 2 "$dir/audio.raw" -n stat 2>&1 | awk '/RMS +amplitude/ {print $3}')
      awk -v r="$rms" 'BEGIN { exit !(r > 0.005) }' && pass "the audio holds music (RMS $rms)" \
        || fail "the audio holds music" "RMS $rms"
    else
      fail "the audio holds music" "no audio written"
    fi
  else
    fail "window appears" "no window named Tolvin"
    kill "$demo_pid" 2>/dev/null
  fi

  # 2. The window's close button ends it the same way.
  dir=$(rundir close)
  start_demo "$dir"
  if wait_window; then
    sleep 1
    DISPLAY=:$display "$work/close_window" "$window"
    wait_exit "$demo_pid" 10
    [ "$exit_code" = 0 ] && grep -q "Credits :" "$dir/out.txt" && pass "closing the window exits with code 0 and the credits" \
      || fail "closing the window" "exit code $exit_code"
  else
    fail "window appears (close test)" "no window"
    kill "$demo_pid" 2>/dev/null
  fi

  # 3. Losing the X server under a running demo: the display library ends the process with
  # exit() while the timer thread (and, with "No sound", the silent audio thread) runs. It must
  # end with a non-zero code of its own, not abort, and keep what it printed.
  main_display=$display main_xvfb=$xvfb_pid
  for answer in nosound ""; do
    name="losing the X server (answer \"$answer\")"
    dir=$(rundir "lost-x-${answer:-defaults}")
    mkdir -p "$dir/x"
    if start_xserver "$dir/x"; then
      echo "$answer" >"$dir/answer.txt"
      (cd "$dir" && DISPLAY=:$display SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/audio.raw" \
         exec "$build/tolvin" <"$dir/answer.txt" >"$dir/out.txt" 2>"$dir/err.txt") &
      demo_pid=$!
      if wait_window; then
        sleep 1
        kill "$xvfb_pid"
        wait_exit "$demo_pid" 10
        if [ "$exit_code" -ne 0 ] && [ "$exit_code" -lt 128 ] && ! grep -q "terminate called" "$dir/err.txt" &&
           grep -q "Some precalculations...............ok." "$dir/out.txt"; then
          pass "$name ends with code $exit_code"
        else
          fail "$name" "exit code $exit_code: $(cat "$dir/err.txt")"
        fi
      else
        fail "$name" "no window"
        kill "$demo_pid" "$xvfb_pid" 2>/dev/null
      fi
    else
      fail "$name" "a second X server did not start"
    fi
  done
  display=$main_display xvfb_pid=$main_xvfb

  # 4. SIGTERM or SIGINT while start-up waits in a read (here the set-up answer, from a pipe that
  # stays open): the read goes on, and the signal ends the demo as it does while it runs, at its
  # first frame with the farewell and code 0, never with an I/O error. A program started in the
  # background by a shell without job control inherits SIGINT ignored, and keeps it so (the
  # display library catches only signals left at their default): the demo starts with SIGINT at
  # its default, however these tests were started.
  for signal in TERM INT; do
    name="SIG$signal during a blocked start-up read"
    dir=$(rundir "signal-$signal")
    mkfifo "$dir/answer.fifo"
    (cd "$dir" && DISPLAY=:$display SDL_AUDIODRIVER=dummy \
       exec env --default-signal=INT "$build/tolvin" <"$dir/answer.fifo" >"$dir/out.txt" 2>"$dir/err.txt") &
    demo_pid=$!
    exec 7>"$dir/answer.fifo"
    sleep 1
    kill -s "$signal" "$demo_pid"
    sleep 0.3
    echo nosound >&7
    exec 7>&-
    wait_exit "$demo_pid" 20
    if [ "$exit_code" = 0 ] && [ "$(tail -n 7 "$dir/out.txt"; echo x)" = "$(printf '%s\n' "$farewell"; echo x)" ] &&
       ! grep -q "error" "$dir/out.txt"; then
      pass "$name ends the demo with its farewell"
    else
      fail "$name" "exit code $exit_code: $(tail -n 3 "$dir/out.txt")"
    fi
  done

  # 5. SIGINT while the demo runs: it ends at its next frame with the farewell and code 0.
  name="SIGINT while the demo runs"
  dir=$(rundir "signal-running")
  echo nosound >"$dir/answer.txt"
  (cd "$dir" && DISPLAY=:$display SDL_AUDIODRIVER=dummy \
     exec env --default-signal=INT "$build/tolvin" <"$dir/answer.txt" >"$dir/out.txt" 2>"$dir/err.txt") &
  demo_pid=$!
  if wait_window; then
    sleep 1
    kill -s INT "$demo_pid"
    wait_exit "$demo_pid" 10
    if [ "$exit_code" = 0 ] && [ "$(tail -n 7 "$dir/out.txt"; echo x)" = "$(printf '%s\n' "$farewell"; echo x)" ]; then
      pass "$name ends the demo with its farewell"
    else
      fail "$name" "exit code $exit_code: $(tail -n 3 "$dir/out.txt")"
    fi
  else
    fail "$name" "no window"
    kill "$demo_pid" 2>/dev/null
  fi
else
  skip "window tests" "Xvfb, xdotool, ImageMagick or sox missing, or the X server did not start"
fi

# 6. The set-up screen in a real terminal: move through the menu, Esc cancels, the terminal is sane.
if need tmux; then
  dir=$(rundir tmux)
  tm new-session -d -s setup -x 100 -y 30 \
    "cd '$dir'; stty -g > before.txt; '$build/tolvin'; echo \$? > code.txt; stty -g > after.txt; sleep 30"
  wait_menu setup
  tm send-keys -t setup Down; sleep 0.2
  tm send-keys -t setup Right; sleep 0.2
  screen=$(tm capture-pane -p -t setup)
  tm send-keys -t setup Escape; sleep 1.5
  for i in $(seq 1 30); do [ -f "$dir/code.txt" ] && break; sleep 0.2; done
  after=$(tm capture-pane -p -t setup)
  if echo "$screen" | grep -qi "sound"; then pass "set-up screen drawn in the terminal"; else fail "set-up screen drawn" "$screen"; fi
  [ "$(cat "$dir/code.txt" 2>/dev/null)" = 0 ] && pass "Esc on the set-up screen exits with code 0" \
    || fail "Esc on the set-up screen" "exit code $(cat "$dir/code.txt" 2>/dev/null)"
  echo "$after" | grep -q "Bye !" && pass "Esc on the set-up screen prints Bye !" || fail "Bye !" "$after"
  cmp -s "$dir/before.txt" "$dir/after.txt" && pass "terminal settings restored" || fail "terminal settings restored" "stty differs"
  tm kill-session -t setup 2>/dev/null

  # Enter accepts the menu: the demo starts in its window and Esc there ends it cleanly.
  if [ -n "${xvfb_pid:-}" ]; then
    dir=$(rundir tmux-accept)
    tm new-session -d -s accept -x 100 -y 30 \
      "cd '$dir'; stty -g > before.txt; DISPLAY=:$display SDL_AUDIODRIVER=dummy '$build/tolvin'; echo \$? > code.txt; stty -g > after.txt; sleep 30"
    wait_menu accept
    tm send-keys -t accept Down; sleep 0.2
    tm send-keys -t accept Up; sleep 0.2
    tm send-keys -t accept Enter
    demo_pid=$(pgrep -n -x -f "$build/tolvin" || true)
    if [ -n "$demo_pid" ] && wait_window; then
      sleep 1
      press_escape
      for i in $(seq 1 50); do [ -f "$dir/code.txt" ] && break; sleep 0.2; done
      [ "$(cat "$dir/code.txt" 2>/dev/null)" = 0 ] && tm capture-pane -p -t accept | grep -q "Credits :" \
        && pass "Enter on the set-up screen starts the demo; Esc ends it with the credits" \
        || fail "Enter on the set-up screen" "exit code $(cat "$dir/code.txt" 2>/dev/null)"
      cmp -s "$dir/before.txt" "$dir/after.txt" && pass "terminal settings restored after the demo" \
        || fail "terminal settings restored after the demo" "stty differs"
    else
      fail "Enter on the set-up screen" "no window appeared"
    fi
    tm kill-session -t accept 2>/dev/null
  fi
else
  skip "set-up screen" "tmux missing"
fi

# 7. Running out of memory at each stage of start-up: the address space is limited step by step
# until the demo runs to its end. Every run ends with the message and code of the stage that ran
# short, keeps everything it printed before, and never aborts.
dir=$(rundir memory)
memory_ok=1
memory_end=0
memory_stages=""
memory_started=""
for kb in $(seq 7000 100 40000); do
  (ulimit -v "$kb"; cd "$dir" && exec "$build/tolvin-capture" --esc-at 10 </dev/null >"$dir/out.txt" 2>"$dir/err.txt")
  code=$?
  # Too little to load the program's libraries or to run its static set-up: no stage ran yet.
  if [ -z "$memory_started" ]; then
    [ -s "$dir/out.txt" ] || continue
    memory_started=$kb
  fi
  ending=$(grep -v "^$" "$dir/out.txt" | tail -n 1)
  case "$code:$ending" in
    "0:"*" Sound System : MIDAS by Sahara Surfers") memory_end=$kb; break ;;
    "255: "*"Loading textures..................."*"error : No enough memory.") stage="pictures" ;;
    "0: "*"Allocating memory ................. error : No enough memory"*) stage="buffers" ;;
    "255: "*"Loading 3D objects................. error : No enough memory.") stage="objects" ;;
    "255: "*"Loading module.....................error: Not enough memory for the module") stage="module" ;;
    "255:Mode 13h initialization error : No enough memory.") stage="video" ;;
    "255:error: Not enough memory to start the player at 44100 Hz, 16-bit stereo") stage="player" ;;
    *) stage="" ;;
  esac
  if [ -z "$stage" ] || [ -s "$dir/err.txt" ]; then
    fail "out of memory at $kb KB" "exit code $code, \"$ending\", $(head -c 200 "$dir/err.txt")"
    memory_ok=0
  elif [ "$stage" != "${memory_stages##* }" ]; then
    memory_stages="$memory_stages $stage"
  fi
done
if [ "$memory_end" = 0 ]; then
  fail "out of memory" "the demo did not run to its end within 40000 KB"
elif [ "$memory_ok" = 1 ]; then
  pass "out of memory at every stage gives its message (stages:$memory_stages; runs whole from $memory_end KB)"
fi

# 8. A song cut short: the player would play it with its end silent or wrong, so the program
# refuses it as damaged before it opens its window (no display needed), within a time limit.
dir=$(rundir cut-song)
rm -f "$dir/tolvin.xm"
song_bytes=$(stat -L -c %s "$build/tolvin.xm")
head -c $((song_bytes / 2)) "$build/tolvin.xm" >"$dir/tolvin.xm"
(cd "$dir" && echo nosound | SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
   timeout -s KILL 20 "$build/tolvin" >"$dir/out.txt" 2>"$dir/err.txt")
code=$?
if [ "$code" = 255 ] && grep -q 'Loading module.....................error: Cannot play module file "tolvin.xm": it is damaged or truncated (' "$dir/out.txt"; then
  pass "a tolvin.xm cut in half is refused as damaged with code 255"
else
  fail "a tolvin.xm cut in half" "exit code $code: $(tail -n 2 "$dir/out.txt")"
fi

echo "e2e: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
