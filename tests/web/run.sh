#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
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

# The folders the server offers: the page as built, and broken copies of it. A build made
# with a damaged data.dat (its first byte gone: no PCX any more) and one without tolvin.xm run
# the program, which reports them as on the desktop; a data.dat damaged on its way (200 bytes
# flipped in the stored file), one of the listed size whose gzip is whole but whose content is
# another (its last 64 KiB zeroed: only the listed hash can tell) and a folder without its
# tolvin.wasm stop the page before anything runs.
serve=$work/serve
mkdir -p "$serve"
ln -s "$site" "$serve/page"
listed() {  # the stored name of a listed file
  python3 -c 'import json,re,sys; html=open(sys.argv[1]).read(); print(json.loads(re.search(r"id=\"files\">(.*?)</script>", html, re.S).group(1))["files"][sys.argv[2]]["path"])' "$site/index.html" "$1"
}
linked_copy() {
  mkdir -p "$serve/$1"
  local file
  for file in "$site"/*; do ln -s "$file" "$serve/$1/$(basename "$file")"; done
}
mkdir -p "$work/native/damaged-data" "$work/native/missing-music"
zcat "$site/$(listed data.dat)" >"$work/native/damaged-data/data.dat"
printf '\0' | dd of="$work/native/damaged-data/data.dat" bs=1 seek=0 conv=notrunc status=none
python3 tests/web/swap_file.py "$site" "$serve/damaged-data" data.dat "$work/native/damaged-data/data.dat"
zcat "$site/$(listed tolvin.xm)" >"$work/native/damaged-data/tolvin.xm"
zcat "$site/$(listed data.dat)" >"$work/native/missing-music/data.dat"
linked_copy missing-music
rm "$serve/missing-music/$(listed tolvin.xm)"
linked_copy damaged-on-the-way
rm "$serve/damaged-on-the-way/$(listed data.dat)"
cp "$site/$(listed data.dat)" "$serve/damaged-on-the-way/"
python3 -c 'import sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
for i in range(200): data[len(data) // 2 + i] ^= 0xFF
open(path, "wb").write(data)' "$serve/damaged-on-the-way/$(listed data.dat)"
head -c -65536 "$work/native/missing-music/data.dat" >"$work/other-content.dat"
head -c 65536 /dev/zero >>"$work/other-content.dat"
python3 tests/web/swap_file.py --unlisted "$site" "$serve/other-content" data.dat "$work/other-content.dat"
linked_copy missing-program
rm "$serve/missing-program/$(listed tolvin.wasm)"

# What the program prints for each broken copy, as the recorder runs it from such a folder.
for case in damaged-data missing-music; do
  set +e
  (cd "$work/native/$case" && "$build/tolvin-capture" >"$work/native/$case.txt")
  echo $? >"$work/native/$case.code"
  set -e
done

web_serve "$serve" "$work/server.log"

status=0
# The page's own SHA-256, which the browser uses outside a secure context, against Node's and
# the listed hashes.
timeout 60 node tests/web/sha256_check.js "$site" || status=1
# A first visit fetches every file of the folder once, as stored: at most 1.6 MB from a server
# that compresses nothing.
first_visit=$(find "$site" -type f -printf '%s\n' | awk '{ total += $1 } END { print total }')
if [ "$first_visit" -le 1600000 ]; then
  echo "ok    a first visit fetches $first_visit bytes, at most 1.6 MB"
else
  echo "FAIL  a first visit fetches $first_visit bytes, more than 1.6 MB"
  status=1
fi
node tests/web/browser_test.js \
  --base "http://127.0.0.1:$web_port" --work "$work" --shots "$root/build-web/test-shots" || status=1
# The audit: Lighthouse on both presets and axe-core, against the folder as built.
node tests/web/audit.js --base "http://127.0.0.1:$web_port/page" --report "$root/build-web/audit.json" || status=1
exit "$status"
