#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the API reference of the libraries with Doxygen into BUILD/docs/html (open
# index.html): the public headers as `cmake --install` puts them (the Development component,
# installed into BUILD/docs/prefix for this) and the guide of docs/libraries/. Any warning,
# an undocumented public name among them, fails it.
# Usage: scripts/docs.sh [BUILD]   (default build, configured and built first if missing)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -f "$build/CMakeCache.txt" ] || scripts/build.sh
command -v doxygen >/dev/null || { echo "docs: doxygen is missing; scripts/setup.sh installs it" >&2; exit 1; }

out=$(cd "$build" && pwd)/docs
rm -rf "$out"
mkdir -p "$out"
cmake --install "$build" --prefix "$out/prefix" --component Development >/dev/null
export TOLVIN_DOCS_OUT=$out
export TOLVIN_DOCS_HEADERS=$out/prefix/include/tolvin
export TOLVIN_DOCS_GUIDE=$(pwd)/docs/libraries
export TOLVIN_VERSION=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
if ! doxygen docs/Doxyfile; then
  echo "docs: doxygen failed" >&2
  [ -s "$out/warnings.txt" ] && cat "$out/warnings.txt" >&2
  exit 1
fi
if [ -s "$out/warnings.txt" ]; then
  cat "$out/warnings.txt" >&2
  echo "docs: $(wc -l <"$out/warnings.txt") warnings" >&2
  exit 1
fi
echo "The API reference is in ${out#"$(pwd)"/}/html/index.html"
