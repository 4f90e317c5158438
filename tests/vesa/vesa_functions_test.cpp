// SPDX-License-Identifier: MIT
// The VBE functions of the library one by one: what they ask the BIOS and the codes they return.
#include "vesa_fixture.h"

#include <functional>
#include <string>

#include "gfxlib/byte_order.h"

using namespace tolvin;

namespace {

using VesaFunctions = VesaTest;

TEST_F(VesaFunctions, ControllerInformationListsTheModesThatFitInMemory) {
    std::uint8_t info[512] = {};
    ASSERT_EQ(vesaGetInfo(info), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(info), 4), "VESA");
    EXPECT_EQ(littleEndian16(info + 4), 0x0200);
    EXPECT_EQ(littleEndian16(info + 18), 64);   // 4 MB in 64 KB blocks
    char oem[64];
    vesaOemString(info, oem, sizeof oem);
    EXPECT_GT(std::strlen(oem), 0u);
    std::uint16_t modes[32];
    const int count = vesaModeList(info, modes, 32);
    EXPECT_EQ(std::vector<std::uint16_t>(modes, modes + count),
              (std::vector<std::uint16_t>{0x100, 0x101, 0x102, 0x103, 0x105, 0x107, 0x120}));
    ASSERT_FALSE(vbeTestCalls().empty());
    // The OEM string and the mode list have been read by now, and 4F00h is still the latest call:
    // both readers work from the block without asking the BIOS again.
    EXPECT_EQ(vbeTestCalls().back().ax, 0x4F00);

    // With 512 KB, or 524288 bytes, a 640 x 480 page of 307200 bytes still fits. Mode 0x103 needs
    // 600 lines of 1024 bytes, 614400 in all, and drops out of the list together with the larger
    // modes.
    VbeTestCard small;
    small.memoryBytes = 512u << 10;
    useCard(small);
    ASSERT_EQ(vesaGetInfo(info), 0);
    EXPECT_EQ(littleEndian16(info + 18), 8);
    const int fitting = vesaModeList(info, modes, 32);
    EXPECT_EQ(std::vector<std::uint16_t>(modes, modes + fitting),
              (std::vector<std::uint16_t>{0x100, 0x101, 0x102}));
}

TEST_F(VesaFunctions, ControllerBlockReadersStayInsideTheBlock) {
    std::uint8_t info[512] = {};
    ASSERT_EQ(vesaGetInfo(info), 0);
    std::uint16_t modes[32];
    char oem[64];

    // The damage goes into copies, because the intact block is needed again for the short-buffer
    // checks at the end.
    std::uint8_t elsewhere[512];
    std::memcpy(elsewhere, info, 512);
    elsewhere[16] = 0x00;   // the mode list's segment: now far outside the transfer buffer
    elsewhere[17] = 0x10;
    EXPECT_EQ(vesaModeList(elsewhere, modes, 32), 0);

    std::uint8_t unterminated[512];
    std::memcpy(unterminated, info, 512);
    // Every word of the filled area now reads 0x0101, which is a mode number the card does have. A
    // count of 0 therefore shows that a list without its end mark is dropped whole, not returned
    // as up to 32 plausible entries.
    std::memset(unterminated + 34, 0x01, 512 - 34);   // no 0xFFFF and no string end
    EXPECT_EQ(vesaModeList(unterminated, modes, 32), 0);
    vesaOemString(unterminated, oem, sizeof oem);
    EXPECT_STREQ(oem, "");

    // A short list keeps its first entries; a short text buffer its first characters.
    EXPECT_EQ(vesaModeList(info, modes, 2), 2);
    EXPECT_EQ(modes[1], 0x101);
    // Six bytes hold five characters and the terminating zero.
    char shortText[6];
    vesaOemString(info, shortText, sizeof shortText);
    EXPECT_EQ(std::strlen(shortText), 5u);
}

