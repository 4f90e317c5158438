// SPDX-License-Identifier: MIT
// Presses that a frame would miss: a tap whose break code comes before anyone looks.
#include <gtest/gtest.h>

#include "gfxlib/keyboard.h"

using namespace tolvin;

namespace {

TEST(KeyPresses, ATapShorterThanAFrameIsSeenOnceAndLastScanCodeStaysAsItWas) {
    keyPressed(scanSpace);                        // whatever earlier tests left
    keyboardInterrupt(scanSpace);
    keyboardInterrupt(scanSpace + 128);
    EXPECT_EQ(lastScanCode.load(), scanSpace + 128);   // the release replaced the press
    EXPECT_EQ(keyDown[scanSpace].load(), 0);
    EXPECT_TRUE(keyPressed(scanSpace));          // but the press is kept for the asking
    EXPECT_FALSE(keyPressed(scanSpace));         // and taken by it
    EXPECT_FALSE(keyPressed(scanEnter));         // other keys are their own
    EXPECT_FALSE(keyPressed(200));               // no key has a make code of 128 or more
    // An extended key: its 0xE0 prefix takes no press, its make code does.
    keyPressed(scanUp);
    keyboardInterrupt(0xE0);
    keyboardInterrupt(scanUp);
    EXPECT_TRUE(keyPressed(scanUp));
}

}  // namespace
