#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures the web page in headless chromium: the folder's size, a first and a second visit at
# 9 Mbit/s with 60 ms of latency (bytes, time to the set-up panel, time to the first picture),
# frames per second, the longest gap between frames and the processor time of the page.
#
#   tests/web/measure.sh [SITE] [SECONDS] [SKIP]   defaults: build-web/site, 30, 45 (the rotating picture and the tunnels, as tests/e2e/measure.sh)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
source tests/web/common.sh
[ -d "${1:-build-web/site}" ] || web_fail "${1:-build-web/site} is not there: run scripts/build-web.sh first"
site=$(cd "${1:-build-web/site}" && pwd)
web_prerequisites
web_node_modules

log=$(mktemp)
web_server=""
trap '[ -n "$web_server" ] && kill "$web_server" 2>/dev/null; rm -f "$log"' EXIT

echo "folder $(du -sb "$site" | cut -f1) bytes:"
for file in "$site"/*; do
  printf '  %-36s %9d bytes\n' "$(basename "$file")" "$(stat -c %s "$file")"
done
web_serve "$site" "$log"
node tests/web/measure.js --base "http://127.0.0.1:$web_port" --seconds "${2:-30}" --skip "${3:-45}"