// Reads the mode block at its fixed VBE offsets. Byte 29 holds the number of image pages less one:
// 4 MB holds 13 whole pages of 307200 bytes, giving 12, and 5 pages of 1024 x 768, giving 4.
TEST_F(VesaFunctions, ModeInformationCarriesGeometryPagesAndLinearBuffer) {
    struct Case {
        std::uint16_t mode;
        bool linearCard;
        int granularity, pitch, width, height, pages;
        bool linear;
    } cases[] = {
        {0x101, true, 64, 640, 640, 480, 12, true},
        {0x105, true, 4, 1024, 1024, 768, 4, true},
        {0x101, false, 64, 640, 640, 480, 12, false},
    };
    for (const Case& c : cases) {
        VbeTestCard card;
        card.linearFrameBuffer = c.linearCard;
        useCard(card);
        std::uint8_t info[256] = {};
        ASSERT_EQ(vesaGetModeInfo(c.mode, info), 0);
        EXPECT_EQ(littleEndian16(info + 4), c.granularity);
        EXPECT_EQ(littleEndian16(info + 16), c.pitch);
        EXPECT_EQ(littleEndian16(info + 18), c.width);
        EXPECT_EQ(littleEndian16(info + 20), c.height);
        EXPECT_EQ(info[25], 8);
        EXPECT_EQ(info[29], c.pages);
        EXPECT_EQ((info[0] & 0x80) != 0, c.linear);
        // The linear attribute bit and the physical address have to agree: an address without the
        // bit, or the bit without an address, fails one of the two checks.
        const std::uint32_t physical = littleEndian32(info + 40);
        EXPECT_EQ(physical != 0, c.linear);
    }
}

TEST_F(VesaFunctions, SetBankAsksForThePositionInGranularityUnitsOnlyWhenTheBankChanges) {
    struct Case {
        std::uint16_t mode;
        int granularity;
    } cases[] = {{0x101, 64}, {0x105, 4}};
    for (const Case& c : cases) {
        useCard(withoutLinear());
        ASSERT_EQ(vesaSetMode(c.mode), 0);
        // vesaSetMode is called directly here, without videoInit, so the test supplies the
        // granularity that vesaSetBank divides by.
        windowGranularity = c.granularity;
        vbeTestClearCalls();
        ASSERT_EQ(vesaSetBank(3), 0);
        ASSERT_EQ(vesaSetBank(3), 0);
        // Two requests for bank 3 leave a single call in the log, since the second finds
        // currentBank already at 3. The position is 3 x 64 / 64 = 3 in mode 0x101 and 3 x 64 / 4 =
        // 48 in mode 0x105.
        EXPECT_EQ(windowMoves(), (std::vector<int>{3 * 64 / c.granularity})) << c.mode;
        EXPECT_EQ(vbeTestCalls()[0].bx, 0);
        EXPECT_EQ(currentBank, 3);
        // What goes through the window lands at bank x 64 KB.
        vgaWindow()[5] = 0x42;
        ASSERT_EQ(vesaSetBank(0), 0);
        // The window has moved back to bank 0 before this check, so the byte is looked up in video
        // memory itself, at 3 x 65536 + 5 = 196613.
        EXPECT_EQ(videoMemory()[3 * 65536 + 5], 0x42) << c.mode;
    }
}

TEST_F(VesaFunctions, FailingFunctionsReturnTheirCodes) {
    std::uint8_t info[512];
    struct Case {
        const char* what;
        VbeTestCard card;
        std::function<ErrorCode()> call;
        ErrorCode expected;
    };
    VbeTestCard noVbe;
    noVbe.vbePresent = false;
    VbeTestCard noDisplayStart;
    // Bit n of the mask takes away function 4F0nh, so bit 7 removes the display start call while
    // the rest of the BIOS still answers.
    noDisplayStart.missingFunctions = 1u << 7;
    VbeTestCard refusing;
    refusing.mappingRefused = true;
    const Case cases[] = {
        {"controller info, no VBE", noVbe, [&] { return vesaGetInfo(info); }, 140},
        {"mode info, no VBE", noVbe, [&] { return vesaGetModeInfo(0x101, info); }, 139},
        {"mode set, no VBE", noVbe, [] { return vesaSetMode(0x101); }, 139},
        {"bank, no VBE", noVbe, [] { windowGranularity = 64; return vesaSetBank(1); }, 139},
        {"display start, no VBE", noVbe, [] { return vesaSetDisplayStart(0, 0); }, 139},
        {"display start, function missing", noDisplayStart,
         [] { vesaSetMode(0x101); return vesaSetDisplayStart(0, 0); }, 139},
        {"mode info, unknown mode", {}, [&] { return vesaGetModeInfo(0x1FF, info); }, 138},
        {"mode set, unknown mode", {}, [] { return vesaSetMode(0x1FF); }, 138},
        {"mode set, linear planar mode", {}, [] { return vesaSetMode(0x4102); }, 138},
        {"mode set, linear on a card without", withoutLinear(), [] { return vesaSetMode(0x4101); }, 138},
        {"bank past video memory", {}, [] { vesaSetMode(0x101); windowGranularity = 64; return vesaSetBank(64); }, 136},
        {"bank in a linear mode", {}, [] { vesaSetMode(0x4101); windowGranularity = 64; return vesaSetBank(1); }, 136},
        {"bank with a granularity that does not divide 64 KB", {},
         [] { vesaSetMode(0x101); windowGranularity = 48; return vesaSetBank(1); }, 136},
        {"display start past video memory", {}, [] { vesaSetMode(0x101); return vesaSetDisplayStart(7000, 0); }, 136},
        {"display start in text mode", {}, [] { return vesaSetDisplayStart(0, 0); }, 136},
        {"map, no linear buffer", withoutLinear(),
         [&] { vesaGetModeInfo(0x101, info); return vesaMapLinear(info); }, 137},
        {"map, refused", refusing, [&] { vesaGetModeInfo(0x101, info); return vesaMapLinear(info); }, 137},
    };
    for (const Case& c : cases) {
        useCard(c.card);
        EXPECT_EQ(c.call(), c.expected) << c.what;
    }
}

