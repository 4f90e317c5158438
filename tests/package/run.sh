#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package as Debian and a user meet it: built by scripts/package.sh (which must
# leave the tree as git saw it), checked by lintian --pedantic (no error or warning, but for
# the default maintainer's address), its metainfo and menu entry validated, both programs
# hardened (full RELRO, BIND_NOW, fortified calls, and the strong stack protector in every
# compile unit, as the -dbgsym package's debug symbols record the compiler's options), its
# contents and dependencies listed with dpkg-deb, unpacked into a scratch root, and its
# programs run from there: the recorder on the installed data, the launcher from another
# folder (without a display its exit code is the demo's; under Xvfb Esc ends it with the
# farewell).
# Usage: tests/package/run.sh [DEB]   (builds the package when no DEB is given)
set -u
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
. "$top/tests/support/checks.sh"

work=$(mktemp -d)
cleanup() {
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
. "$top/tests/e2e/xserver.sh"
. "$top/tests/e2e/demo_session.sh"

# What git sees of the tree, so that the package build can be held to leaving it alone.
tree_status() { git -C "$top" status --porcelain=v1 --untracked-files=all 2>/dev/null; }
in_git=no
git -C "$top" rev-parse --is-inside-work-tree >/dev/null 2>&1 && in_git=yes

if [ $# -ge 1 ]; then
  deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
else
  [ "$in_git" = yes ] && tree_status >"$work/status-before"
  deb=$top/$("$top/scripts/package.sh" | tail -n 1) || { echo "package: scripts/package.sh failed"; exit 1; }
  if [ "$in_git" = yes ]; then
    tree_status >"$work/status-after"
    if cmp -s "$work/status-before" "$work/status-after"; then
      pass "the package build leaves the tree as git saw it"
    else
      fail "the package build leaves the tree as git saw it" \
        "$(diff "$work/status-before" "$work/status-after" | grep '^[<>]' | head -n 5 | tr '\n' ' ')"
    fi
  fi
fi
[ -f "$deb" ] || { echo "package: no package at $deb"; exit 1; }
case "$(basename "$deb")" in
  tolvin_*-1_*.deb) pass "package named $(basename "$deb")" ;;
  *) fail "package name" "$(basename "$deb")" ;;
esac

# lintian, pedantic, over everything the build made (the .changes names the packages and the
# .buildinfo); overrides in debian/ say why where one applies. The only complaint allowed is
# one about the default maintainer, an address that reaches nobody.
default_maintainer=$(sed -n 's/^Maintainer: //p' "$top/debian/control")
changes=${deb%.deb}.changes
[ -f "$changes" ] || changes=$deb
if command -v lintian >/dev/null 2>&1; then
  lintian --pedantic "$changes" >"$work/lintian.txt" 2>"$work/lintian-err.txt"
  lintian_code=$?
  sed 's/^/  lintian: /' "$work/lintian.txt"
  complaints=$(grep -E '^[EW]: ' "$work/lintian.txt" | grep -vF "$default_maintainer")
  if [ "$lintian_code" -ge 2 ] || grep -qv "running with root privileges" "$work/lintian-err.txt"; then
    fail "lintian --pedantic" "lintian itself failed: $(head -n 3 "$work/lintian-err.txt")"
  elif [ -n "$complaints" ]; then
    fail "lintian --pedantic" "$(echo "$complaints" | tr '\n' ' ')"
  else
    pass "lintian --pedantic: no error or warning"
  fi
else
  fail "lintian --pedantic" "lintian is not installed (scripts/setup.sh installs it)"
fi

# What the package holds.
listing=$(dpkg-deb -c "$deb" | awk '{print $NF}')
metainfo=./usr/share/metainfo/invalid.tolvin.tolvin.metainfo.xml
before=$failed
for path in ./usr/games/tolvin ./usr/games/tolvin-capture ./usr/libexec/tolvin/tolvin \
    ./usr/share/games/tolvin/data.dat ./usr/share/games/tolvin/tolvin.xm \
    ./usr/share/man/man6/tolvin.6.gz ./usr/share/man/man1/tolvin-capture.1.gz \
    ./usr/share/applications/tolvin.desktop ./usr/share/doc/tolvin/copyright \
    ./usr/share/doc/tolvin/changelog.Debian.gz $metainfo \
    ./usr/share/icons/hicolor/16x16/apps/tolvin.png ./usr/share/icons/hicolor/48x48/apps/tolvin.png \
    ./usr/share/icons/hicolor/256x256/apps/tolvin.png; do
  echo "$listing" | grep -qx "$path" || fail "package holds $path" "missing"
