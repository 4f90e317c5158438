# SPDX-License-Identifier: MIT
# Sourced by the end-to-end scripts: the real demo under the X server of xserver.sh, found
# by its window, ended by Esc, waited for. The functions read display and demo_pid and set
# window and exit_code.

# The last lines the demo prints.
farewell=$'eXiT tO heLL........\n\nCredits :\n \u25A0 Code         : rUnDeL\n \u25A0 Music        : DORNBEK\n \u25A0 Sound System : MIDAS by Sahara Surfers\n'

wait_window() {   # [TITLE], the demo's own by default
  local i title=${1:-Tolvin}
  for i in $(seq 1 100); do
    window=$(DISPLAY=:$display xdotool search --pid "$demo_pid" --name "^$title\$" 2>/dev/null | head -n 1)
    [ -n "$window" ] && return 0
    sleep 0.1
  done
  return 1
}

wait_exit() {   # pid, seconds; sets exit_code
  local i
  for i in $(seq 1 $(($2 * 10))); do
    if ! kill -0 "$1" 2>/dev/null; then
      wait "$1"
      exit_code=$?
      return 0
    fi
    sleep 0.1
  done
  kill "$1" 2>/dev/null
  exit_code=124
  return 1
}

# Without a window manager the focus must be given by hand, and a window that has only just
# been mapped may refuse it; the key is pressed again until the program has gone.
press_escape() {
  local attempt i
  for attempt in 1 2 3 4; do
    DISPLAY=:$display xdotool mousemove --window "$window" 100 100 windowfocus "$window" 2>/dev/null
    sleep 0.3
    # Held for a moment, as a person presses it: a tap within one frame would not be seen.
    DISPLAY=:$display xdotool keydown Escape 2>/dev/null
    sleep 0.2
    DISPLAY=:$display xdotool keyup Escape 2>/dev/null
    for i in $(seq 1 20); do kill -0 "$demo_pid" 2>/dev/null || return 0; sleep 0.1; done
  done
}
