// SPDX-License-Identifier: MIT
// The 320 x 200 screen geometry that a mode 13h start gives, over a buffer of the caller's own,
// for drawing without opening a display.
#pragma once

#include <cstdint>

#include "gfxlib/video.h"

namespace kob {

inline void useMode13hGeometry(std::uint8_t* pixels) {
    backBuffer = pixels;
    screenWidth = 320;
    screenHeight = 200;
    bytesPerLine = 320;
    screenSize = 64000;
    for (int y = 0; y < 200; ++y) rowOffset[y] = y * 320;
    clipLeft = 0;
    clipTop = 0;
    clipRight = 319;
    clipBottom = 199;
    centerX = 160;
    centerY = 100;
}

}  // namespace kob
