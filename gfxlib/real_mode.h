// SPDX-License-Identifier: MIT
// The registers of a real-mode interrupt call, shared by the extender that issues the call
// (dpmi.h) and the video BIOS that answers it (vbe_bios.h).
#pragma once

#include <cstdint>

namespace tolvin {

// The registers of a real-mode interrupt call; the callee updates them in place.
struct RealModeRegisters {
    std::uint16_t ax = 0;
    std::uint16_t bx = 0;
    std::uint16_t cx = 0;
    std::uint16_t dx = 0;
    std::uint16_t si = 0;
    std::uint16_t di = 0;
    std::uint16_t es = 0;
};

}  // namespace tolvin
