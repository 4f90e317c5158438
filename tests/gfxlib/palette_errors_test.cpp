// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "gfxlib/plexo.h"

using namespace tolvin;

namespace {

// Runs fn with standard output sent to a file and returns what it printed.
template <class Fn>
std::string captureStdout(Fn fn) {
    // Text already buffered for the real standard output must go out before the descriptor is
    // switched, or it would land in the capture file.
    std::fflush(stdout);
    std::FILE* file = std::tmpfile();
    const int saved = dup(fileno(stdout));
    // The saved duplicate keeps the original output open while the stdout descriptor points at the
    // temporary file.
    dup2(fileno(file), fileno(stdout));
    fn();
    // What fn printed may still sit in stdio's buffer, so it has to reach the file before the
    // descriptor is put back.
    std::fflush(stdout);
    dup2(saved, fileno(stdout));
    close(saved);
    // Both descriptors share one file offset, which now stands behind the captured text.
    std::rewind(file);
    std::string text;
    char buffer[256];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    std::fclose(file);
    return text;
}

// Codes with a text of their own print it after the prefix; 5 and 0 take the numbered form, so 0
// is printed like a number and not as success.
TEST(PrintError, PrefixThenMessageOrPlatformNumber) {
    struct Case {
        const char* prefix;
        ErrorCode code;
        const char* expected;
    } cases[] = {
        {" error : ", 22, " error : File not exist.\n"},
        {"", 5, "I/O error nr 5.\n"},
        {"x", 0, "xI/O error nr 0.\n"},
        {"error : ", 254, "error : Not KOB file.\n"},
        {"Mode 13h initialization error : ", 255, "Mode 13h initialization error : No enough memory.\n"},
        {"", 140, "No VESA extension detected, get UniVBE from Scitech Software.\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(captureStdout([&] { printError(c.prefix, c.code); }), c.expected) << int(c.code);
    }
}

// Octal \376 is byte 254.
TEST(Console, Byte254BecomesAFilledSquare) {
    EXPECT_EQ(captureStdout([] { consolePrint(" \376 Loading"); }), " \u25A0 Loading");
}

TEST(Console, FormattedTextLongerThanAnyBufferComesOutWhole) {
    const std::string name(3000, 'n');
    EXPECT_EQ(captureStdout([&] { consolePrintf("\376 %s.\n", name.c_str()); }), "\u25A0 " + name + ".\n");
}

TEST(ErrorFromErrno, MissingFileIs22AndNothingElseIs) {
    EXPECT_EQ(errorFromErrno(ENOENT), 22);
    EXPECT_NE(errorFromErrno(EINVAL), 22);   // EINVAL is 22 on Linux
    EXPECT_EQ(errorFromErrno(EIO), EIO);
    // A platform code may not look like success (0), like a missing file (22) or like a library
    // code from 136 up. The range passes 255, where merely cutting errno to a byte would turn 256
    // into 0.
    for (int e = 1; e < 1000; ++e) {
        const ErrorCode code = errorFromErrno(e);
        EXPECT_LT(code, 136) << e;
        EXPECT_NE(code, 0) << e;
        if (e != ENOENT) {
            EXPECT_NE(code, 22) << e;
        }
    }
}

TEST(PackedColor, RedLowestAndSixBitsEach) {
    EXPECT_EQ(packedColor(63, 32, 8), 0x08203Fu);     // orange, though 0x08203F reads blue-ish
    EXPECT_EQ(packedColor(64 + 1, 255, 0), 0x003F01u);  // only the low 6 bits count
    Palette palette;
    makeGradient(0, 0, packedColor(1, 2, 3), 0, &palette);
    EXPECT_EQ(palette.rgb[0], 1);
    EXPECT_EQ(palette.rgb[2], 3);
}

TEST(MakeGradient, EdgeCases) {
    Palette p;
    for (auto& b : p.rgb) b = 99;
    // First and last are the same entry, so it takes the start colour: entry 10 is bytes 30 to 32,
    // and the neighbours keep 99.
    makeGradient(10, 10, 0x030201, 0x3F3F3F, &p);
    EXPECT_EQ(p.rgb[30], 1);
    EXPECT_EQ(p.rgb[31], 2);
    EXPECT_EQ(p.rgb[32], 3);
    EXPECT_EQ(p.rgb[33], 99);
    EXPECT_EQ(p.rgb[27], 99);

    Palette untouched;
    for (auto& b : untouched.rgb) b = 7;
    // A first entry above the last writes nothing.
    makeGradient(20, 10, 0, 0x3F3F3F, &untouched);
    for (auto b : untouched.rgb) ASSERT_EQ(b, 7);

    // The last entry comes out at 62, one short of the end colour's 63.
    makeGradient(0, 255, 0, 0x3F3F3F, &p);
    EXPECT_EQ(p.rgb[765], 62);
    EXPECT_EQ(p.rgb[766], 62);
    EXPECT_EQ(p.rgb[767], 62);

    // 63 steps of exactly 1 reach 63; spread over 99 steps the end falls one short again.
    makeGradient(0, 63, 0, 0x3F, &p);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(p.rgb[i * 3], i);
    makeGradient(0, 99, 0, 0x3F, &p);
    EXPECT_EQ(p.rgb[99 * 3], 62);
}

TEST(Dac, SetColorRgbAndBlackThenRestore) {
    // Red is the lowest byte: 8, then green 16 and blue 32, at entry 5's bytes 15 to 17.
    setColorRgb(5, 0x00201008);
    EXPECT_EQ(dacTable[15], 8);
    EXPECT_EQ(dacTable[16], 16);
    EXPECT_EQ(dacTable[17], 32);

    Palette p;
    for (int i = 0; i < 768; ++i) p.rgb[i] = static_cast<std::uint8_t>(i % 64);
    setPalette(&p);
    blackPalette();
    for (auto b : dacTable) ASSERT_EQ(b, 0);
    setPalette(&p);
    for (int i = 0; i < 768; ++i) ASSERT_EQ(dacTable[i], p.rgb[i]);
}

TEST(Keyboard, MakeBreakAndPrefix) {
    keyboardInterrupt(1);
    EXPECT_EQ(lastScanCode.load(), 1);
    EXPECT_EQ(keyDown[1].load(), 1);
    keyboardInterrupt(129);
    EXPECT_EQ(lastScanCode.load(), 129);
    EXPECT_EQ(keyDown[1].load(), 0);
    // 0xE0 has the break bit set and clears slot 0x60, which is 0xE0 - 0x80.
    keyDown[0x60] = 1;
    keyboardInterrupt(0xE0);
    keyboardInterrupt(0x48);
    EXPECT_EQ(keyDown[0x60].load(), 0);
    EXPECT_EQ(lastScanCode.load(), 0x48);
}

}  // namespace
