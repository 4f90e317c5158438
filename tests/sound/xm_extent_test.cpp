// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/xm_extent.h"
#include "tests/sound/xm_writer.h"

using namespace tolvin;

namespace {

// A pattern with a note, then an instrument whose sample data ends the file.
std::vector<std::uint8_t> songWithASample() {
    xmtest::Song song;
    song.squareWave = true;
    xmtest::Pattern pattern;
    pattern.rows = 8;
    // One note on instrument 1 in the first cell, so the pattern has data of its own to be cut.
    pattern.at(0, 0, song.channels) = {49, 1, 0, 0, 0};
    song.patterns = {pattern};
    return xmtest::write(song);
}

TEST(XmIsWhole, EveryCutIsRefusedAndTheWholeFileTaken) {
    const std::vector<std::uint8_t> file = songWithASample();
    std::string why;
    ASSERT_TRUE(xmIsWhole(file.data(), file.size(), &why)) << why;
    for (std::size_t size = 0; size < file.size(); ++size) {
        // Cleared for each size, so a message from the previous cut cannot satisfy the check
        // below.
        why.clear();
        EXPECT_FALSE(xmIsWhole(file.data(), size, &why)) << "size " << size;
        EXPECT_NE(why.find("past the end of the file"), std::string::npos) << "size " << size << ": " << why;
    }
    // Bytes after the last sample belong to nothing and harm nothing.
    std::vector<std::uint8_t> longer = file;
    longer.resize(file.size() + 100, 0);
    EXPECT_TRUE(xmIsWhole(longer.data(), longer.size(), &why)) << why;
}

TEST(XmIsWhole, SaysWhichPartRunsPast) {
    const std::vector<std::uint8_t> file = songWithASample();
    // The pattern header starts at 60 + 276 = 336 and takes 9 bytes; its bytes 7 and 8 hold the
    // length of the pattern data, low byte first, so 5 and 1 would mean 5 + 256 = 261. The sum is
    // the offset where the instrument starts.
    const std::size_t instrument = 60 + 276 + 9 + (file[60 + 276 + 7] | file[60 + 276 + 8] << 8);
    const struct {
        std::size_t size;
        const char* message;
    } cases[] = {
        {60 + 276 + 4, "pattern 0: the header runs past the end of the file"},
        {instrument - 1, "pattern 0: the pattern data runs past the end of the file"},
        {instrument + 100, "instrument 1: the header runs past the end of the file"},
        {instrument + 263 + 39, "instrument 1: the sample headers run past the end of the file"},
        {file.size() - 1, "instrument 1: the sample data runs past the end of the file"},
    };
    // Each size ends inside a different part: 4 bytes into the 9-byte pattern header, one byte
    // short of the pattern data's end, 100 bytes into the instrument's 263, 39 bytes into a
    // 40-byte sample header, and one byte short of the whole file.
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(xmIsWhole(file.data(), c.size, &why));
        EXPECT_EQ(why, c.message) << "size " << c.size;
    }
}

}  // namespace
