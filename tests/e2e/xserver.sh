# SPDX-License-Identifier: MIT
# Sourced by the end-to-end scripts: starts a virtual X server on a display it picks itself
# (so that concurrent runs never meet) and waits until it takes connections. Sets display
# and xvfb_pid; the caller stops the server.
start_xserver() {
  local ready="$1/display" i
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$ready" >/dev/null 2>&1 &
  xvfb_pid=$!
  for i in $(seq 1 100); do
    [ -s "$ready" ] && break
    sleep 0.1
  done
  display=$(head -n 1 "$ready")
  if [ -z "$display" ]; then
    kill "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
    return 1
  fi
}
