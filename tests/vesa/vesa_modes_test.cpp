// SPDX-License-Identifier: MIT
// videoInit, showFrame and videoClose in VESA modes: the banked, linear and page-flipping paths.
#include "vesa_fixture.h"

#include <numeric>

using namespace tolvin;

namespace {

using VesaModes = VesaTest;

TEST_F(VesaModes, CardWithoutVbeGives140AndLeavesTheDisplayAlone) {
    VbeTestCard card;
    card.vbePresent = false;
    useCard(card);
    // Marks video memory with a value that the checks at the end can recognise.
    std::memset(videoMemory(), 0x5A, 4096);

    EXPECT_EQ(videoInit(0x101, 0), 140);
    EXPECT_EQ(currentMode, modeText);
    EXPECT_EQ(backBuffer, nullptr);
    EXPECT_EQ(visibleScreen().pixels, nullptr);
    EXPECT_EQ(vbeTestState().mode, 0);
    EXPECT_EQ(videoMemory()[0], 0x5A);   // a mode switch would have cleared video memory
    EXPECT_EQ(videoMemory()[4095], 0x5A);
}

// Goes through the ways videoInit can fail and expects the same state after each: text mode, no
// back buffer, and the card's mode untouched. For the size case, mode 0x105 needs 786432 bytes and
// the card has 524288.
TEST_F(VesaModes, FailuresBeforeOrAtTheModeSwitchLeaveTextModeAndNothingAllocated) {
    struct Case {
        const char* what;
        std::int32_t mode;
        std::uint32_t memoryBytes;
        std::uint16_t missingFunctions;
        ErrorCode expected;
        bool modeSetTried;
    } cases[] = {
        {"mode the card does not have", 0x1FF, 0, 0, 138, false},
        {"more than 1024 lines", 0x120, 0, 0, 138, false},
        {"16-colour planar mode", 0x102, 0, 0, 138, false},
        {"mode larger than video memory", 0x105, 512u << 10, 0, 138, false},
        {"no mode information function", 0x101, 0, 1u << 1, 139, false},
        {"no mode set function", 0x101, 0, 1u << 2, 139, true},
    };
    for (const Case& c : cases) {
        VbeTestCard card;
        card.memoryBytes = c.memoryBytes;
        card.missingFunctions = c.missingFunctions;
        useCard(card);
        EXPECT_EQ(videoInit(c.mode, 0), c.expected) << c.what;
        EXPECT_EQ(currentMode, modeText) << c.what;
        EXPECT_EQ(backBuffer, nullptr) << c.what;
        EXPECT_EQ(vbeTestState().mode, 0) << c.what;
        // Unsuitable modes must be turned down from the mode information, before 4F02h is tried.
        // The log counts the attempt in the last case even though the card lacks that function.
        EXPECT_EQ(vbeTestCallCount(0x4F02), c.modeSetTried ? 1 : 0) << c.what;
    }
}

TEST_F(VesaModes, ModeWithoutLinearBufferCopiesBankByBank) {
    useCard(withoutLinear());
    ASSERT_EQ(videoInit(0x101, 0), 0);
    EXPECT_EQ(linearBase, nullptr);
    EXPECT_EQ(currentMode, 0x101);
    EXPECT_EQ(screenBase, vgaWindow());
    EXPECT_EQ(screenSize, 307200);
    EXPECT_EQ(clipRight, 639);
    EXPECT_EQ(clipBottom, 479);
    EXPECT_EQ(centerX, 320);
    EXPECT_EQ(centerY, 240);
    EXPECT_EQ(rowOffset[479], 479 * 640);

    // 307200 bytes: banks 0 to 3 in full, 45056 bytes into bank 4. Bank 0 is already in place.
    drawPattern(1);
    const std::vector<std::uint8_t> first = backBufferCopy();
    // Clears the calls made by videoInit, so that the log below holds those of showFrame alone.
    vbeTestClearCalls();
    showFrame();
    EXPECT_EQ(windowMoves(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(vbeTestCalls().size(), 4u);
    EXPECT_EQ(currentBank, 4);
    EXPECT_TRUE(visibleShows(first));
    const std::uint8_t* memory = videoMemory();
    // The frame ends at 307200 and bank 4 at 327680. The 20480 bytes between must still be zero
    // from the mode switch, which they would not be had the last bank been copied in full.
    EXPECT_TRUE(std::all_of(memory + 307200, memory + 5 * 65536, [](std::uint8_t v) { return v == 0; }))
        << "the copy ran past the frame in bank 4";

    drawPattern(2);
    const std::vector<std::uint8_t> second = backBufferCopy();
    vbeTestClearCalls();
    showFrame();
    // The first frame left bank 4 in the window, so this one needs a move back to bank 0 as well:
    // five moves where the first took four.
    EXPECT_EQ(windowMoves(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(visibleShows(second));
}

TEST_F(VesaModes, BankedCopyMovesTheWindowInGranularityUnits) {
    struct Case {
        std::int32_t mode;
        int granularity;
        int width, height, pitch;
        int lastBank;   // the bank the last byte of the frame lands in
    } cases[] = {
        {0x100, 64, 640, 400, 640, 3},      // 256000 bytes: three full banks and a rest
        {0x103, 4, 800, 600, 1024, 9},      // lines wider than the picture
        {0x105, 4, 1024, 768, 1024, 11},    // exactly twelve banks, no rest
    };
    for (const Case& c : cases) {
        useCard(withoutLinear());
        ASSERT_EQ(videoInit(c.mode, 0), 0) << c.mode;
        EXPECT_EQ(windowGranularity, c.granularity);
        EXPECT_EQ(screenWidth, c.width);
        EXPECT_EQ(screenHeight, c.height);
        EXPECT_EQ(bytesPerLine, c.pitch);
        // In mode 0x103 the lines are 1024 bytes apart but 800 wide, so the view must carry both
        // numbers. A copy that confused them would skew each line after the first.
        const ScanoutView view = visibleScreen();
        EXPECT_EQ(view.width, c.width);
        EXPECT_EQ(view.pitch, c.pitch);

        drawPattern(c.mode);
        const std::vector<std::uint8_t> frame = backBufferCopy();
        vbeTestClearCalls();
        showFrame();
        std::vector<int> expected;
        // Bank 0 is in place after the mode switch, so the moves start at 1. In mode 0x103 they
        // are 16, 32 and so on up to 9 x 64 / 4 = 144. In mode 0x105 the frame is exactly 12 x
        // 65536 bytes, so a move to a thirteenth bank with nothing to copy would fail here.
        for (int bank = 1; bank <= c.lastBank; ++bank) expected.push_back(bank * 64 / c.granularity);
        EXPECT_EQ(windowMoves(), expected) << c.mode;
        EXPECT_TRUE(visibleShows(frame)) << c.mode;
        videoClose();
    }
}

TEST_F(VesaModes, LinearModeWithoutRoomForASecondPageCopiesFromTheHeap) {
    VbeTestCard card;
    card.memoryBytes = 320u << 10;   // one 640 x 480 page and no more
    useCard(card);
    ASSERT_EQ(videoInit(0x101, 0), 0);
    EXPECT_EQ(currentMode, 0x4101);
    EXPECT_TRUE(vbeTestState().linear);
    EXPECT_EQ(linearBase, videoMemory());
    EXPECT_EQ(pageCount, 1);
    EXPECT_EQ(screenBase, linearBase);
    // With 327680 bytes of memory and a page of 307200, just 20480 are left. The back buffer
    // therefore cannot be a second page and must lie outside video memory.
    const bool inVideoMemory = backBuffer >= videoMemory() && backBuffer < videoMemory() + videoMemorySize();
    EXPECT_FALSE(inVideoMemory);

    drawPattern(3);
    const std::vector<std::uint8_t> frame = backBufferCopy();
    vbeTestClearCalls();
    showFrame();
    // The whole screen is addressable in a linear mode, so copying the frame takes neither a
    // window move nor a display start call.
    EXPECT_TRUE(vbeTestCalls().empty());
    EXPECT_TRUE(visibleShows(frame));
}

TEST_F(VesaModes, PageFlippingDrawsIntoTheHiddenPageAndCopiesNothing) {
    ASSERT_EQ(videoInit(0x101, 0), 0);
    EXPECT_EQ(currentMode, 0x4101);
    EXPECT_EQ(pageCount, 13);   // 4 MB holds 13 whole 640 x 480 screens
    EXPECT_EQ(screenBase, linearBase);
    EXPECT_EQ(backBuffer, linearBase + screenSize);
    // Kept because showFrame exchanges backBuffer and screenBase; later checks need the address of
    // page 1 after the exchange.
    std::uint8_t* const firstTarget = backBuffer;

    drawPattern(4);
    // The copy has to be taken before showFrame, since backBuffer points to the other page
    // afterwards.
    const std::vector<std::uint8_t> first = backBufferCopy();
    vbeTestClearCalls();
    showFrame();
    EXPECT_EQ(flipPage, 1);
    EXPECT_EQ(vbeTestState().displayLine, 480);
    EXPECT_EQ(backBuffer, linearBase);
    EXPECT_EQ(screenBase, firstTarget);
    EXPECT_TRUE(visibleShows(first));

    drawPattern(5);
    const std::vector<std::uint8_t> second = backBufferCopy();
    showFrame();
    EXPECT_EQ(flipPage, 0);
    EXPECT_EQ(vbeTestState().displayLine, 0);
    EXPECT_EQ(backBuffer, firstTarget);
    EXPECT_TRUE(visibleShows(second));
    // Page 1 must still hold the first frame after the second one is shown. Had showFrame copied
    // instead of flipping, the second frame would have overwritten it.
    EXPECT_TRUE(std::equal(first.begin(), first.end(), firstTarget)) << "a flip copied pixels";

    ASSERT_EQ(vbeTestCalls().size(), 2u);
    for (const VbeTestCall& call : vbeTestCalls()) {
        EXPECT_EQ(call.ax, 0x4F07);
        EXPECT_EQ(call.bx, 0x0080);
        EXPECT_EQ(call.cx, 0);
    }
    EXPECT_EQ(vbeTestCalls()[0].dx, 480);
    EXPECT_EQ(vbeTestCalls()[1].dx, 0);
}

TEST_F(VesaModes, ASecondVideoInitStartsFromWhatTheModeSwitchLeft) {
    // An odd number of flips, then a new session: its first frame must still be the one shown.
    ASSERT_EQ(videoInit(0x101, 0), 0);
    drawPattern(6);
    // One flip leaves page 1 on display. If flipPage outlived videoClose, the next session would
    // begin with its idea of the visible page reversed.
    showFrame();
    videoClose();
    ASSERT_EQ(videoInit(0x101, 0), 0);
    drawPattern(7);
    const std::vector<std::uint8_t> frame = backBufferCopy();
    showFrame();
    EXPECT_TRUE(visibleShows(frame));
    videoClose();

    // A banked frame leaves bank 4 in the window; after a new mode switch the window is at 0.
    useCard(withoutLinear());
    ASSERT_EQ(videoInit(0x101, 0), 0);
    drawPattern(8);
    showFrame();
    videoClose();
    ASSERT_EQ(videoInit(0x101, 0), 0);
    vbeTestClearCalls();
    // Bank 4 is requested on purpose: if currentBank still held 4 from the earlier frame,
    // vesaSetBank would skip the BIOS call and the write below would land in bank 0.
    ASSERT_EQ(vesaSetBank(4), 0);
    EXPECT_EQ(windowMoves(), (std::vector<int>{4}));
    vgaWindow()[0] = 0x77;
    EXPECT_EQ(visibleScreen().pixels[4 * 65536], 0x77);
}

// The card offers a linear buffer but the mapping fails, so videoInit has to fall back to the
// window instead of returning an error. The mode must then be set without bit 0x4000, and
// pageCount 0 tells this case from a linear mode with one page.
TEST_F(VesaModes, RefusedMappingRunsBanked) {
    VbeTestCard card;
    card.mappingRefused = true;
    useCard(card);
    ASSERT_EQ(videoInit(0x105, 0), 0);
    EXPECT_EQ(linearBase, nullptr);
    EXPECT_EQ(pageCount, 0);
    EXPECT_EQ(currentMode, 0x105);
    EXPECT_FALSE(vbeTestState().linear);
    EXPECT_EQ(screenBase, vgaWindow());
}

TEST_F(VesaModes, VideoCloseReturnsToTextMode) {
    ASSERT_EQ(videoInit(0x103, 0), 0);
    videoClose();
    EXPECT_EQ(currentMode, modeText);
    EXPECT_EQ(backBuffer, nullptr);
    EXPECT_EQ(vbeTestState().mode, 0);
    // No picture may be offered after closing, even though the width and height are still those of
    // the last mode.
    EXPECT_EQ(visibleScreen().pixels, nullptr);
    EXPECT_EQ(screenWidth, 800);   // geometry keeps its values
}

}  // namespace
