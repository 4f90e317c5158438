# SPDX-License-Identifier: MIT
# What the web page's test and its measurement share (sourced): the checks that the browser
# and node are there, playwright-core installed from the lock file, and a static server.
# Expects $root (the source tree) and $site (the folder of scripts/build-web.sh).

web_fail() {
  echo "web test: $*" >&2
  exit 1
}

# No silent skip: a machine without the browser or node cannot pass.
web_prerequisites() {
  command -v node >/dev/null 2>&1 || web_fail "node is not installed (scripts/setup.sh web installs it)"
  command -v npm >/dev/null 2>&1 || web_fail "npm is not installed (scripts/setup.sh web installs it)"
  [ -x /usr/bin/chromium ] || web_fail "Debian's chromium is not installed (scripts/setup.sh web installs it)"
  command -v python3 >/dev/null 2>&1 || web_fail "python3 is not installed"
  local file
  for file in index.html 'page-*.js' 'audio_output-*.js' 'tolvin-*.js.gz' 'tolvin-*.wasm.gz' 'data-*.dat.gz' 'tolvin-*.xm.gz'; do
    compgen -G "$site/$file" >/dev/null || web_fail "$site/$file is missing: run scripts/build-web.sh first"
  done
}

# playwright-core, Lighthouse and axe-core as tests/web/package-lock.json pins them, in the build tree; sets NODE_PATH.
web_node_modules() {
  local modules=$root/build-web/node
  if ! cmp -s "$root/tests/web/package-lock.json" "$modules/package-lock.json" ||
     [ ! -d "$modules/node_modules/playwright-core" ]; then
    mkdir -p "$modules"
    cp "$root/tests/web/package.json" "$root/tests/web/package-lock.json" "$modules/"
    (cd "$modules" && npm ci --no-audit --no-fund --loglevel=error) || web_fail "npm could not install the test's packages"
  fi
  export NODE_PATH=$modules/node_modules
}

# python3's static file server on a free port of 127.0.0.1, serving $1; sets $web_server (its
# process) and $web_port. Its log goes to $2.
web_serve() {
  python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$1" >"$2" 2>&1 &
  web_server=$!
  web_port=""
  local attempt
  for attempt in $(seq 100); do
    web_port=$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$2" | head -n 1)
    [ -n "$web_port" ] && return 0
    sleep 0.1
  done
  web_fail "the static file server did not start: $(cat "$2")"
}
