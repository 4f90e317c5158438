// SPDX-License-Identifier: MIT
// The 320 x 200 screen geometry that a mode 13h start gives, over a buffer of the caller's own,
// for drawing without opening a display.
#pragma once

#include <cstdint>

#include "gfxlib/video.h"

namespace kob {

inline void useMode13hGeometry(std::uint8_t* pixels) {
    tolvin::backBuffer = pixels;
    tolvin::screenWidth = 320;
    tolvin::screenHeight = 200;
    tolvin::bytesPerLine = 320;
    tolvin::screenSize = 64000;
    for (int y = 0; y < 200; ++y) tolvin::rowOffset[y] = y * 320;
    tolvin::clipLeft = 0;
    tolvin::clipTop = 0;
    tolvin::clipRight = 319;
    tolvin::clipBottom = 199;
    tolvin::centerX = 160;
    tolvin::centerY = 100;
}

}  // namespace kob
