// SPDX-License-Identifier: MIT
// The steps of videoInit that the mode 13h path and the VESA path share.
#pragma once

#include <cstdint>

namespace tolvin {

// Step 1: the banner, then a key press.
void printLibraryBanner();

// Step 4: screenSize bytes from the heap into backBuffer; false when there is no memory.
bool allocateBackBuffer();
// Releases the BackBuffer if it came from the heap (a flipping mode draws into video memory).
void releaseBackBuffer();

// Steps 8 to 11 once the display is switched: clip rectangle, rowOffset, currentMode, centre.
void publishScreenGeometry(std::int32_t mode);

}  // namespace tolvin
