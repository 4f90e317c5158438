# SPDX-License-Identifier: MIT
# The PASS and FAIL lines of the test scripts that run outside CTest (end-to-end, library,
# package), and their counts, which each script sums up at its end. Sourced.
passed=0
failed=0
pass() { echo "PASS $1"; passed=$((passed + 1)); }
fail() { echo "FAIL $1: $2"; failed=$((failed + 1)); }
