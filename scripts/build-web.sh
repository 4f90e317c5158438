#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the web page into build-web/site: index.html, its scripts, and tolvin.js,
# tolvin.wasm, data.dat and tolvin.xm stored compressed, each under a name that carries its
# content's hash; a folder that any static file server serves (python3 -m http.server in it,
# for one). Installs what it needs first: emscripten, esbuild and zopfli from Debian, and
# libxmp built for the web from its own Debian source package.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out=$root/build-web
site=$out/site
jobs=8

scripts/setup.sh web
# data.dat and tolvin.xm come from the ordinary build.
scripts/build.sh

# Debian's emscripten runs its optimiser with Debian's acorn, which lives in this folder.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# --- libxmp, from the source package of the libxmp that the desktop programs link ---

apt_dir=$out/apt
# apt's own configuration for this build: deb-src entries made from the machine's binary
# entries, its own package lists, nothing changed on the system.
write_source_list() {
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/parts"
  local list=$apt_dir/sources.list
  : >"$list.new"
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    awk -f scripts/web/deb-src-from-sources.awk "$file" >>"$list.new"
  done
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$file" >>"$list.new"
  done
  sort -u "$list.new" >"$list"
  rm -f "$list.new"
  if [ ! -s "$list" ]; then
    echo "build-web: no Debian package source found in /etc/apt to take libxmp's source from" >&2
    exit 1
  fi
}

apt_in_build() {
  local sandbox=()
  # apt hands downloads to its _apt user, who may not write into the build folder.
  [ "$(id -u)" -eq 0 ] && sandbox=(-o APT::Sandbox::User=root)
  apt-get -q -o Dir::Etc::SourceList="$apt_dir/sources.list" -o Dir::Etc::SourceParts="$apt_dir/parts" \
    -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" "${sandbox[@]}" "$@"
}

# The native architecture's package: with multiarch, libxmp-dev can be there for several.
xmp_version=$(dpkg-query -W -f='${source:Version}' "libxmp-dev:$(dpkg --print-architecture)")
xmp_src=$out/libxmp-source
xmp_prefix=$out/libxmp
if [ ! -f "$xmp_prefix/lib/libxmp.a" ] || [ "$(cat "$xmp_prefix/version" 2>/dev/null)" != "$xmp_version" ]; then
  echo "== libxmp $xmp_version for the web, from its Debian source package"
  [ -s "$apt_dir/sources.list" ] || write_source_list
  rm -rf "$xmp_src" "$xmp_prefix"
  mkdir -p "$xmp_src"
  apt_in_build update >"$out/apt-update.log" 2>&1 || { cat "$out/apt-update.log" >&2; exit 1; }
  (cd "$xmp_src" && apt_in_build source "libxmp=$xmp_version" >"$out/apt-source.log" 2>&1) ||
    { cat "$out/apt-source.log" >&2; exit 1; }
  tree=$(find "$xmp_src" -mindepth 1 -maxdepth 1 -type d -name 'libxmp-*' | head -n 1)
  (
    cd "$tree"
    # A cross build: configure must not try to run what it compiles.
    emconfigure ./configure --host=wasm32-unknown-emscripten --prefix="$xmp_prefix" \
      --disable-shared --enable-static --disable-depackers --disable-prowizard CFLAGS="-O2" \
      >"$out/libxmp-configure.log" 2>&1 || { tail -n 30 "$out/libxmp-configure.log" >&2; exit 1; }
    emmake make -j"$jobs" >"$out/libxmp-make.log" 2>&1 || { tail -n 30 "$out/libxmp-make.log" >&2; exit 1; }
    emmake make install >>"$out/libxmp-make.log" 2>&1 || { tail -n 30 "$out/libxmp-make.log" >&2; exit 1; }
  )
  echo "$xmp_version" >"$xmp_prefix/version"
fi

# --- the program ---

echo "== the program for the web"
export PKG_CONFIG_LIBDIR=$xmp_prefix/lib/pkgconfig
# The toolchain looks for libraries only under the roots it is given.
emcmake cmake -S . -B "$out/cmake" -DCMAKE_BUILD_TYPE=Release -DTOLVIN_WERROR=ON \
  -DCMAKE_FIND_ROOT_PATH="$xmp_prefix" >/dev/null
cmake --build "$out/cmake" -j "$jobs"

# --- the folder ---

echo "== the folder"
pieces=$out/pieces
rm -rf "$site" "$pieces"
mkdir -p "$pieces"
# The page's modules in one script, and every script and the style sheet minified.
minify() { esbuild --minify --target=es2020 --log-level=warning "$@"; }
minify --bundle --format=iife hosts/web/page/page.js --outfile="$pieces/page.js"
minify --format=esm hosts/web/page/audio_output.js --outfile="$pieces/audio_output.js"
minify "$out/cmake/tolvin.js" --outfile="$pieces/tolvin.js"
minify hosts/web/page/page.css --outfile="$pieces/page.css"
cp "$out/cmake/tolvin.wasm" build/data.dat build/tolvin.xm "$pieces/"
echo "The web page is in ${site#"$root"/}:"
python3 scripts/web/assemble_site.py hosts/web/page/index.html "$pieces" "$site"
