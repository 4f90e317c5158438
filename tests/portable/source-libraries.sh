#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The recorder's libraries built from Debian's own sources for a processor whose libraries this
# machine cannot install, into PREFIX, as static libraries: zlib and libpng from their source
# packages, fetched through the web build's package list (build-web/apt); libxmp from its
# source package too (for WebAssembly, the web page's build of it, build-web/libxmp; for a GNU
# triplet, the same source tree, build-web/libxmp-source, built again with the cross compiler);
# and xxHash's header from libxxhash-dev, used inline. Kept between runs; rebuilt when a Debian
# version changes.
#
#   tests/portable/source-libraries.sh TARGET PREFIX
#
# TARGET is wasm (emscripten) or the triplet of one of Debian's cross compilers
# (s390x-linux-gnu, riscv64-linux-gnu, ...).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
target=${1:?usage: source-libraries.sh TARGET PREFIX}
prefix=$(realpath -m "${2:?usage: source-libraries.sh TARGET PREFIX}")
web=$root/build-web
apt_dir=$web/apt

fail() {
  echo "source-libraries ($target): $*" >&2
  exit 1
}

if [ "$target" = wasm ]; then
  cc=emcc ar=emar
  [ -f "$web/libxmp/lib/libxmp.a" ] || fail "build-web/libxmp is missing: scripts/build-web.sh builds it"
else
  cc=$target-gcc ar=$target-ar
  command -v "$cc" >/dev/null 2>&1 || fail "$cc is missing (Debian's cross compiler for $target)"
  compgen -G "$web/libxmp-source/libxmp-*" >/dev/null || fail "build-web/libxmp-source is missing: scripts/build-web.sh fetches it"
fi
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
xmp_version=$(dpkg-query -W -f='${source:Version}' "libxmp-dev:$native")
versions="$target $xmp_version $zlib_version $png_version $xxhash_version"
if [ "$(cat "$prefix/versions" 2>/dev/null)" = "$versions" ]; then
  exit 0
fi

rm -rf "$prefix"
mkdir -p "$prefix/include" "$prefix/lib/pkgconfig" "$prefix/source"
if [ "$target" = wasm ]; then
  cp -r "$web/libxmp/include/." "$prefix/include/"
  cp "$web/libxmp/lib/libxmp.a" "$prefix/lib/"
  sed "s|^prefix=.*|prefix=$prefix|" "$web/libxmp/lib/pkgconfig/libxmp.pc" >"$prefix/lib/pkgconfig/libxmp.pc"
else
  # The web build configured its copy in place: this one is a clean copy of the same tree.
  xmp=$prefix/source/libxmp
  cp -r "$(compgen -G "$web/libxmp-source/libxmp-*" | head -n 1)" "$xmp"
  (
    cd "$xmp"
    [ ! -f Makefile ] || make distclean >/dev/null 2>&1 || true
    ./configure --host="$target" --prefix="$prefix" --disable-shared --enable-static \
      --disable-depackers --disable-prowizard CFLAGS="-O2" >"$prefix/source/libxmp-configure.log" 2>&1 ||
      { tail -n 30 "$prefix/source/libxmp-configure.log" >&2; exit 1; }
    make -j"$(nproc)" >"$prefix/source/libxmp-make.log" 2>&1 && make install >>"$prefix/source/libxmp-make.log" 2>&1 ||
      { tail -n 30 "$prefix/source/libxmp-make.log" >&2; exit 1; }
  ) || fail "libxmp did not build"
fi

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
    "$cc" -O2 $flags -c "$dir/$file" -I"$dir" -I"$prefix/include" -o "$prefix/objects/$name/${file%.c}.o" &
    pids+=($!)
    objects+=("$prefix/objects/$name/${file%.c}.o")
  done
  for pid in "${pids[@]}"; do wait "$pid" || fail "$name did not compile"; done
  "$ar" rcs "$prefix/lib/$name.a" "${objects[@]}"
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
