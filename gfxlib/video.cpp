#include "gfxlib/video.h"

#include <algorithm>
#include <memory>
#include <new>

#include "gfxlib/console.h"
#include "gfxlib/errors.h"
#include "gfxlib/host.h"
#include "gfxlib/vesa.h"
#include "gfxlib/video_steps.h"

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
const float libraryVersion = 0.51f;

namespace {
// The adapter's memory; mode 13h shows its first 64000 bytes. Taken from the heap when first
// needed, so that a machine short of memory fails the mode set instead of the program.
constexpr std::uint32_t adapterMemoryBytes = 4u << 20;
std::unique_ptr<std::uint8_t[]> adapterMemory;
bool backBufferOnHeap = false;
}  // namespace

std::uint8_t* videoMemory() {
    if (!adapterMemory) adapterMemory.reset(new (std::nothrow) std::uint8_t[adapterMemoryBytes]());
    return adapterMemory.get();
}

std::uint32_t videoMemorySize() {
    return adapterMemoryBytes;
}

bool allocateBackBuffer() {
    backBuffer = new (std::nothrow) std::uint8_t[static_cast<std::size_t>(screenSize)];
    backBufferOnHeap = backBuffer != nullptr;
    return backBufferOnHeap;
}

void releaseBackBuffer() {
    if (backBufferOnHeap) delete[] backBuffer;
    backBuffer = nullptr;
    backBufferOnHeap = false;
}

void printLibraryBanner() {
    consolePrintf(" \376 Init plexo library v%3.2f by rUnDeL / mAnDRiL\n\n", libraryVersion);
    consolePrint("Press any key.....\n");
    consoleWaitKey();
}

ErrorCode videoInit(std::int32_t mode, std::uint8_t verbose) {
    if (mode != mode13h) return vesaVideoInit(mode, verbose);
    if (verbose) printLibraryBanner();

    screenWidth = 320;
    screenHeight = 200;
    bytesPerLine = 320;
    showFrame = showFrameMode13h;
    screenSize = bytesPerLine * screenHeight;

    if (!videoMemory() || !allocateBackBuffer()) return errNoMemory;

    screenBase = videoMemory();
    // The mode switch: the window opens and video memory is cleared, as the BIOS does.
    if (!host::displayOpen(screenWidth, screenHeight)) {
        releaseBackBuffer();
        return errNoDisplay;
    }
    std::fill_n(screenBase, screenSize, std::uint8_t{0});

    publishScreenGeometry(mode);
    return 0;
}

void publishScreenGeometry(std::int32_t mode) {
    clipLeft = 0;
    clipTop = 0;
    clipRight = screenWidth - 1;
    clipBottom = screenHeight - 1;
    for (int y = 0; y < screenHeight; ++y) rowOffset[y] = y * bytesPerLine;
    currentMode = mode;
    centerX = screenWidth >> 1;
    centerY = screenHeight >> 1;
}

void videoClose() {
    if (currentMode != mode13h && currentMode != modeText) {
        vesaVideoClose();
        return;
    }
    releaseBackBuffer();
    host::displayClose();
    currentMode = modeText;
}

void waitRetrace() {
    host::waitRetrace();
}

void showFrameMode13h() {
    host::waitRetrace();
    std::copy_n(backBuffer, 64000, screenBase);
    host::frameShown();
}

void setBiosMode(std::uint8_t mode) {
    // The BIOS mode service: 3 brings the text console back, 0x13 opens the 320 x 200 window.
    if (mode == mode13h) {
        if (host::displayOpen(320, 200)) currentMode = mode13h;
    } else if (mode == modeText) {
        host::displayClose();
        currentMode = modeText;
    }
}

ScanoutView visibleScreen() {
    if (currentMode == modeText) return {};
    if (currentMode == mode13h) return {screenBase, 320, 200, 320};
    return vesaVisibleScreen();
}
