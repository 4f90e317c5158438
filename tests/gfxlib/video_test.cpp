// SPDX-License-Identifier: MIT
// The mode 13h path of the screen module, the one the demo runs in.
#include <gtest/gtest.h>

#include <algorithm>

#include "hosts/recorder/recorder.h"
#include "gfxlib/video.h"

using namespace tolvin;

namespace {

TEST(Mode13h, InitPublishesTheGeometryShowFrameCopiesAndCloseReturnsToText) {
    recorderReset();
    std::fill_n(videoMemory(), 64000, std::uint8_t{0x5A});
    ASSERT_EQ(videoInit(mode13h, 0), 0);
    EXPECT_EQ(currentMode, mode13h);
    EXPECT_EQ(screenWidth, 320);
    EXPECT_EQ(screenHeight, 200);
    EXPECT_EQ(bytesPerLine, 320);
    EXPECT_EQ(screenSize, 64000);
    EXPECT_EQ(clipLeft, 0);
    EXPECT_EQ(clipTop, 0);
    EXPECT_EQ(clipRight, 319);
    EXPECT_EQ(clipBottom, 199);
    EXPECT_EQ(centerX, 160);
    EXPECT_EQ(centerY, 100);
    EXPECT_EQ(rowOffset[1], 320);
    EXPECT_EQ(rowOffset[199], 63680);
    ASSERT_NE(backBuffer, nullptr);
    EXPECT_EQ(showFrame, &showFrameMode13h);

    // Nothing reaches the display until showFrame; then all 64000 bytes do.
    std::fill_n(backBuffer, screenSize, std::uint8_t{3});
    backBuffer[0] = 7;
    backBuffer[rowOffset[199] + 319] = 42;
    ScanoutView view = visibleScreen();
    ASSERT_NE(view.pixels, nullptr);
    EXPECT_EQ(view.pixels[0], 0);   // the mode switch cleared video memory
    EXPECT_EQ(view.pixels[63999], 0);
    showFrame();
    view = visibleScreen();
    EXPECT_EQ(view.width, 320);
    EXPECT_EQ(view.height, 200);
    EXPECT_EQ(view.pitch, 320);
    EXPECT_EQ(view.pixels[0], 7);
    EXPECT_EQ(view.pixels[32000], 3);
    EXPECT_EQ(view.pixels[63999], 42);

    videoClose();
    EXPECT_EQ(currentMode, modeText);
    EXPECT_EQ(backBuffer, nullptr);
    EXPECT_EQ(visibleScreen().pixels, nullptr);
    EXPECT_EQ(screenSize, 64000);   // the geometry keeps its values
    recorderReset();
}

}  // namespace
