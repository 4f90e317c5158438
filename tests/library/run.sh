#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The libraries as a user of the installed package meets them: the Development component of a
# build installed into a scratch prefix; every public header of the tree there, each compiled
# on its own from there; the names in namespace tolvin, beside X11's and as plain names;
# examples/first-scene, copied out of the tree, configured and built with find_package and only
# that prefix known; the same program built a second time with pkg-config alone; the recorded
# run checked frame by frame, and the window under a virtual X server; examples/first-demo
# built the same way, recorded twice, its frames and music checked; and the guide's examples
# built and run.
# Usage: tests/library/run.sh [BUILD]   (default build)
set -u
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
. "$top/tests/support/checks.sh"

work=$(mktemp -d)
cleanup() {
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
. "$top/tests/e2e/xserver.sh"
. "$top/tests/e2e/demo_session.sh"
prefix=$work/prefix

if cmake --install "$build" --prefix "$prefix" --component Development >"$work/install.log" 2>&1; then
  pass "the Development component installs into a scratch prefix"
else
  fail "install" "$(tail -n 5 "$work/install.log")"
  echo "library: $passed passed, $failed failed"
  exit 1
fi

# Only development files: headers, archives, CMake and pkg-config files, and the OBJ converter
# with its manual page.
strays=$(cd "$prefix" && find . -type f | grep -vE '^\./include/tolvin/[a-z0-9_/]+\.h$|^\./lib/libtolvin-[a-z0-9-]+\.a$|^\./lib/cmake/Tolvin/[A-Za-z0-9_-]+\.cmake$|^\./lib/pkgconfig/tolvin-[a-z0-9-]+\.pc$|^\./bin/tolvin-obj2kob$|^\./share/man/man1/tolvin-obj2kob\.1(\.gz)?$')
[ -z "$strays" ] && pass "the prefix holds headers, archives, CMake and pkg-config files and tolvin-obj2kob only" \
  || fail "installed files" "unexpected: $strays"
for library in plexo effects engine3d sound host-keys host-playback host-sdl host-virtual; do
  [ -f "$prefix/lib/libtolvin-$library.a" ] && [ -f "$prefix/lib/pkgconfig/tolvin-$library.pc" ] \
    || fail "library $library" "no archive or pkg-config file"
done

# Every public header of the tree is installed, at its path in the tree, and nothing else: the
# public ones are those whose documentation opens with "/// @file", as the API reference takes
# them (a header dropped from its library's list would otherwise go unnoticed while nothing
# installed includes it).
public=$(cd "$top" && find . \( -name .git -o -name 'build*' -o -name node_modules \) -prune -o -name '*.h' -print |
  xargs grep -l '^/// @file' | sed 's|^\./||' | sort)
installed=$(cd "$prefix/include/tolvin" && find . -name '*.h' | sed 's|^\./||' | sort)
not_installed=$(comm -23 <(echo "$public") <(echo "$installed") | tr '\n' ' ')
not_public=$(comm -13 <(echo "$public") <(echo "$installed") | tr '\n' ' ')
if [ -z "$public" ]; then
  fail "public headers" "no header of the tree opens with /// @file"
elif [ -z "$not_installed" ] && [ -z "$not_public" ]; then
  pass "the $(echo "$public" | wc -l) public headers of the tree are installed, and no other"
else
  fail "public headers installed" "${not_installed:+not installed: $not_installed}${not_public:+installed but not public: $not_public}"
fi

# Each public header compiles on its own: it includes only what is installed beside it.
headers_ok=1
while IFS= read -r header; do
  name=${header#"$prefix/include/tolvin/"}
  if ! echo "#include \"$name\"" | c++ -std=c++20 -fsyntax-only -Wall -Wextra -Werror \
      -I"$prefix/include/tolvin" -x c++ - 2>"$work/header.log"; then
    fail "header $name compiles alone" "$(head -n 3 "$work/header.log")"
    headers_ok=0
  fi
done < <(find "$prefix/include/tolvin" -name '*.h' | sort)
[ "$headers_ok" = 1 ] && pass "every installed header compiles on its own"

# The names are the libraries' own, in namespace tolvin: X11's global Font beside plexo's,
# the plain names still there for a program written without the namespace, and hidden by
# TOLVIN_NO_GLOBAL_NAMES; every symbol the archives define is in the namespace.
names_build() {   # SOURCE [FLAGS...]: compiles one of the name tests on the installed headers
  local source=$1
  shift
  c++ -std=c++20 -Wall -Wextra -Werror -I"$prefix/include/tolvin" "$@" -c "$here/names/$source" \
    -o "$work/names.o" 2>"$work/names.log"
}
names_build x11_names.cpp && pass "X11's Font and tolvin::Font are declared side by side" \
  || fail "X11 before plexo" "$(head -n 5 "$work/names.log")"
names_build plain_names.cpp && pass "a program written with the plain names builds" \
  || fail "plain names" "$(head -n 5 "$work/names.log")"
names_build plain_names.cpp -DTOLVIN_NO_GLOBAL_NAMES \
  && fail "TOLVIN_NO_GLOBAL_NAMES" "the plain names are still seen with the switch defined" \
  || pass "TOLVIN_NO_GLOBAL_NAMES hides the plain names"
# The two conventions of success cannot be mixed up: succeeded takes plexo's ErrorCode (0 is
# success) and soundSucceeded the sound system's results (non-zero is success), each refusing
# the other's.
mixed=0
for call in 'succeeded(soundInit())' 'soundSucceeded(videoInit(mode13h, 0))'; do
  printf '#include "gfxlib/plexo.h"\n#include "sound/sound.h"\nbool f() { return %s; }\n' "$call" |
    c++ -std=c++20 -fsyntax-only -I"$prefix/include/tolvin" -x c++ - 2>/dev/null && mixed=1
done
[ "$mixed" = 0 ] && pass "succeeded and soundSucceeded each refuse the other library's result" \
  || fail "success predicates" "one of them takes the other convention's result"
outside=$(for archive in "$prefix"/lib/libtolvin-*.a; do
  nm -g --defined-only "$archive" 2>/dev/null | awk '$2 ~ /^[TDBR]$/ && $3 !~ /6tolvin/ { print $3 }'
done | sort -u | head -n 5 | tr '\n' ' ')
[ -z "$outside" ] && pass "every symbol the archives define is in namespace tolvin" \
  || fail "symbols outside namespace tolvin" "$outside"

# The example, out of the tree, with find_package and only the scratch prefix to look in.
cp -r "$top/examples/first-scene" "$work/first-scene"
if cmake -S "$work/first-scene" -B "$work/first-scene/build" -DCMAKE_BUILD_TYPE=Release \
     -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
     -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >"$work/configure.log" 2>&1 &&
   cmake --build "$work/first-scene/build" -j 8 >"$work/build.log" 2>&1; then
  pass "first-scene builds against the installed package (find_package)"
else
  fail "first-scene with find_package" "$(tail -n 15 "$work/configure.log" "$work/build.log")"
fi

# A component that does not exist is refused, and one asked for alone brings what it needs.
mkdir -p "$work/components"
cat >"$work/components/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(Components LANGUAGES CXX)
find_package(Tolvin CONFIG REQUIRED COMPONENTS engine3d)
foreach(target Tolvin::engine3d Tolvin::effects Tolvin::plexo)
  if(NOT TARGET ${target})
    message(FATAL_ERROR "engine3d did not bring ${target}")
  endif()
endforeach()
if(TARGET Tolvin::sound OR TARGET Tolvin::host_sdl)
  message(FATAL_ERROR "engine3d brought components it does not need")
endif()
find_package(Tolvin CONFIG QUIET COMPONENTS plexo no_such_library)
if(Tolvin_FOUND)
  message(FATAL_ERROR "an unknown component was accepted")
endif()
CMAKE
cmake -S "$work/components" -B "$work/components/build" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >"$work/components.log" 2>&1 \
  && pass "find_package: a component brings the ones it is built on, an unknown one is refused" \
  || fail "find_package components" "$(tail -n 5 "$work/components.log")"

# The same recording program from pkg-config's flags alone.
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
if flags=$(pkg-config --cflags --libs tolvin-engine3d tolvin-host-virtual 2>"$work/pc.log") &&
   c++ -std=c++20 -O2 -o "$work/record-pc" "$work/first-scene/record_main.cpp" \
     "$work/first-scene/first_scene.cpp" $flags 2>"$work/pc-build.log"; then
  pass "first-scene-record builds with pkg-config's flags alone"
else
  fail "pkg-config build" "$(cat "$work/pc.log") $(tail -n 10 "$work/pc-build.log")"
fi

# The recorded run: 400 ticks on the virtual clock, every shown frame a PNG.
record=$work/first-scene/build/first-scene-record
frames=$work/frames
mkdir -p "$frames"
if [ -x "$record" ] && timeout 60 "$record" "$frames" 400 >"$work/record.log" 2>&1; then
  pass "first-scene-record runs 400 ticks on the virtual host"
else
  fail "first-scene-record" "exit code $?: $(tail -n 5 "$work/record.log")"
fi
count=$(find "$frames" -name 'frame-*.png' | wc -l)
# 128 ticks of fade (64 steps of 2) with no frame shown, then one frame a retrace (70 a second).
if [ "$count" -ge 180 ] && [ "$count" -le 200 ]; then
  pass "first-scene-record shows $count frames after the fade"
else
  fail "frame count" "$count frames, expected about 190"
fi

frame() { printf '%s/frame-%06d.png' "$frames" "$1"; }
last=$((count - 1))
mean() { convert "$1" -format '%[fx:mean]' info: 2>/dev/null; }
pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info: 2>/dev/null; }
# Pixels that differ between the same crop (WxH+X+Y) of two frames.
different() {
  convert "$2" -crop "$1" +repage "$work/a.png" && convert "$3" -crop "$1" +repage "$work/b.png" &&
    compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 | cut -d' ' -f1
}
if [ "$count" -ge 2 ]; then
  [ "$(mean "$(frame 0)")" = 0 ] && pass "the first frame goes out under a black palette" \
    || fail "first frame" "not black (mean $(mean "$(frame 0)"))"
  # After the fade the DAC holds the scene's palette: the sky's top line is entry 0,
  # (8, 32, 63) in 6 bits, (32, 130, 255) on the display.
  sky=$(pixel "$(frame 1)" 5 0)
  case "$sky" in
    "srgb(32,130,255)") pass "after the fade the DAC holds the scene's palette" ;;
    *) fail "palette after the fade" "the sky's top line is $sky" ;;
  esac
  # The backdrop stays where it is while the cube turns in the middle.
  corner=$(different 60x60+0+0 "$(frame 1)" "$(frame $last)")
  middle=$(different 120x100+100+40 "$(frame 1)" "$(frame 40)")
  if [ "$corner" = 0 ] && [ "${middle:-0}" -gt 500 ] 2>/dev/null; then
    pass "the cube turns over a still backdrop ($middle pixels changed in the middle)"
  else
    fail "turning cube" "corner changed by ${corner:-?} pixels, middle by ${middle:-?}"
  fi
  # The light comes from above: the cube's faces turned up are the bright ones, so its pixels
  # (the only ones with more red than green and blue) are brighter above row 89, where its
  # centre is drawn, than below it. Lit from below, frames 40 and 100 show it the other way round.
  cube_brightness() {   # CROP FRAME: the mean of (r + g + b) / 3 over the cube's pixels in the crop
    local sum pixels
    sum=$(convert "$2" -crop "$1" +repage -fx '(r > g && r > b) ? (r + g + b) / 3 : 0' -format '%[fx:mean*w*h]' info: 2>/dev/null)
    pixels=$(convert "$2" -crop "$1" +repage -fx '(r > g && r > b) ? 1 : 0' -format '%[fx:mean*w*h]' info: 2>/dev/null)
    awk -v s="${sum:-0}" -v n="${pixels:-0}" 'BEGIN { if (n > 0) printf "%.3f", s / n; else print 0 }'
  }
  lighting=""
  for n in 40 100; do
    upper=$(cube_brightness 320x89+0+0 "$(frame "$n")")
    lower=$(cube_brightness 320x111+0+89 "$(frame "$n")")
    awk -v u="$upper" -v l="$lower" 'BEGIN { exit !(u > l + 0.1) }' || lighting="$lighting frame $n: $upper above, $lower below;"
  done
  [ -z "$lighting" ] && pass "the cube is lit from above, its upper faces the brighter" \
    || fail "the cube's light" "$lighting"
