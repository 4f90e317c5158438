#!/usr/bin/env bash
# The Debian package as a user meets it: built by scripts/package.sh, its contents and
# dependencies listed with dpkg-deb, unpacked into a scratch root, and its programs run from
# there: the recorder on the installed data, the launcher from another folder (without a
# display its exit code is the demo's; under Xvfb Esc ends it with the farewell).
# Usage: tests/package/run.sh [DEB]   (builds the package when no DEB is given)
set -u
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
passed=0
failed=0
pass() { echo "PASS $1"; passed=$((passed + 1)); }
fail() { echo "FAIL $1: $2"; failed=$((failed + 1)); }

work=$(mktemp -d)
cleanup() {
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
. "$top/tests/e2e/xserver.sh"
. "$top/tests/e2e/demo_session.sh"

if [ $# -ge 1 ]; then
  deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
else
  deb=$top/$("$top/scripts/package.sh" | tail -n 1) || { echo "package: scripts/package.sh failed"; exit 1; }
fi
[ -f "$deb" ] || { echo "package: no package at $deb"; exit 1; }
case "$(basename "$deb")" in
  tolvin_*-1_*.deb) pass "package named $(basename "$deb")" ;;
  *) fail "package name" "$(basename "$deb")" ;;
esac

# What the package holds.
listing=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for path in ./usr/bin/tolvin ./usr/bin/tolvin-capture ./usr/libexec/tolvin/tolvin \
    ./usr/share/tolvin/data.dat ./usr/share/tolvin/tolvin.xm \
    ./usr/share/man/man6/tolvin.6.gz ./usr/share/man/man1/tolvin-capture.1.gz \
    ./usr/share/applications/tolvin.desktop ./usr/share/doc/tolvin/copyright \
    ./usr/share/icons/hicolor/16x16/apps/tolvin.png ./usr/share/icons/hicolor/48x48/apps/tolvin.png \
    ./usr/share/icons/hicolor/256x256/apps/tolvin.png; do
  echo "$listing" | grep -qx "$path" || fail "package holds $path" "missing"
done
[ "$failed" -eq 0 ] && pass "package holds the programs, data, manual pages, menu entry and icons"
depends=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
missing=""
for lib in libsdl2-2.0-0 libxmp4 libpng16-16; do
  echo "$depends" | grep -q "$lib" || missing="$missing $lib"
done
[ -z "$missing" ] && pass "depends on the SDL2, libxmp and libpng runtimes" || fail "Depends" "lacks$missing: $depends"
echo "$recommends" | grep -qw ffmpeg && pass "recommends ffmpeg" || fail "Recommends" "$recommends"

# Unpacked into a scratch root, the programs run from there.
root=$work/root
dpkg-deb -x "$deb" "$root"
if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$root/usr/share/applications/tolvin.desktop" && pass "menu entry valid" \
    || fail "menu entry valid" "desktop-file-validate"
fi
if man -l "$root/usr/share/man/man6/tolvin.6.gz" 2>/dev/null | grep -q "sound set-up screen"; then
  pass "tolvin(6) reads"
else
  fail "tolvin(6) reads" "man could not format it"
fi
man -l "$root/usr/share/man/man1/tolvin-capture.1.gz" 2>/dev/null | grep -q -- "--data" && pass "tolvin-capture(1) reads" \
  || fail "tolvin-capture(1) reads" "man could not format it"

# The recorder, run in a folder of its own, reads the installed data and writes here.
mkdir "$work/recording"
(cd "$work/recording" && "$root/usr/bin/tolvin-capture" --data "$root/usr/share/tolvin" --esc-at 300 \
   --wav music.wav --trace trace.txt </dev/null >out.txt 2>err.txt)
code=$?
expected_end=$(printf '%s\n' "$farewell"; echo x)
if [ "$code" = 0 ] && [ "$(tail -n 7 "$work/recording/out.txt"; echo x)" = "$expected_end" ]; then
  pass "installed recorder plays the installed data to the farewell, exit code 0"
else
  fail "installed recorder" "exit code $code: $(tail -n 3 "$work/recording/out.txt") $(cat "$work/recording/err.txt")"
fi
[ -s "$work/recording/music.wav" ] && [ -s "$work/recording/trace.txt" ] \
  && pass "the recorder's outputs land where it was run" || fail "recorder outputs" "no music.wav or trace.txt"

# The launcher, typed from another folder: no display, so the demo loads everything from
# the installed folder and stops at the graphics mode with its own code.
mkdir "$work/elsewhere"
(cd "$work/elsewhere" && echo nosound | env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/tolvin" >out.txt 2>&1)
code=$?
if [ "$code" = 149 ] && grep -q "Loading module.*ok\." "$work/elsewhere/out.txt"; then
  pass "launcher starts the demo on the installed data and passes its exit code (149 without a display)"
else
  fail "launcher without a display" "exit code $code: $(cat "$work/elsewhere/out.txt")"
fi

if command -v Xvfb >/dev/null && command -v xdotool >/dev/null && start_xserver "$work"; then
  echo "nosound" >"$work/elsewhere/answer.txt"
  (cd "$work/elsewhere" && DISPLAY=:$display exec "$root/usr/bin/tolvin" <answer.txt >run.txt 2>&1) &
  demo_pid=$!
  if wait_window; then
    sleep 1
    press_escape
    wait_exit "$demo_pid" 10
    if [ "$exit_code" = 0 ] && [ "$(tail -n 7 "$work/elsewhere/run.txt"; echo x)" = "$expected_end" ]; then
      pass "launcher: Esc ends the demo with the farewell, exit code 0"
    else
      fail "launcher under Xvfb" "exit code $exit_code: $(tail -n 3 "$work/elsewhere/run.txt")"
    fi
  else
    fail "launcher under Xvfb" "no window named Tolvin"
    kill "$demo_pid" 2>/dev/null
  fi
else
  fail "launcher under Xvfb" "Xvfb or xdotool missing, or the X server did not start"
fi

echo "package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
