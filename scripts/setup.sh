#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what building, running and testing Tolvin needs on Debian 12, when it is missing.
# `scripts/setup.sh web` adds what the web page and its browser test need; `scripts/setup.sh
# portable` adds what tests/portable needs: the cross compilers, qemu-user, the i386 and arm64
# libraries of the recorder (through multiarch), and the web page's emscripten and node.
set -euo pipefail

packages=(
  # the compilers, the build and the libraries of the programs
  build-essential cmake pkg-config file
  libsdl2-dev libpulse-dev libxmp-dev libpng-dev libfreetype-dev libxxhash-dev libncurses-dev
  libgtest-dev libbenchmark-dev
  # the lettering of data.dat
  fonts-dejavu-core fonts-league-spartan
  # the end-to-end tests: an X server, keys, a helper built against Xlib, a terminal, sound
  # levels, process look-ups, and the frame-pacing report of tests/e2e/measure.sh
  xvfb xdotool libx11-dev tmux sox procps python3
  # picture against sound (tests/e2e/sync.sh): a PulseAudio server of its own with a null sink,
  # a recorder of its monitor built on libpulse, a screen grabber on the X server's shared memory
  pulseaudio pulseaudio-utils libpulse-dev libxext-dev
  # pictures: the window's screenshots, the readers' cross-check, the scene strip
  imagemagick
  # turning a recording into a video
  ffmpeg
  # the readers' fuzz targets: clang with libFuzzer and the sanitizers' runtimes
  clang libclang-rt-14-dev
  # the Debian package's test: its manual pages formatted, its menu entry checked
  man-db desktop-file-utils
  # the Debian package: built with debhelper, checked with lintian, its metainfo validated
  debhelper dpkg-dev lintian appstream
  # the libraries' API reference (scripts/docs.sh)
  doxygen
  # Debian's CI of the packages in a clean root of their own (tests/package/autopkgtest.sh),
  # and two builds of everything compared (scripts/reproducible.sh)
  autopkgtest mmdebstrap uidmap faketime diffoscope-minimal tzdata
)

want_web=false
want_portable=false
for wanted in "$@"; do
  case $wanted in
    web) want_web=true ;;
    portable) want_web=true want_portable=true ;;
    *) echo "setup: unknown part \"$wanted\" (web, portable)" >&2; exit 2 ;;
  esac
done

if $want_portable; then
  packages+=(
    # 32-bit x86 and 64-bit ARM: Debian's cross compilers, the recorder's libraries for those
    # architectures beside the native ones, and qemu-user to run the ARM one (and x86-64 on a
    # processor without FMA)
    g++-i686-linux-gnu g++-aarch64-linux-gnu qemu-user
    # big-endian s390x and riscv64: only the cross compilers, whose C libraries their static
    # recorders link; the other libraries are built from Debian's sources
    g++-s390x-linux-gnu g++-riscv64-linux-gnu
  )
  for arch in i386 arm64; do
    packages+=("libxmp-dev:$arch" "libpng-dev:$arch" "libxxhash-dev:$arch" "libstdc++6:$arch")
  done
fi

if $want_web; then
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

sudo=""
if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null 2>&1; then sudo="sudo"; fi

# The other architectures' packages come through multiarch (their lists are read by the
# update before the install below).
if $want_portable; then
  for arch in i386 arm64; do
    if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
      echo "Adding the $arch architecture to dpkg"
      $sudo dpkg --add-architecture "$arch"
    fi
  done
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ] && [ -z "$sudo" ]; then
    echo "setup: these packages are missing and sudo is not installed; run scripts/setup.sh as root" >&2
    exit 1
  fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# autopkgtest's unshare runner maps the test root's users onto subordinate ids of the user who
# runs it; a user made by adduser has a range, root on a fresh machine has none.
if [ "$(id -u)" -eq 0 ] && ! grep -q '^root:' /etc/subuid 2>/dev/null; then
  usermod --add-subuids 100000-165535 --add-subgids 100000-165535 root
fi
