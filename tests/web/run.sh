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
build=$(cd "${1:-build}" && pwd)
site=$(cd "${2:-build-web/site}" && pwd)

fail() {
  echo "web test: $*" >&2
  exit 1
}

# No silent skip: a machine without the browser or node cannot pass this test.
command -v node >/dev/null 2>&1 || fail "node is not installed (scripts/setup.sh web installs it)"
command -v npm >/dev/null 2>&1 || fail "npm is not installed (scripts/setup.sh web installs it)"
[ -x /usr/bin/chromium ] || fail "Debian's chromium is not installed (scripts/setup.sh web installs it)"
command -v python3 >/dev/null 2>&1 || fail "python3 is not installed"
for file in index.html page.js tolvin.js tolvin.wasm data.dat tolvin.xm; do
  [ -f "$site/$file" ] || fail "$site/$file is missing: run scripts/build-web.sh first"
done
[ -x "$build/tolvin-capture" ] || fail "$build/tolvin-capture is missing: run scripts/build.sh first"

# playwright-core, as the lock file pins it, in the build tree.
modules=$root/build-web/node
if ! cmp -s tests/web/package-lock.json "$modules/package-lock.json" || [ ! -d "$modules/node_modules/playwright-core" ]; then
  mkdir -p "$modules"
  cp tests/web/package.json tests/web/package-lock.json "$modules/"
  (cd "$modules" && npm ci --no-audit --no-fund --loglevel=error) || fail "npm could not install playwright-core"
fi

work=$(mktemp -d)
server=""
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The recorder's run of the same start: every frame with its tick, and its console text up to
# an Esc at tick 1500.
mkdir -p "$work/reference/frames"
(cd "$build" && ./tolvin-capture --esc-at 1500 --frames "$work/reference/frames" --every 1 \
  --trace "$work/reference/trace.txt" >"$work/reference/console.txt") || fail "the recorder's reference run failed"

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

python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$serve" >"$work/server.log" 2>&1 &
server=$!
port=""
for _ in $(seq 100); do
  port=$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$work/server.log" | head -n 1)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || fail "the static file server did not start: $(cat "$work/server.log")"

NODE_PATH=$modules/node_modules node tests/web/browser_test.js \
  --base "http://127.0.0.1:$port" --work "$work" --shots "$root/build-web/test-shots"
