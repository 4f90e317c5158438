#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Debian's CI for the packages: autopkgtest installs the built tolvin and tolvin-dev into a
# clean Debian 12 root and runs debian/tests/* there, as a user would (the recorder on the
# installed data with the known trace, the demo in a window ended by Esc, examples/first-scene
# built on tolvin-dev). The root is a tarball made by mmdebstrap, kept in build-autopkgtest/
# for a week; autopkgtest's unshare runner unpacks it in a user namespace, so nothing on this
# machine is installed or changed.
#
#   tests/package/autopkgtest.sh [PACKAGE-FOLDER]   default: build-package, made by scripts/package.sh
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1
debs=${1:-build-package}
out=build-autopkgtest
tarball=$out/bookworm.tar

for tool in autopkgtest mmdebstrap unshare; do
  command -v "$tool" >/dev/null 2>&1 || { echo "autopkgtest: $tool is missing (scripts/setup.sh installs it)"; exit 1; }
done
# The user namespace maps the root's users onto a range of this user's own.
if ! grep -q "^$(id -un):" /etc/subuid 2>/dev/null; then
  echo "autopkgtest: $(id -un) has no subordinate user ids in /etc/subuid (scripts/setup.sh gives root a range;"
  echo "autopkgtest: for another user: sudo usermod --add-subuids 100000-165535 --add-subgids 100000-165535 $(id -un))"
  exit 1
fi
if ! compgen -G "$debs/tolvin_*.deb" >/dev/null || ! compgen -G "$debs/tolvin-dev_*.deb" >/dev/null; then
  scripts/package.sh >/dev/null || { echo "autopkgtest: the packages did not build"; exit 1; }
  debs=build-package
fi

mkdir -p "$out"
if [ ! -f "$tarball" ] || [ ! -s "$tarball" ] || [ -n "$(find "$tarball" -maxdepth 0 -mtime +7)" ]; then
  echo "autopkgtest: a Debian 12 root for the tests (mmdebstrap)"
  # mmdebstrap tells a tarball from a folder by the name's ending: the new one ends in .tar too.
  rm -rf "$tarball" "$out/bookworm.new.tar"
  mmdebstrap --variant=apt bookworm "$out/bookworm.new.tar" >"$out/mmdebstrap.log" 2>&1 ||
    { tail -n 20 "$out/mmdebstrap.log"; echo "autopkgtest: mmdebstrap failed"; exit 1; }
  mv "$out/bookworm.new.tar" "$tarball"
fi

rm -rf "$out/results"
# -U: the root's package lists are brought up to date first, so the tests' dependencies come
# from the archive as it is today.
timeout 1200 autopkgtest -U "$debs"/tolvin_*.deb "$debs"/tolvin-dev_*.deb . -o "$out/results" \
  -- unshare -t "$tarball" >"$out/autopkgtest.log" 2>&1
status=$?
sed -n '/@@@@@@@@@@@@@@@@@@@@ summary/,$p' "$out/autopkgtest.log"
grep -E '^(recorder|demo|first-scene): ' "$out/autopkgtest.log"
# autopkgtest's code 0 is every test passed; 2 is some skipped, which counts as a failure here.
if [ "$status" -ne 0 ]; then
  echo "autopkgtest: FAILED (exit code $status; the whole log is $out/autopkgtest.log)"
  exit 1
fi
echo "autopkgtest: every test passed in a clean root"