fi

# The same program in a window, over the SDL2 host, under a virtual X server: the picture
# fades in, and Esc ends it with exit code 0.
window_program=$work/first-scene/build/first-scene
if [ -x "$window_program" ] && command -v Xvfb >/dev/null && command -v xdotool >/dev/null &&
   command -v import >/dev/null && start_xserver "$work"; then
  (cd "$work" && DISPLAY=:$display SDL_AUDIODRIVER=dummy exec "$window_program" </dev/null >"$work/window.log" 2>&1) &
  demo_pid=$!
  # A program that does not name itself is called by the name it was started by.
  if wait_window first-scene; then
    sleep 2.5   # past the fade (1.28 s)
    DISPLAY=:$display import -window "$window" "$work/window.png" 2>/dev/null
    brightness=$(convert "$work/window.png" -format '%[fx:mean]' info: 2>/dev/null)
    press_escape
    wait_exit "$demo_pid" 10
    if [ "$exit_code" = 0 ] && awk -v m="${brightness:-0}" 'BEGIN { exit !(m > 0.2) }'; then
      pass "first-scene shows its picture in a window (mean $brightness) and Esc ends it"
    else
      fail "first-scene in a window" "exit code $exit_code, mean brightness ${brightness:-none}: $(tail -n 3 "$work/window.log")"
    fi
  else
    fail "first-scene in a window" "no window named first-scene: $(tail -n 3 "$work/window.log")"
    kill "$demo_pid" 2>/dev/null
  fi
  kill "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
