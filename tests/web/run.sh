#!/usr/bin/env bash
# The web page in a real browser: serves the folder that scripts/build-web.sh made on
# 127.0.0.1 with python3's static server and drives Debian's chromium, headless, through
# playwright-core (browser_test.js). The recorder of the ordinary build gives what the page
# must match: its frames, and its console text for a run cut short by Esc and for a damaged
# data.dat and a missing tolvin.xm.
#
#   tests/web/run.sh [BUILD] [SITE]      defaults: build, build-web/site
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
source tests/web/common.sh
[ -d "${1:-build}" ] || web_fail "${1:-build} is not there: run scripts/build.sh first"
[ -d "${2:-build-web/site}" ] || web_fail "${2:-build-web/site} is not there: run scripts/build-web.sh first"
build=$(cd "${1:-build}" && pwd)
site=$(cd "${2:-build-web/site}" && pwd)
web_prerequisites
[ -x "$build/tolvin-capture" ] || web_fail "$build/tolvin-capture is missing: run scripts/build.sh first"
web_node_modules

work=$(mktemp -d)
web_server=""
cleanup() {
  [ -n "$web_server" ] && kill "$web_server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The recorder's run of the same start: every frame with its tick, and its console text up to
# an Esc at tick 1500.
mkdir -p "$work/reference/frames"
(cd "$build" && ./tolvin-capture --esc-at 1500 --frames "$work/reference/frames" --every 1 \
  --trace "$work/reference/trace.txt" >"$work/reference/console.txt") || web_fail "the recorder's reference run failed"

# The folders the server offers: the page as built, and two broken copies of it.
serve=$work/serve
mkdir -p "$serve"
ln -s "$site" "$serve/page"
broken_copy() {
  mkdir -p "$serve/$1"
  local file
  for file in "$site"/*; do ln -s "$file" "$serve/$1/$(basename "$file")"; done
}
broken_copy damaged-data
rm "$serve/damaged-data/data.dat"
cp "$site/data.dat" "$serve/damaged-data/data.dat"
printf '\0' | dd of="$serve/damaged-data/data.dat" bs=1 seek=0 conv=notrunc status=none   # no PCX any more
broken_copy missing-music
rm "$serve/missing-music/tolvin.xm"

# What the program prints for each broken copy, as the recorder runs it from such a folder.
for case in damaged-data missing-music; do
  mkdir -p "$work/native/$case"
  cp -L "$serve/$case/data.dat" "$work/native/$case/"
  [ -e "$serve/$case/tolvin.xm" ] && cp -L "$serve/$case/tolvin.xm" "$work/native/$case/"
  set +e
  (cd "$work/native/$case" && "$build/tolvin-capture" >"$work/native/$case.txt")
  echo $? >"$work/native/$case.code"
  set -e
done

web_serve "$serve" "$work/server.log"

node tests/web/browser_test.js \
  --base "http://127.0.0.1:$web_port" --work "$work" --shots "$root/build-web/test-shots"
