// SPDX-License-Identifier: MIT
#include "gfxlib/video_steps.h"

#include <cstddef>
#include <new>

#include "gfxlib/console.h"
#include "gfxlib/screen.h"
#include "gfxlib/version.h"

namespace tolvin {

// Holds the steps that videoInit's two paths share. Both set screenSize before allocateBackBuffer,
// and the screen's width, height and pitch before publishScreenGeometry, which derives the clip
// rectangle, row offsets and centre from them.
const float libraryVersion = 0.51f;

namespace {
bool backBufferOnHeap = false;
}  // namespace

bool allocateBackBuffer() {
    backBuffer = new (std::nothrow) std::uint8_t[static_cast<std::size_t>(screenSize)];
    backBufferOnHeap = backBuffer != nullptr;
    return backBufferOnHeap;
}

void releaseBackBuffer() {
    if (backBufferOnHeap) delete[] backBuffer;
    // Pointer and flag are cleared together, so a second release deletes nothing.
    backBuffer = nullptr;
    backBufferOnHeap = false;
}

void printLibraryBanner() {
    consolePrintf(" \376 Init plexo library v%3.2f by rUnDeL / mAnDRiL\n\n", libraryVersion);
    consolePrint("Press any key.....\n");
    consoleWaitKey();
}

void publishScreenGeometry(std::int32_t mode) {
    clipLeft = 0;
    clipTop = 0;
    clipRight = screenWidth - 1;
    clipBottom = screenHeight - 1;
    // With 320 bytes per line, row 2 starts at offset 640.
    for (int y = 0; y < screenHeight; ++y) rowOffset[y] = y * bytesPerLine;
    currentMode = mode;
    centerX = screenWidth >> 1;
    centerY = screenHeight >> 1;
}

}  // namespace tolvin
