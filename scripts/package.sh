#!/usr/bin/env bash
# Builds the Debian package: sets up, builds the programs and the data for /usr in
# build-package/ and leaves build-package/tolvin_VERSION-1_ARCH.deb. Prints its path.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DTOLVIN_WERROR=ON -DTOLVIN_BUILD_TESTS=OFF >/dev/null
cmake --build build-package -j "$(nproc)" >/dev/null
rm -rf build-package/package
(cd build-package && cpack -G DEB >/dev/null)
deb=$(ls build-package/package/*.deb)
mv "$deb" build-package/
echo "build-package/$(basename "$deb")"
