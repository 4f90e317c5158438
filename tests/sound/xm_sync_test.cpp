// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <xmp.h>

#include <random>
#include <string>
#include <vector>

#include "sound/xm_sync.h"
#include "tests/sound/xm_writer.h"

using namespace tolvin;

namespace {

// Two patterns, marks on several rows and channels, a note and other effects beside them.
xmtest::Song markedSong(bool packed) {
    xmtest::Song song;
    song.channels = 4;
    // Pattern 0 stands twice in the order list, yet the tests expect its marks once: a mark
    // belongs to a pattern, not to a place in the song.
    song.orders = {0, 1, 0};
    song.packed = packed;
    xmtest::Pattern first;
    first.rows = 16;
    first.at(0, 0, 4) = {49, 0, 0, 0x0F, 6};     // note and speed, no mark
    first.at(3, 3, 4) = {0, 0, 0, 32, 1};
    first.at(9, 1, 4) = {0, 0, 0, 32, 255};
    first.at(9, 2, 4) = {0, 0, 0, 31, 9};        // effect just below W
    xmtest::Pattern second;
    // 256 rows make 255 the last row index, and the count no longer fits in one byte, so the
    // header's two-byte row field is exercised as well.
    second.rows = 256;
    // The parameter is zero here, and the cell must still count as a mark: the effect number
    // decides, not the value beside it.
    second.at(0, 0, 4) = {0, 0, 0, 32, 0};
    second.at(255, 3, 4) = {0, 0, 0, 32, 112};
    second.at(128, 2, 4) = {0, 0, 0, 33, 5};     // effect just above W
    song.patterns = {first, second};
    return song;
}

bool sameMark(const SyncMark& a, const SyncMark& b) {
    return a.pattern == b.pattern && a.row == b.row && a.channel == b.channel && a.value == b.value;
}

// Writes the same song with packed and with plain cells and expects one identical list, so the
// cell encoding must not influence the result. Marks come ordered by pattern, then row, then
// channel. The neighbouring effects 31 and 33 and the speed effect 0x0F must not appear in the
// list.
TEST(ScanXmSyncMarks, FindsEveryEffectWInPackedAndPlainCells) {
    const std::vector<SyncMark> expected = {
        {0, 3, 3, 1}, {0, 9, 1, 255}, {1, 0, 0, 0}, {1, 255, 3, 112}};
    for (bool packed : {true, false}) {
        SCOPED_TRACE(packed ? "packed" : "plain");
        const std::vector<std::uint8_t> file = xmtest::write(markedSong(packed));
        std::vector<SyncMark> marks;
        std::string error;
        ASSERT_TRUE(scanXmSyncMarks(file.data(), file.size(), &marks, &error)) << error;
        // This has to stop the test on a mismatch, because the loop below indexes marks by the
        // length of expected.
        ASSERT_EQ(marks.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_TRUE(sameMark(marks[i], expected[i]))
                << "mark " << i << ": pattern " << marks[i].pattern << " row " << marks[i].row
                << " channel " << marks[i].channel << " value " << marks[i].value;
        }
    }
}

// Checks the writer rather than the scanner: libxmp has to accept the module and see the same rows
// and channels. Without this, the writer and scanSyncMarks' side could share one wrong idea of the
// format and still agree with each other.
TEST(ScanXmSyncMarks, TheTestModuleIsOneThePlayerLoads) {
    const std::vector<std::uint8_t> file = xmtest::write(markedSong(true));
    xmp_context context = xmp_create_context();
    ASSERT_EQ(xmp_load_module_from_memory(context, file.data(), static_cast<long>(file.size())), 0);
    xmp_module_info info;
    xmp_get_module_info(context, &info);
    // Stops the test before xxp[1] is read from a module with fewer than two patterns.
    ASSERT_GE(info.mod->pat, 2);
    EXPECT_EQ(info.mod->xxp[0]->rows, 16);
    EXPECT_EQ(info.mod->xxp[1]->rows, 256);
    EXPECT_EQ(info.mod->chn, 4);
    xmp_release_module(context);
    xmp_free_context(context);
}

TEST(ScanXmSyncMarks, PatternDataCutShortOfItsRowsHoldsEmptyCells) {
    // Trackers may stop writing a pattern once its remaining cells are empty.
    xmtest::Song song;
    song.channels = 2;
    xmtest::Pattern pattern;
    pattern.rows = 64;
    pattern.at(1, 1, 2) = {0, 0, 0, 32, 7};
    song.patterns = {pattern};
    std::vector<std::uint8_t> file = xmtest::write(song);
    // The first pattern's header begins at 336: 60 bytes come before the header size field, and
    // the 276 is counted from that field. The pattern header takes 9 bytes, with the size of its
    // data in bytes 7 and 8.
    const std::size_t patternStart = 60 + 276;
    const std::size_t kept = 4;   // rows 0 and 1: 0x80, 0x80, 0x80, then the W cell
    // The four kept bytes are three empty cells and the flag byte of the W cell; the added 2 are
    // its effect and parameter. The file therefore ends at 336 + 9 + 6 = 351.
    const std::size_t cutBy = file.size() - (patternStart + 9 + kept + 2);
    file.resize(file.size() - cutBy);
    // The stored data size must shrink to 6 along with the file. Otherwise the pattern would claim
    // bytes past the end and be refused, and the missing cells would not be tested.
    file[patternStart + 7] = static_cast<std::uint8_t>(kept + 2);
    file[patternStart + 8] = 0;
    std::vector<SyncMark> marks;
    std::string error;
    ASSERT_TRUE(scanXmSyncMarks(file.data(), file.size(), &marks, &error)) << error;
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_TRUE(sameMark(marks[0], {0, 1, 1, 7}));
}

// Tries each proper prefix, from the empty one to the file less its last byte. A prefix that
// happens to end between two patterns must fail too, since the header still promises both.
TEST(ScanXmSyncMarks, EveryTruncationOfAValidFileIsAnErrorWithAMessage) {
    const std::vector<std::uint8_t> file = xmtest::write(markedSong(true));
    for (std::size_t size = 0; size < file.size(); ++size) {
        const std::vector<std::uint8_t> cut(file.begin(), file.begin() + static_cast<long>(size));
        // Starts with a leftover mark, so that the check for an empty list proves a failed scan
        // clears what the caller passed in.
        std::vector<SyncMark> marks{{1, 2, 3, 4}};
        std::string error;
        EXPECT_FALSE(scanXmSyncMarks(cut.data(), cut.size(), &marks, &error)) << "size " << size;
        EXPECT_FALSE(error.empty()) << "size " << size;
        EXPECT_TRUE(marks.empty()) << "size " << size;
    }
}

TEST(ScanXmSyncMarks, DamagedHeadersGiveTheirOwnMessages) {
    const std::vector<std::uint8_t> good = xmtest::write(markedSong(true));
    const std::size_t pattern0 = 60 + 276;
    // Each case overwrites a few bytes of a valid file at one offset and names a part of the
    // message it must cause. Numbers are little-endian: {0x01, 0x02} at offset 70 reads as 0x0201,
    // or 513 patterns, and {0x01, 0x01} reads as 257 rows, one more than the 256 that the first
    // test has accepted.
    struct Case {
        const char* name;
        std::size_t offset;
        std::vector<std::uint8_t> bytes;
        const char* messagePart;
    } cases[] = {
        {"identity", 0, {'X'}, "not an XM module"},
        {"version", 58, {0x03, 0x01}, "version 1.3"},
        {"header size too large", 60, {0xFF, 0xFF, 0xFF, 0xFF}, "header size"},
        {"header size too small", 60, {4, 0, 0, 0}, "header size"},
        {"no channels", 68, {0, 0}, "0 channels"},
        {"too many patterns", 70, {0x01, 0x02}, "513 patterns"},
        {"pattern header size", pattern0, {0xF0, 0xFF, 0xFF, 0xFF}, "pattern 0: the header size"},
        {"packing type", pattern0 + 4, {1}, "pattern 0: unknown packing"},
        {"too many rows", pattern0 + 5, {0x01, 0x01}, "pattern 0: 257 rows"},
        {"pattern data too long", pattern0 + 7, {0xFF, 0xFF}, "pattern 0: the pattern data runs past"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps one damaged field from hiding the next.
        std::vector<std::uint8_t> file = good;
        std::copy(c.bytes.begin(), c.bytes.end(), file.begin() + static_cast<long>(c.offset));
        std::vector<SyncMark> marks;
        std::string error;
        EXPECT_FALSE(scanXmSyncMarks(file.data(), file.size(), &marks, &error));
        EXPECT_NE(error.find(c.messagePart), std::string::npos) << error;
    }
    std::vector<SyncMark> marks;
    std::string error;
    // A null pointer with size zero is refused like any other file that is too short.
    EXPECT_FALSE(scanXmSyncMarks(nullptr, 0, &marks, &error));
}

TEST(ScanXmSyncMarks, ACellRunningPastThePatternDataIsAnError) {
    // A flag byte promising an effect and its parameter, with only the effect byte present.
    xmtest::Song song;
    song.channels = 1;
    xmtest::Pattern pattern;
    pattern.rows = 1;
    song.patterns = {pattern};
    std::vector<std::uint8_t> file = xmtest::write(song);
    const std::size_t patternStart = 60 + 276;
    file.resize(patternStart + 9);
    file.push_back(0x80 | 0x08 | 0x10);
    file.push_back(32);
    // The size is set to the two bytes present, so the pattern as a whole fits in the file and the
    // failure has to come from reading the cell itself.
    file[patternStart + 7] = 2;
    std::vector<SyncMark> marks;
    std::string error;
    EXPECT_FALSE(scanXmSyncMarks(file.data(), file.size(), &marks, &error));
    EXPECT_NE(error.find("runs past the end of the pattern data"), std::string::npos) << error;
}

TEST(ScanXmSyncMarks, RandomDamageNeverReadsOutsideTheBuffer) {
    // Under the sanitizers any stray read fails this test; the results themselves may vary.
    const std::vector<std::uint8_t> good = xmtest::write(markedSong(true));
    // The fixed seed repeats the same damage on every run, so a failing round can be reproduced.
    std::mt19937 random(12345);
    auto next = [&] { return static_cast<std::uint32_t>(random()); };
    int scanned = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::uint8_t> file = good;
        const int changes = 1 + next() % 8;
        for (int i = 0; i < changes; ++i) {
            // Damage the header and the first pattern's header most, where sizes live.
            const std::size_t span = next() % 2 ? 360 : file.size();
            // An offset below 360 is inside the file even before looking at its size: pattern 0
            // starts at 336, and its 9 header bytes and 64 cells of at least one byte reach 409.
            file[next() % span] = static_cast<std::uint8_t>(next() >> 24);
        }
        // About a quarter of the rounds also lose 0 to 63 bytes at the end, which combines wrong
        // sizes with a short file.
        if (next() % 4 == 0) file.resize(file.size() - next() % 64);
        std::vector<SyncMark> marks;
        std::string error;
        if (scanXmSyncMarks(file.data(), file.size(), &marks, &error)) {
            ++scanned;
            // Damage may change which marks are found, but a scan that succeeds must still keep
            // rows and patterns within their ranges.
            for (const SyncMark& mark : marks) {
                EXPECT_LT(mark.row, 256);
                EXPECT_LT(mark.pattern, 256);
            }
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
    // If every round were refused, the range checks above would never run and the test would pass
    // without testing them.
    EXPECT_GT(scanned, 0);
}

}  // namespace
