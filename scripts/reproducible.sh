#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds everything that is handed out twice, from two copies of the tree that differ in every
# way a builder's machine may (the folder and the depth of its path, the clock, the time zone,
# the locale, the umask, the number of jobs), and fails unless both give the same bytes: the
# Debian packages (tolvin, tolvin-dev and their debugging symbols), data.dat and tolvin.xm
# inside them, and the web page's folder. A difference is shown by diffoscope, file by file.
#
#   scripts/reproducible.sh            both builds, then the comparison (about five minutes)
#
# The results stay in build-reproducible/first and build-reproducible/second.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
root=$(pwd)
scripts/setup.sh web >/dev/null || { echo "reproducible: scripts/setup.sh web failed"; exit 1; }
for tool in diffoscope faketime; do
  command -v "$tool" >/dev/null 2>&1 || { echo "reproducible: $tool is missing (scripts/setup.sh installs it)"; exit 1; }
done

out=$root/build-reproducible
rm -rf "$out"
# The second tree lies deeper, under another name: a path that leaks into a file shows.
first=$out/first/tolvin
second=$out/second/a/much/longer/folder/for/the/same/source
mkdir -p "$first" "$second"
for tree in "$first" "$second"; do
  git ls-files -z | tar --null -T - -cf - | tar -C "$tree" -xf -
done

# The packages, as scripts/package.sh makes them, then the web page. Only the package build
# runs on the shifted clock: the web build asks apt for libxmp's source, and apt rightly
# refuses package lists whose validity has run out.
build_all() {   # TREE JOBS CLOCK...
  local tree=$1 jobs=$2
  shift 2
  (cd "$tree" && "$@" dpkg-buildpackage -b -us -uc -j"$jobs") >"$tree/../package.log" 2>&1 || return 1
  (cd "$tree" && scripts/build-web.sh) >"$tree/../web.log" 2>&1 || return 2
}

echo "== the first build: UTC, C.UTF-8, umask 022, $(nproc) jobs"
(umask 022 && TZ=UTC LC_ALL=C.UTF-8 LANG=C.UTF-8 build_all "$first" "$(nproc)" env) || {
  echo "reproducible: the first build failed (its logs are beside $first)"; exit 1; }
# A year and a few days on, fourteen hours east, another locale and umask, two jobs.
echo "== the second build: a year later by the clock, UTC+14, the POSIX locale, umask 002, 2 jobs"
(umask 002 && TZ=Pacific/Kiritimati LC_ALL=C LANG=C build_all "$second" 2 faketime -f +373d) || {
  echo "reproducible: the second build failed (its logs are beside $second)"; exit 1; }

status=0
# What each build hands out: the packages beside its tree, and the web page's folder.
handed_out() {   # TREE
  local tree=$1
  (cd "$tree/.." && find . -maxdepth 1 -name '*.deb' -printf '%P\n' | sort)
}

compare() {   # WHAT FIRST SECOND
  if cmp -s "$2" "$3" 2>/dev/null || diff -r -q "$2" "$3" >/dev/null 2>&1; then
    printf '%-52s same\n' "$1"
  else
    printf '%-52s DIFFERS\n' "$1"
    diffoscope --no-progress --text - "$2" "$3" 2>&1 | head -n 60
    status=1
  fi
}

echo "== the comparison"
debs=$(handed_out "$first")
[ -n "$debs" ] || { echo "reproducible: the first build left no package"; exit 1; }
[ "$debs" = "$(handed_out "$second")" ] || { echo "reproducible: the builds left other packages:"; diff <(echo "$debs") <(handed_out "$second"); status=1; }
for deb in $debs; do
  compare "$deb" "$first/../$deb" "$second/../$deb"
done
compare "the web page (build-web/site)" "$first/build-web/site" "$second/build-web/site"

if [ "$status" -ne 0 ]; then
  echo "reproducible: FAILED: the two builds differ"
else
  echo "reproducible: both builds gave the same bytes"
fi
exit "$status"