done
[ "$failed" -eq "$before" ] && pass "package holds the programs, data, manual pages, menu entry, metainfo and icons"
strays=$(echo "$listing" | grep -E '^\./usr/(bin|include|share/tolvin)/|\.a$' | head -n 3)
[ -z "$strays" ] && pass "nothing in /usr/bin, /usr/share/tolvin or a development file" \
  || fail "stray files" "$(echo "$strays" | tr '\n' ' ')"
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
if desktop-file-validate "$root/usr/share/applications/tolvin.desktop" >"$work/desktop.txt" 2>&1 \
   && [ ! -s "$work/desktop.txt" ]; then
  pass "menu entry valid"
else
  fail "menu entry valid" "desktop-file-validate: $(head -n 3 "$work/desktop.txt")"
fi
# The metainfo on its own, then with the menu entry and icons it names (validate-tree).
if appstreamcli validate --no-net "$root/$metainfo" >"$work/metainfo.txt" 2>&1 \
   && appstreamcli validate-tree --no-net "$root" >>"$work/metainfo.txt" 2>&1; then
  pass "metainfo valid, with its menu entry and icons"
else
  fail "metainfo valid" "appstreamcli: $(grep -E '^ *[EW]:' "$work/metainfo.txt" | head -n 3)"
fi

# Both programs as the hardened build makes them: the relocations read-only after start-up
# (a GNU_RELRO segment, and BIND_NOW so that the whole table is resolved first), a stack
# protector and the fortified calls of _FORTIFY_SOURCE.
for program in usr/libexec/tolvin/tolvin usr/games/tolvin-capture; do
  elf=$root/$program
  missing=""
  readelf -lW "$elf" | grep -q GNU_RELRO || missing="$missing RELRO"
  readelf -dW "$elf" | grep -Eq 'BIND_NOW|FLAGS_1.*NOW' || missing="$missing BIND_NOW"
  symbols=$(readelf -W --dyn-syms "$elf")
  echo "$symbols" | grep -q '__stack_chk_fail' || missing="$missing stack-protector"
  fortified=$(echo "$symbols" | grep -Eo '\b__[a-z0-9_]+_chk\b' | sort -u | tr '\n' ' ')
  [ -n "$fortified" ] || missing="$missing fortified-calls"
  if [ -z "$missing" ]; then
    pass "$program: full RELRO, BIND_NOW, stack protector, fortified calls ($fortified)"
  else
    fail "$program hardened" "lacks$missing"
  fi
done

# The stack protector in its strong form. A build with the plain -fstack-protector calls
# __stack_chk_fail too (above), from fewer functions; the compiler's record of its options in
# the debug symbols of the -dbgsym package (DW_AT_producer, moved by dwz into a file the
# programs share) tells the two apart, for every compile unit of both programs.
# Each compile unit's name and the stack protector's option in force for it, from its
# producer: "strong NAME OPTION" a line, or "plain NAME OPTION" for a weaker one or none.
unit_producers() {   # DEBUG-FILE [ALT-FILE]
  { [ -n "${2:-}" ] && readelf -z -p .debug_str "$2" | sed 's/^/alt /'
    readelf --debug-dump=info --dwarf-depth=1 "$1"; } 2>/dev/null | awk '
    function offset(text) { sub(/^0x/, "", text); sub(/^0+/, "", text); return tolower(text) }
    /^alt / {
      if (match($0, /\[ *[0-9a-f]+\]/)) {
        key = substr($0, RSTART + 1, RLENGTH - 2); gsub(/ /, "", key)
        text = substr($0, RSTART + RLENGTH); sub(/^ +/, "", text)
        strings[offset(key)] = text
      }
      next
    }
    /DW_TAG_compile_unit/ { unit = 1; producer = ""; next }
    unit && /DW_AT_producer/ {
      if (match($0, /alt indirect string, offset: 0x[0-9a-f]+/)) {
        key = substr($0, RSTART, RLENGTH); sub(/.*offset: /, "", key)
        producer = strings[offset(key)]
      } else {
        producer = $0
        sub(/.*DW_AT_producer *: */, "", producer)
        sub(/^\(indirect string, offset: 0x[0-9a-f]+\): */, "", producer)
      }
    }
    unit && /DW_AT_name/ {
      # The last of the options of the stack protector is the one in force.
      last = ""
      count = split(producer, options, " ")
      for (i = 1; i <= count; ++i) if (options[i] ~ /^-f(no-)?stack-protector/) last = options[i]
      print (last == "-fstack-protector-strong" || last == "-fstack-protector-all" ? "strong" : "plain"), $NF, (last == "" ? "none" : last)
      unit = 0
    }'
}
dbgsym=$(dirname "$deb")/$(basename "$deb" | sed 's/^tolvin_/tolvin-dbgsym_/')
if [ -f "$dbgsym" ]; then
  dbg_root=$work/dbgsym-root
  dpkg-deb -x "$dbgsym" "$dbg_root"
  for program in usr/libexec/tolvin/tolvin usr/games/tolvin-capture; do
    id=$(readelf -n "$root/$program" 2>/dev/null | sed -n 's/^ *Build ID: *//p')
    debug=$dbg_root/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug
    if [ -z "$id" ] || [ ! -f "$debug" ]; then
      fail "$program: strong stack protector" "no debug symbols for build id ${id:-none} in $(basename "$dbgsym")"
      continue
    fi
    alt=$(readelf -p .gnu_debugaltlink "$debug" 2>/dev/null | sed -n 's|^ *\[ *0\] *\(/.*\)$|\1|p')
    units=$(unit_producers "$debug" ${alt:+"$dbg_root$alt"})
    total=$(echo "$units" | grep -c '^strong \|^plain ')
    plain=$(echo "$units" | grep -c '^plain ')
    if [ "$total" -gt 0 ] && [ "$plain" -eq 0 ]; then
      pass "$program: every one of its $total compile units built with -fstack-protector-strong"
    elif [ "$total" -eq 0 ]; then
      fail "$program: strong stack protector" "no compile unit found in its debug symbols"
    else
      fail "$program: strong stack protector" \
        "$plain of $total compile units built without it, as $(echo "$units" | grep -m 2 '^plain ' | cut -d' ' -f2- | paste -sd, | sed 's/,/, /')"
    fi
  done
