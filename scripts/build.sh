#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Configures and builds the programs, the data files and the tests into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVIN_WERROR=ON "$@" >/dev/null
cmake --build build -j "$(nproc)"
