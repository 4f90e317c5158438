#!/usr/bin/env bash
# Installs what building, running and testing Tolvin needs on Debian 12, when it is missing.
# `scripts/setup.sh web` adds what the web page and its browser test need.
set -euo pipefail

packages=(
  # the compilers, the build and the libraries of the programs
  build-essential cmake pkg-config file
  libsdl2-dev libxmp-dev libpng-dev libfreetype-dev libxxhash-dev
  libgtest-dev libbenchmark-dev
  # the lettering of data.dat
  fonts-dejavu-core fonts-league-spartan fonts-bebas-neue
  # the end-to-end tests: an X server, keys, a helper built against Xlib, a terminal, sound
  # levels, process look-ups, and the frame-pacing report of tests/e2e/measure.sh
  xvfb xdotool libx11-dev tmux sox procps python3
  # pictures: the window's screenshots, the readers' cross-check, the scene strip
  imagemagick
  # turning a recording into a video
  ffmpeg
  # the readers' fuzz targets: clang with libFuzzer and the sanitizers' runtimes
  clang libclang-rt-14-dev
  # the Debian package's test: its manual pages formatted, its menu entry checked
  man-db desktop-file-utils
)

if [ "${1:-}" = "web" ]; then
  packages+=(
    # the compiler to WebAssembly (its optimiser runs on node with Debian's acorn), and
    # dpkg-source to unpack libxmp's Debian source package for it
    emscripten node-acorn dpkg-dev
    # the page's scripts bundled and minified, its large files compressed
    esbuild zopfli
    # the browser of the page's test, driven headless
    chromium
  )
  # node and npm run the browser test; a machine that has them from elsewhere keeps its own.
  command -v node >/dev/null 2>&1 || packages+=(nodejs)
  command -v npm >/dev/null 2>&1 || packages+=(npm)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "setup: these packages are missing and sudo is not installed; run scripts/setup.sh as root" >&2
      exit 1
    fi
    sudo="sudo"
  fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