else
  fail "first-scene in a window" "Xvfb, xdotool or ImageMagick missing, or the X server did not start"
fi

# examples/first-demo, the example a newcomer builds first, out of the tree with find_package:
# a torus made in memory over the plasma, white text, the song, Esc; recorded twice with Esc at
# tick 300 (and the run given up at 400, exit code 3, should Esc not end it).
cp -r "$top/examples/first-demo" "$work/first-demo"
demo_record=$work/first-demo/build/first-demo-record
if cmake -S "$work/first-demo" -B "$work/first-demo/build" -DCMAKE_BUILD_TYPE=Release \
     -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
     -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >"$work/demo-configure.log" 2>&1 &&
   cmake --build "$work/first-demo/build" -j 8 >"$work/demo-build.log" 2>&1; then
  pass "first-demo builds against the installed package (find_package)"
else
  fail "first-demo with find_package" "$(tail -n 15 "$work/demo-configure.log" "$work/demo-build.log")"
fi
demo_runs_ok=1
for run in 1 2; do
  mkdir -p "$work/demo-$run"
  if ! { [ -x "$demo_record" ] && [ -f "$build/tolvin.xm" ] &&
         timeout 60 "$demo_record" "$work/demo-$run" "$build/tolvin.xm" 300 >"$work/demo-$run.log" 2>&1; }; then
    fail "first-demo-record (run $run)" "exit code $?: $(tail -n 5 "$work/demo-$run.log")"
    demo_runs_ok=0
  fi