TEST_F(VesaFunctions, CallLogKeepsTheLatestCallsWithinItsBound) {
    useCard(withoutLinear());
    ASSERT_EQ(videoInit(0x101, 0), 0);
    vbeTestClearCalls();
    // Banks 1..5 in turn: every call moves the window, so every one reaches the BIOS.
    const int calls = int(5 * vbeCallLogKept) + 3;
    // Neighbouring requests always differ, so none is skipped as already in place. With the
    // granularity at 64 KB, DX is the bank number itself.
    for (int i = 0; i < calls; ++i) ASSERT_EQ(vesaSetBank(std::uint16_t(1 + i % 5)), 0);
    const std::vector<VbeTestCall>& log = vbeTestCalls();
    EXPECT_GE(log.size(), vbeCallLogKept);
    EXPECT_LE(log.size(), 2 * vbeCallLogKept);
    EXPECT_EQ(log.back().dx, 1 + (calls - 1) % 5);
    // The oldest entry kept must be call number calls - size, counted from 0. Together with the
    // check of the last entry, this shows that the log drops its oldest calls and not some from
    // the middle or the end.
    EXPECT_EQ(log.front().dx, 1 + (calls - int(log.size())) % 5);
}

TEST_F(VesaFunctions, DisplayStartIsSetDuringTheRetraceAtTheGivenLineAndPixel) {
    ASSERT_EQ(vesaSetMode(0x4101), 0);
    vbeTestClearCalls();
    ASSERT_EQ(vesaSetDisplayStart(480, 16), 0);
    ASSERT_EQ(vbeTestCalls().size(), 1u);
    // BX 0080h is the form of 4F07h that sets the start during the vertical retrace; CX takes the
    // pixel and DX the line, the reverse of the argument order above.
    EXPECT_EQ(vbeTestCalls()[0].bx, 0x0080);
    EXPECT_EQ(vbeTestCalls()[0].cx, 16);
    EXPECT_EQ(vbeTestCalls()[0].dx, 480);
    EXPECT_EQ(vbeTestState().displayLine, 480);
    EXPECT_EQ(vbeTestState().displayPixel, 16);
}

TEST_F(VesaFunctions, MapLinearMapsEveryImagePage) {
    std::uint8_t info[256];
    ASSERT_EQ(vesaGetModeInfo(0x101, info), 0);
    ASSERT_EQ(vesaMapLinear(info), 0);
    EXPECT_EQ(linearBase, videoMemory());

    // A mapping larger than the card's memory is refused, not handed out.
    info[29] = 200;
    // Cleared so that the last check can tell a refused mapping from the pointer left by the
    // successful one. With byte 29 at 200 the block claims 201 pages of 307200 bytes, about 61
    // million, on a card with 4 MB.
    linearBase = nullptr;
    EXPECT_EQ(vesaMapLinear(info), 137);
    EXPECT_EQ(linearBase, nullptr);
}

}  // namespace