else
  fail "strong stack protector" "no -dbgsym package at $dbgsym"
fi

tolvin_page=$(man -l "$root/usr/share/man/man6/tolvin.6.gz" 2>/dev/null)
if echo "$tolvin_page" | grep -q "sound set-up screen"; then
  pass "tolvin(6) reads"
else
  fail "tolvin(6) reads" "man could not format it"
fi
capture_page=$(man -l "$root/usr/share/man/man1/tolvin-capture.1.gz" 2>/dev/null)
echo "$capture_page" | grep -q -- "--data" && pass "tolvin-capture(1) reads" \
  || fail "tolvin-capture(1) reads" "man could not format it"
# The demo's own message, once, and the installed places.
if echo "$tolvin_page" | grep -q "Config error\." && ! echo "$tolvin_page" | grep -q "Config error\.\."; then
  pass "tolvin(6) quotes \"Config error.\" as the demo prints it"
else
  fail "tolvin(6) quotes the message" "$(echo "$tolvin_page" | grep "Config error")"
fi
echo "$tolvin_page" | grep -q "/usr/share/games/tolvin/data.dat" \
  && echo "$capture_page" | grep -q -- "--data /usr/share/games/tolvin" \
  && "$root/usr/games/tolvin-capture" --help | grep -q "/usr/share/games/tolvin" \
  && pass "the manual pages and tolvin-capture --help name /usr/share/games/tolvin" \
  || fail "installed places" "a manual page or tolvin-capture --help names another data folder"