done
if [ "$demo_runs_ok" = 1 ]; then
  pass "first-demo-record plays until the Esc at tick 300 and ends on it"
  demo=$work/demo-1
  demo_count=$(find "$demo" -name 'frame-*.png' | wc -l)
  # One frame a retrace, 70 a second, for 3 seconds.
  [ "$demo_count" -ge 200 ] && [ "$demo_count" -le 220 ] && pass "first-demo shows $demo_count frames in 3 seconds" \
    || fail "first-demo frame count" "$demo_count frames, expected about 210"
  diff -r "$work/demo-1" "$work/demo-2" >/dev/null && pass "two recordings of first-demo are the same byte for byte" \
    || fail "first-demo determinism" "the two recordings differ"
  # Pixels of a crop (WxH+X+Y) of a frame: with any red (only the torus and the text have red;
  # the plasma's blues have none), and pure white (only the text).
  count_of() { convert "$2" -crop "$1" +repage "${@:3}" -format '%[fx:round(mean*w*h)]' info: 2>/dev/null; }
  red_in() { count_of "$1" "$2" -channel R -separate +channel -threshold 0; }
  white_in() { count_of "$1" "$2" -fill black +opaque white -fill white -opaque white; }
  demo_frame() { printf '%s/frame-%06d.png' "$demo" "$1"; }
  text_box=96x8+112+16   # "HELLO TOLVIN", 12 glyphs of 8 x 8 at (112, 16)
  problems=""
  for n in 20 100 200; do
    f=$(demo_frame "$n")
    text=$(white_in "$text_box" "$f")
    all_white=$(white_in 320x200+0+0 "$f")
    torus=$(red_in 200x120+60+50 "$f")
    edges=$(($(red_in 40x200+0+0 "$f") + $(red_in 40x200+280+0 "$f")))
    [ "${text:-0}" -ge 150 ] && [ "$all_white" = "$text" ] || problems="$problems frame $n: text ${text:-?} of ${all_white:-?} white pixels;"
    [ "${torus:-0}" -ge 3000 ] && [ "$edges" = 0 ] || problems="$problems frame $n: torus ${torus:-?}, edges $edges;"
  done
  turned=$(different 200x120+60+50 "$(demo_frame 20)" "$(demo_frame 100)")
  flowed=$(different 40x200+0+0 "$(demo_frame 20)" "$(demo_frame 100)")
  [ "${turned:-0}" -gt 1000 ] && [ "${flowed:-0}" -gt 1000 ] || problems="$problems the torus changed ${turned:-?} pixels, the plasma ${flowed:-?};"
  [ -z "$problems" ] && pass "first-demo's text stands where drawText put it and its torus turns over the moving plasma" \
    || fail "first-demo's frames" "$problems"
  rms=$(sox "$demo/music.wav" -n stat 2>&1 | awk '/RMS +amplitude/ { print $3 }')
  length=$(sox "$demo/music.wav" -n stat 2>&1 | awk '/Length/ { print $3 }')
  awk -v r="${rms:-0}" -v l="${length:-0}" 'BEGIN { exit !(r > 0.01 && l > 2.9 && l < 3.1) }' \
    && pass "first-demo's music plays for the 3 seconds (RMS $rms)" \
    || fail "first-demo's music" "RMS ${rms:-none}, ${length:-no} seconds"
