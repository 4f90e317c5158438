#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets up, builds and starts the demo from build/, where data.dat and tolvin.xm are made.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
cd build
exec ./tolvin
