// SPDX-License-Identifier: MIT
/// @file
/// Lets tests and example programs choose the simulated adapter and watch its BIOS. The demo
/// never calls this; a library user gets the default card (VBE 2.0, all of videoMemory(),
/// linear frame buffer).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>
#include "gfxlib/global_names.h"

namespace tolvin {

/// The simulated card: what its BIOS offers.
struct VbeTestCard {
    bool vbePresent = true;              ///< false: a plain VGA BIOS, every 4Fh call is ignored
    bool linearFrameBuffer = true;       ///< false: no mode offers a linear frame buffer
    std::uint32_t memoryBytes = 0;       ///< installed video memory; 0 = all of videoMemory()
    std::uint16_t missingFunctions = 0;  ///< bit n set: function 4F0nh does not exist
    bool mappingRefused = false;         ///< the DPMI host refuses to map physical memory
};

/// Installs a card: the BIOS state goes back to text mode and the call log is emptied. Memory
/// is rounded down to whole 64 KB and kept between 256 KB and videoMemorySize().
void vbeTestUseCard(const VbeTestCard& card);
/// The card in use.
VbeTestCard vbeTestCard();

/// One VBE call as it came in (AX, BX, CX, DX) and the AX it returned.
struct VbeTestCall {
    std::uint16_t ax = 0;       ///< AX as called: 4F00h..4F0Ah
    std::uint16_t bx = 0;       ///< BX as called
    std::uint16_t cx = 0;       ///< CX as called
    std::uint16_t dx = 0;       ///< DX as called
    std::uint16_t result = 0;   ///< AX on return: 004Fh for success
};
/// The log keeps the latest calls, never fewer than vbeCallLogKept, so a program that shows frames
/// for hours does not grow it without end.
constexpr std::size_t vbeCallLogKept = 2048;
/// The VBE calls since the card was installed or the log cleared, oldest first.
const std::vector<VbeTestCall>& vbeTestCalls();
/// Empties the call log.
void vbeTestClearCalls();
int vbeTestCallCount(std::uint16_t function);   ///< calls of function 4F00h..4F0Ah

/// The adapter's registers as the BIOS left them.
struct VbeTestState {
    std::uint16_t mode = 0;           ///< VBE mode without flags, 0 when none is set
    bool linear = false;              ///< set with bit 14
    std::uint16_t windowPosition = 0; ///< window A, in granularity units
    std::uint16_t displayLine = 0;    ///< display start: first line shown
    std::uint16_t displayPixel = 0;   ///< display start: first pixel of that line
};
/// The adapter's registers now.
VbeTestState vbeTestState();

}  // namespace tolvin
