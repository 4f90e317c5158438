// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "hosts/keys/key_feed.h"
#include "gfxlib/keyboard.h"

using namespace tolvin;

namespace {

// Key state lives in globals that outlast a test, so SetUp zeroes lastScanCode and every keyDown
// entry; the feed is a member, so each test gets a new one, which passes nothing until switched
// on.
class KeyFeedTest : public ::testing::Test {
protected:
    void SetUp() override {
        lastScanCode = 0;
        for (auto& key : keyDown) key = 0;
    }
    void send(std::initializer_list<std::uint8_t> bytes) {
        keyFeedBytes(&feed, bytes.begin(), static_cast<int>(bytes.size()));
    }
    KeyFeed feed;
};

TEST_F(KeyFeedTest, BytesPassOnlyWhileSwitchedOn) {
    send({0x1E});
    EXPECT_EQ(lastScanCode.load(), 0) << "no handler installed";
    keyFeedSwitch(&feed, true);
    send({0x1E});
    EXPECT_EQ(keyDown[0x1E].load(), 1);
    send({0xE0, 0x48});   // Up: the prefix first, then the make code
    EXPECT_EQ(lastScanCode.load(), 0x48);
    EXPECT_EQ(keyDown[0x48].load(), 1);
    keyFeedSwitch(&feed, false);
    // 0x9E is the release of 0x1E, the make code with 0x80 added; the feed is off again, so the
    // key stays marked down.
    send({0x9E});
    EXPECT_EQ(keyDown[0x1E].load(), 1) << "the release came after removeKeyboard";
}

TEST_F(KeyFeedTest, ClosingHoldsEscAgainstLaterBytes) {
    keyFeedSwitch(&feed, true);
    send({0x1E});
    keyFeedClose(&feed);
    EXPECT_EQ(lastScanCode.load(), scanEsc);
    send({0x9E});
    // 0x81 would release Esc (0x01 + 0x80), yet after the close keyDown[scanEsc] must stay 1.
    send({0x81});
    EXPECT_EQ(lastScanCode.load(), scanEsc);
    EXPECT_EQ(keyDown[scanEsc].load(), 1);
}

TEST_F(KeyFeedTest, CloseBeforeTheHandlerIsDeliveredOnceItIsOn) {
    // With the feed still off, the close is remembered, not shown in lastScanCode.
    keyFeedClose(&feed);
    EXPECT_EQ(lastScanCode.load(), 0);
    keyFeedSwitch(&feed, true);
    EXPECT_EQ(lastScanCode.load(), scanEsc);
    // A second installation does not press it again.
    lastScanCode = 0;
    keyFeedSwitch(&feed, false);
    keyFeedSwitch(&feed, true);
    EXPECT_EQ(lastScanCode.load(), 0);
}

}  // namespace
