#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package with Debian's own tools (debian/: dh over the CMake build) and
# leaves build-package/tolvin_VERSION-1_ARCH.deb, with its -dbgsym package, .buildinfo and
# .changes beside it. Prints the package's path last.
#
# dpkg-buildpackage builds in the source tree and writes its results into the folder above it,
# so it runs on a copy of the tree in build-package/source: the tree, its build/ folder and
# the folder above stay as they are.
#
# Settings, from the environment:
#   TOLVIN_MAINTAINER="Name <address>"  the package's Maintainer field (the default in
#                                       debian/control is an address that reaches nobody)
#   TOLVIN_DOCS_URL=https://...         where the tree's docs/ folder is published on the web,
#                                       for the screenshot of the AppStream metainfo
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

if [ -n "${TOLVIN_MAINTAINER:-}" ] &&
   ! printf '%s' "$TOLVIN_MAINTAINER" | grep -Eqx '[^<>@",]+ <[^<>@ ]+@[^<>@ ]+\.[^<>@ ]+>'; then
  echo "package: TOLVIN_MAINTAINER must read \"Name <address>\", not \"$TOLVIN_MAINTAINER\"" >&2
  exit 2
fi

out=build-package
rm -rf "$out"
mkdir -p "$out/source"
# The tree as git sees it, without its build folders.
tar --exclude=./.git --exclude=./build --exclude='./build-*' --exclude='*.swp' -cf - . |
  tar -C "$out/source" -xf -

jobs=$(nproc)
if ! (cd "$out/source" && dpkg-buildpackage -b -us -uc -j"$jobs") >"$out/build.log" 2>&1; then
  tail -n 40 "$out/build.log" >&2
  echo "package: dpkg-buildpackage failed; the whole log is $out/build.log" >&2
  exit 1
fi
rm -rf "$out/source"
version=$(dpkg-parsechangelog -l debian/changelog -S Version)
arch=$(dpkg-architecture -q DEB_HOST_ARCH)
echo "$out/tolvin_${version}_${arch}.deb"