# The recorder, run in a folder of its own, reads the installed data and writes here.
mkdir "$work/recording"
(cd "$work/recording" && "$root/usr/games/tolvin-capture" --data "$root/usr/share/games/tolvin" --esc-at 300 \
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
(cd "$work/elsewhere" && echo nosound | env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/games/tolvin" >out.txt 2>&1)
code=$?
if [ "$code" = 149 ] && grep -q "Loading module.*ok\." "$work/elsewhere/out.txt"; then
  pass "launcher starts the demo on the installed data and passes its exit code (149 without a display)"
else
  fail "launcher without a display" "exit code $code: $(cat "$work/elsewhere/out.txt")"
fi

if command -v Xvfb >/dev/null && command -v xdotool >/dev/null && start_xserver "$work"; then
  echo "nosound" >"$work/elsewhere/answer.txt"
  (cd "$work/elsewhere" && DISPLAY=:$display exec "$root/usr/games/tolvin" <answer.txt >run.txt 2>&1) &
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

# The libraries' development package, built beside the demo's: the headers, archives, CMake
# package and pkg-config files, and a program of one's own built on them as they are unpacked
# (the CMake package and the pkg-config files find their files from where they lie).
dev_deb=$(dirname "$deb")/$(basename "$deb" | sed 's/^tolvin_/tolvin-dev_/')
if [ -f "$dev_deb" ]; then
  dev_root=$work/dev-root
  dpkg-deb -x "$dev_deb" "$dev_root"
  multiarch=$(dpkg-architecture -q DEB_HOST_MULTIARCH)
  missing=""
  for file in usr/include/tolvin/gfxlib/plexo.h usr/include/tolvin/engine3d/engine.h \
              usr/lib/$multiarch/libtolvin-plexo.a usr/lib/$multiarch/libtolvin-host-virtual.a \
              usr/lib/$multiarch/cmake/Tolvin/TolvinConfig.cmake usr/lib/$multiarch/pkgconfig/tolvin-engine3d.pc; do
    [ -f "$dev_root/$file" ] || missing="$missing $file"
  done
  [ -z "$missing" ] && pass "tolvin-dev holds the headers, archives, CMake package and pkg-config files" \
    || fail "tolvin-dev contents" "lacks$missing"
  missing=""
  # dh_compress packs the larger pages of the guide: either form is the page.
  for file in usr/share/doc/tolvin-dev/README.md usr/share/doc/tolvin-dev/hosts.md \
              usr/share/doc/tolvin-dev/examples/first-scene/CMakeLists.txt \
              usr/share/doc/tolvin-dev/examples/first-demo/first_demo.cpp; do
    [ -f "$dev_root/$file" ] || [ -f "$dev_root/$file.gz" ] || missing="$missing $file"
  done
  [ -z "$missing" ] && pass "tolvin-dev holds the guide, examples/first-scene and examples/first-demo" \
    || fail "tolvin-dev documentation" "lacks$missing"
  dev_listing=$(dpkg-deb -c "$dev_deb" | awk '{print $NF}')
  programs=$(echo "$dev_listing" | grep -E '^\./usr/(games|bin|libexec)/.' | grep -vx './usr/bin/tolvin-obj2kob' | head -n 3)
  [ -z "$programs" ] && pass "tolvin-dev holds no program but tolvin-obj2kob" \
    || fail "tolvin-dev holds no program but tolvin-obj2kob" "$programs"
  if echo "$dev_listing" | grep -qx './usr/share/man/man1/tolvin-obj2kob.1.gz' &&
     "$dev_root/usr/bin/tolvin-obj2kob" --help | grep -q 'INPUT.obj OUTPUT.kob'; then
    pass "tolvin-dev holds tolvin-obj2kob, which runs, and its manual page"
  else
    fail "tolvin-obj2kob in tolvin-dev" "the program or its manual page is missing, or it does not run"
  fi
  if echo "$listing" | grep -q 'tolvin-obj2kob'; then
    fail "tolvin holds nothing of tolvin-obj2kob" "$(echo "$listing" | grep tolvin-obj2kob | head -n 2)"
  fi
  dev_depends=$(dpkg-deb -f "$dev_deb" Depends)
  missing=""
  for need in libsdl2-dev libxmp-dev libpng-dev libxxhash-dev libncurses-dev; do
    echo "$dev_depends" | grep -qw "$need" || missing="$missing $need"
  done
  [ -z "$missing" ] && pass "tolvin-dev depends on the libraries' own development packages" \
    || fail "tolvin-dev Depends" "lacks$missing: $dev_depends"
  if cmake -S "$top/examples/first-scene" -B "$work/first-scene" -DCMAKE_BUILD_TYPE=Release \
       -DCMAKE_PREFIX_PATH="$dev_root/usr" >"$work/first-scene.log" 2>&1 \
     && cmake --build "$work/first-scene" -j "$(nproc)" >>"$work/first-scene.log" 2>&1; then
    mkdir -p "$work/first-scene-frames"
    if timeout 60 "$work/first-scene/first-scene-record" "$work/first-scene-frames" >>"$work/first-scene.log" 2>&1 \
       && [ -n "$(find "$work/first-scene-frames" -name 'frame-*.png' | head -n 1)" ]; then
      pass "examples/first-scene builds on the unpacked tolvin-dev and records its frames"
    else
      fail "first-scene on tolvin-dev" "the recording failed: $(tail -n 3 "$work/first-scene.log" | tr '\n' ' ')"
    fi
  else
    fail "first-scene on tolvin-dev" "it does not build: $(grep -m 3 -E 'error|Error' "$work/first-scene.log" | tr '\n' ' ')"
  fi
else
  fail "tolvin-dev" "no package at $dev_deb"
fi

echo "package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
