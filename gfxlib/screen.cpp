// SPDX-License-Identifier: MIT
#include "gfxlib/screen.h"

#include <algorithm>

#include "gfxlib/host.h"

namespace tolvin {

// Holds the shared screen state, which starts as text mode without a back buffer, and the mode 13h
// presenter, which waits for the retrace before copying and reports the frame to the host
// afterwards.
std::int32_t currentMode = modeText;
std::int32_t screenWidth = 0;
std::int32_t screenHeight = 0;
std::int32_t bytesPerLine = 0;
std::int32_t screenSize = 0;
std::uint8_t* backBuffer = nullptr;
std::uint8_t* screenBase = nullptr;
std::int32_t clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
std::int32_t centerX = 0, centerY = 0;
std::int32_t rowOffset[maxScreenLines];
void (*showFrame)() = showFrameMode13h;

void showFrameMode13h() {
    host::waitRetrace();
    std::copy_n(backBuffer, 64000, screenBase);
    host::frameShown();
}

}  // namespace tolvin
