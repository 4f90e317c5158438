// SPDX-License-Identifier: MIT
#include "gfxlib/video.h"

#include <algorithm>

#include "gfxlib/errors.h"
#include "gfxlib/host.h"
#include "gfxlib/vesa.h"
#include "gfxlib/video_steps.h"

namespace tolvin {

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

}  // namespace tolvin