fi

# The complete examples of the guide (docs/libraries/*.md), each code block saved under the
# name its first line gives, built with pkg-config's flags and run: on the virtual host, and
# the plexo example also over the guide's own headless host, in real time.
guide=$work/guide
mkdir -p "$guide"
awk -v dir="$guide" '
  /^```cpp$/ { inside = 1; name = ""; next }
  /^```$/ { inside = 0; if (name != "") close(dir "/" name); next }
  inside && name == "" { split($2, words, ":"); name = words[1] }
  inside { print > (dir "/" name) }
' "$top"/docs/libraries/*.md
for example in pattern rings tetrahedron play host_headless; do
  [ -f "$guide/$example.cpp" ] || fail "guide example $example.cpp" "not found in docs/libraries"
done
build_example() {   # "SOURCES" OUTPUT PACKAGES...: builds a guide example with pkg-config's flags
  local sources=$1 output=$2
  shift 2
  # shellcheck disable=SC2046
  c++ -std=c++20 -O1 -Wall -Wextra -Werror -o "$guide/$output" $sources $(pkg-config --cflags --libs "$@") \
    2>"$guide/$output.log"
}
run_example() {   # TITLE SECONDS PROGRAM ARGS...
  local title=$1 limit=$2
  shift 2
  if (cd "$guide" && timeout "$limit" "$@" </dev/null >"$guide/run.log" 2>&1); then
    pass "$title"
  else
    fail "$title" "exit code $?: $(tail -n 3 "$guide/run.log")"
  fi
}
for pair in pattern:tolvin-plexo rings:tolvin-effects tetrahedron:tolvin-engine3d play:tolvin-sound; do
  example=${pair%%:*}
  package=${pair#*:}
  if build_example "$guide/$example.cpp" "$example-virtual" "$package" tolvin-host-virtual &&
     build_example "$guide/$example.cpp" "$example-sdl" "$package" tolvin-host-sdl; then
    pass "guide example $example.cpp builds over the virtual and the SDL2 host"
  else
    fail "guide example $example.cpp" "$(tail -n 8 "$guide"/"$example"-*.log)"
  fi
done
run_example "guide example pattern.cpp runs on the virtual clock" 30 ./pattern-virtual
run_example "guide example rings.cpp runs on the virtual clock" 30 ./rings-virtual
run_example "guide example tetrahedron.cpp runs on the virtual clock" 30 ./tetrahedron-virtual
if [ -f "$build/tolvin.xm" ]; then
  run_example "guide example play.cpp plays tolvin.xm on the virtual clock" 60 ./play-virtual "$build/tolvin.xm" 12
  grep -q "sync mark 1$" "$guide/run.log" && pass "guide example play.cpp prints the song's first sync mark" \
    || fail "play.cpp's sync marks" "$(head -n 3 "$guide/run.log")"
fi
if build_example "$guide/pattern.cpp $guide/host_headless.cpp" pattern-headless tolvin-plexo; then
  run_example "the guide's headless host runs pattern.cpp in real time" 20 ./pattern-headless
else
  fail "the guide's headless host" "$(tail -n 8 "$guide/pattern-headless.log")"
fi

echo "library: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
