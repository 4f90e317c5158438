// SPDX-License-Identifier: MIT
// The entry of one libFuzzer target: TOLVIN_FUZZ_CHECK names the reader check it runs.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/reader_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TOLVIN_FUZZ_CHECK(data, size);
    return 0;
}
