// SPDX-License-Identifier: MIT
// Whether an XM module is whole: its headers say how long every pattern, instrument and sample
// is, and a file cut short ends before the last of them does. The player itself would play such
// a file, with the missing part silent or wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tolvin {

// Walks the module header, every pattern (header and packed data), every instrument header, its
// sample headers and its sample data. False with what reaches past the end of the file.
bool xmIsWhole(const std::uint8_t* data, std::size_t size, std::string* why);

}  // namespace tolvin
