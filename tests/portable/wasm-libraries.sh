#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The libraries of the recorder compiled to WebAssembly, into PREFIX: libxmp as the web page's
# build made it (build-web/libxmp, from libxmp's Debian source package), zlib and libpng from
# their own Debian source packages fetched through the web build's package list
# (build-web/apt), and xxHash's header from libxxhash-dev, used inline. Kept between runs;
# rebuilt when a Debian version changes.
#
#   tests/portable/wasm-libraries.sh PREFIX
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
prefix=$(realpath -m "$1")
web=$root/build-web
apt_dir=$web/apt

fail() {
  echo "wasm-libraries: $*" >&2
  exit 1
}

[ -f "$web/libxmp/lib/libxmp.a" ] || fail "build-web/libxmp is missing: scripts/build-web.sh builds it"
[ -s "$apt_dir/sources.list" ] || fail "build-web/apt has no package list: scripts/build-web.sh makes it"
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

apt_in_build() {
  local sandbox=()
  [ "$(id -u)" -eq 0 ] && sandbox=(-o APT::Sandbox::User=root)
  apt-get -q -o Dir::Etc::SourceList="$apt_dir/sources.list" -o Dir::Etc::SourceParts="$apt_dir/parts" \
    -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" "${sandbox[@]}" "$@"
}

# The native architecture's packages: multiarch may hold others beside them.
native=$(dpkg --print-architecture)
source_version() { dpkg-query -W -f='${source:Version}' "$1:$native"; }
zlib_version=$(source_version zlib1g-dev)
png_version=$(source_version libpng-dev)
xxhash_version=$(dpkg-query -W -f='${Version}' "libxxhash-dev:$native")
versions="$(cat "$web/libxmp/version") $zlib_version $png_version $xxhash_version"
if [ "$(cat "$prefix/versions" 2>/dev/null)" = "$versions" ]; then
  exit 0
fi

rm -rf "$prefix"
mkdir -p "$prefix/include" "$prefix/lib/pkgconfig" "$prefix/source"
cp -r "$web/libxmp/include/." "$prefix/include/"
cp "$web/libxmp/lib/libxmp.a" "$prefix/lib/"
sed "s|^prefix=.*|prefix=$prefix|" "$web/libxmp/lib/pkgconfig/libxmp.pc" >"$prefix/lib/pkgconfig/libxmp.pc"

# Their sources, as Debian ships them: the installed version first, else any other that the
# package lists offer and a mirror serves (the PNG writer needs only a working libpng: the
# comparison holds no PNG file).
fetch_source() {   # PACKAGE VERSION
  local log=$prefix/source/apt.log version
  if ! compgen -G "$apt_dir/lists/*Sources*" >/dev/null; then
    apt_in_build update >>"$log" 2>&1 || { tail -n 20 "$log" >&2; fail "cannot read the package lists"; }
  fi
  for version in "$2" $(apt-cache -o Dir::Etc::SourceList="$apt_dir/sources.list" \
    -o Dir::Etc::SourceParts="$apt_dir/parts" -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" \
    showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -u); do
    if (cd "$prefix/source" && apt_in_build source "$1=$version" >>"$log" 2>&1); then
      mv "$(find "$prefix/source" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -n 1)" "$prefix/source/$1"
      return 0
    fi
  done
  tail -n 20 "$log" >&2
  fail "cannot fetch the source of $1"
}
fetch_source zlib "$zlib_version"
fetch_source libpng1.6 "$png_version"

# Each is a handful of C files with no configuration to find: compiled as they stand.
compile_library() {   # NAME SOURCE-FOLDER FLAGS FILES...
  local name=$1 dir=$2 flags=$3
  shift 3
  local objects=() pids=() pid
  mkdir -p "$prefix/objects/$name"
  for file in "$@"; do
    # shellcheck disable=SC2086
    emcc -O2 $flags -c "$dir/$file" -I"$dir" -I"$prefix/include" -o "$prefix/objects/$name/${file%.c}.o" &
    pids+=($!)
    objects+=("$prefix/objects/$name/${file%.c}.o")
  done
  for pid in "${pids[@]}"; do wait "$pid" || fail "$name did not compile"; done
  emar rcs "$prefix/lib/$name.a" "${objects[@]}"
}
zlib=$prefix/source/zlib
compile_library libz "$zlib" "-DHAVE_UNISTD_H -DHAVE_STDARG_H" adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c gzread.c \
  gzwrite.c infback.c inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c
cp "$zlib/zlib.h" "$zlib/zconf.h" "$prefix/include/"
png=$prefix/source/libpng1.6
cp "$png/scripts/pnglibconf.h.prebuilt" "$png/pnglibconf.h"
compile_library libpng16 "$png" "" png.c pngerror.c pngget.c pngmem.c pngpread.c pngread.c pngrio.c \
  pngrtran.c pngrutil.c pngset.c pngtrans.c pngwio.c pngwrite.c pngwtran.c pngwutil.c
cp "$png/png.h" "$png/pngconf.h" "$png/pnglibconf.h" "$prefix/include/"

# xxHash needs no library when its functions are compiled inline.
cp /usr/include/xxhash.h "$prefix/include/"
cat >"$prefix/lib/pkgconfig/libxxhash.pc" <<EOF
prefix=$prefix
Name: libxxhash
Description: xxHash, compiled inline
Version: $xxhash_version
Cflags: -I\${prefix}/include -DXXH_INLINE_ALL
Libs:
EOF
rm -rf "$prefix/objects"
echo "$versions" >"$prefix/versions"
