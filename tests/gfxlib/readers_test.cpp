// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "gfxlib/errors.h"
#include "gfxlib/file_reader.h"
#include "gfxlib/readers.h"
#include "tests/support/interrupted_read.h"

using namespace tolvin;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Every scratch path of this process, removed when the tests end.
struct ScratchFiles {
    std::vector<std::string> paths;
    ~ScratchFiles() {
        // The overload with an error code does not throw on a failed removal, which would end the
        // program if it happened in a destructor.
        std::error_code ignored;
        for (const std::string& path : paths) std::filesystem::remove_all(path, ignored);
    }
};
// As a global it is destroyed at normal exit, after the tests have run, so a path stays usable for
// the whole run.
ScratchFiles scratchFiles;

std::string scratchPath(const std::string& name) {
    // The process number keeps test programs running side by side apart. Within one process the
    // same name gives the same path, so tests that reuse "bad.bmp" or "t.pcx" overwrite one file.
    const std::string path = testing::TempDir() + "tolvin_readers_" + std::to_string(::getpid()) + "_" + name;
    // The path is noted before anything exists there. One that is never created, or is listed
    // twice, does no harm, because remove_all accepts a path that is not there.
    scratchFiles.paths.push_back(path);
    return path;
}

std::string writeFile(const std::string& name, const Bytes& bytes) {
    const std::string path = scratchPath(name);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    // An empty vector's data() may be null, so the write is skipped; the open alone has already
    // left an empty file, which the "empty file" cases need.
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return path;
}

Bytes readWhole(const std::string& path) {
    Bytes bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        // An int, so that the byte 0xFF stays distinct from EOF.
        int c;
        while ((c = std::getc(file)) != EOF) bytes.push_back(std::uint8_t(c));
        std::fclose(file);
    }
    return bytes;
}

// Low byte first, written over bytes that must already exist: the vector is not grown. put32
// builds on it, so 1078 (0x436) becomes 36 04 00 00.
void put16(Bytes& b, std::size_t at, unsigned v) {
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}
void append(Bytes& b, const char* text) {
    b.insert(b.end(), text, text + std::strlen(text));
}
// High byte first, as the chunk lengths of an LBM file are stored, and appended rather than
// written in place.
void appendBig32(Bytes& b, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(std::uint8_t(v >> shift));
}

// Owns what a reader allocated.
struct ReadPicture {
    Picture picture;
    Palette palette;
    // The pixels come from new[] and are freed here, once. Copying a filled object would free them
    // twice, and a second successful read into the same object would lose the first array; reading
    // again after a refusal is fine, as the pointer is then still null.
    ~ReadPicture() { delete[] picture.pixels; }
    std::uint8_t at(int x, int y) const { return picture.pixels[y * picture.width + x]; }
};

// --- BMP ---------------------------------------------------------------------------------

// An uncompressed 8-bit BMP: rows bottom line first (or top first for a negative height),
// each padded to 4 bytes; colour i of the table is (4i, 2i, i) as blue, green, red.
Bytes makeBmp(std::int32_t width, std::int32_t height, std::uint16_t bits = 8, std::uint32_t compression = 0) {
    const std::int32_t rows = height < 0 ? -height : height;
    // Rounds the row up to 4 bytes: 318 gives 320, 5 gives 8 and 1 gives 4. A width of -4 gives
    // (-1) / 4 * 4 = 0, so the file for that refusal holds no pixel rows.
    const int stride = (width + 3) / 4 * 4;
    // 14 bytes of file header, 40 of picture header and 256 table entries of 4 bytes put the first
    // pixel row at 1078, the offset stored at byte 10.
    Bytes b(54 + 1024 + std::size_t(stride) * rows, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 10, 54 + 1024);
    put32(b, 14, 40);
    // The casts keep the bit pattern of a negative number, so -5 is stored in two's complement as
    // a top-down file has it.
    put32(b, 18, std::uint32_t(width));
    put32(b, 22, std::uint32_t(height));
    put16(b, 26, 1);
    put16(b, 28, bits);
    put32(b, 30, compression);
    for (int i = 0; i < 256; ++i) {
        // The products wrap at 256, so the three components differ: entry 200 holds blue 32, green
        // 144 and red 200. A reader that swaps the channels is caught.
        b[54 + i * 4] = std::uint8_t(4 * i);
        b[54 + i * 4 + 1] = std::uint8_t(2 * i);
        b[54 + i * 4 + 2] = std::uint8_t(i);
        // The fourth byte of an entry is not a colour; a value other than 0 shows up if a reader
        // steps through the table by 3.
        b[54 + i * 4 + 3] = 0xEE;
    }
    for (int stored = 0; stored < rows; ++stored) {
        const int line = height < 0 ? stored : rows - 1 - stored;
        for (int x = 0; x < width; ++x) b[54 + 1024 + stored * stride + x] = std::uint8_t(line * 16 + x);
        // The filler differs from 0, so padding taken for pixels would disturb the rows after it.
        for (int x = width; x < stride; ++x) b[54 + 1024 + stored * stride + x] = 0xAB;   // pad
    }
    return b;
}

TEST(ReadBmp, RowsBottomUpWithPaddingAndPaletteShifted) {
    // The widths need 2, 0, 3 and 3 bytes of padding.
    for (const std::int32_t width : {318, 320, 5, 1}) {
        const std::string path = writeFile("pad.bmp", makeBmp(width, 7));
        ReadPicture read;
        ASSERT_EQ(readBmp(path.c_str(), &read.picture, &read.palette, 0), 0) << width;
        ASSERT_EQ(read.picture.width, width);
        ASSERT_EQ(read.picture.height, 7);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < width; ++x) ASSERT_EQ(read.at(x, y), std::uint8_t(y * 16 + x)) << width;
        // The file's 8-bit components become 6-bit ones: 200 gives 50, 144 gives 36 and 32 gives
        // 8.
        EXPECT_EQ(read.palette.rgb[3 * 200 + 0], 200 >> 2);           // red
        EXPECT_EQ(read.palette.rgb[3 * 200 + 1], (400 & 255) >> 2);   // green
        EXPECT_EQ(read.palette.rgb[3 * 200 + 2], (800 & 255) >> 2);   // blue
    }
}

TEST(ReadBmp, NegativeHeightIsStoredTopDown) {
    const std::string path = writeFile("topdown.bmp", makeBmp(12, -5));
    ReadPicture read;
    ASSERT_EQ(readBmp(path.c_str(), &read.picture, &read.palette, 0), 0);
    EXPECT_EQ(read.picture.height, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 12; ++x) ASSERT_EQ(read.at(x, y), std::uint8_t(y * 16 + x));
}

TEST(ReadBmp, AtAnOffsetInsideALargerFile) {
    // The pixel offset in the header counts from the start of the BMP, so the reader has to add
    // 777 to it; the filler on both sides is unlike the picture.
    Bytes container(777, 0x55);
    const Bytes bmp = makeBmp(8, 3);
    container.insert(container.end(), bmp.begin(), bmp.end());
    container.resize(container.size() + 100, 0x66);
    const std::string path = writeFile("inside.dat", container);
    ReadPicture read;
    ASSERT_EQ(readBmp(path.c_str(), &read.picture, &read.palette, 777), 0);
    EXPECT_EQ(read.at(7, 2), 2 * 16 + 7);
}

TEST(ReadBmp, RefusedHeadersLeaveThePictureAlone) {
    struct Case {
        const char* what;
        Bytes file;
        ErrorCode expected;
    } cases[] = {
        {"24 bits", makeBmp(4, 4, 24), errNot256Colors},
        {"RLE8", makeBmp(4, 4, 8, 1), errBmpCompressed},
        {"zero width", makeBmp(0, 4), errBadPictureSize},
        {"negative width", makeBmp(-4, 4), errBadPictureSize},
        {"zero height", makeBmp(4, 0), errBadPictureSize},
        {"absurd width", makeBmp(4, 4), errBadPictureSize},
        {"absurd height", makeBmp(4, 4), errBadPictureSize},
        {"most negative height", makeBmp(4, 4), errBadPictureSize},
        {"empty file", Bytes{}, errNot256Colors},   // a header of zeros: 0 bits per pixel
    };
    // The sizes are patched into a small file, so the refusal must come from the header alone and
    // no huge file has to be built. 16385 must already be too wide, and -2147483648 has no
    // positive counterpart in 32 bits, so simply negating it for a top-down height would overflow.
    put32(cases[5].file, 18, 16385);
    put32(cases[6].file, 22, 100000);
    put32(cases[7].file, 22, 0x80000000u);
    for (Case& c : cases) {
        const std::string path = writeFile("bad.bmp", c.file);
        ReadPicture read;
        // -7 is a size no reader would set, so any write to the picture before the refusal shows.
        read.picture = Picture{-7, -7, nullptr};
        EXPECT_EQ(readBmp(path.c_str(), &read.picture, &read.palette, 0), c.expected) << c.what;
        EXPECT_EQ(read.picture.width, -7) << c.what;
        EXPECT_EQ(read.picture.pixels, nullptr) << c.what;
    }
}

TEST(ReadBmp, TruncatedPixelsAreNotAnError) {
    Bytes file = makeBmp(16, 10);
    file.resize(54 + 1024 + 16 * 3);   // only the three bottom rows
    const std::string path = writeFile("short.bmp", file);
    ReadPicture read;
    ASSERT_EQ(readBmp(path.c_str(), &read.picture, &read.palette, 0), 0);
    EXPECT_EQ(read.at(3, 9), 9 * 16 + 3);
    EXPECT_EQ(read.at(3, 7), 7 * 16 + 3);
    EXPECT_EQ(read.at(3, 6), 0);
}

// --- PCX ---------------------------------------------------------------------------------

Bytes pcxHeader(int width, int height) {
    Bytes b(128, 0);
    b[0] = 10;
    b[1] = 5;
    b[2] = 1;
    b[3] = 8;
    // The corner is not at 0, and the maxima are inclusive: a width of 4 is stored as 3 to 6. A
    // reader that takes Xmax for the width, or forgets the + 1, gets the size wrong.
    put16(b, 4, 3);                 // Xmin
    put16(b, 6, 1);                 // Ymin
    put16(b, 8, 3 + width - 1);     // Xmax
    put16(b, 10, 1 + height - 1);   // Ymax
    b[65] = 1;
    put16(b, 66, std::uint16_t(width));
    return b;
}

Bytes pcxFile(int width, int height, const Bytes& runs) {
    Bytes b = pcxHeader(width, height);
    b.insert(b.end(), runs.begin(), runs.end());
    // The byte 12 stands before the 768 palette bytes. The palette is the end of the file, so it
    // can be found by counting back from the chunk's length.
    b.push_back(12);
    for (int i = 0; i < 768; ++i) b.push_back(std::uint8_t(i * 5));
    return b;
}

ErrorCode readPcxBytes(const Bytes& file, ReadPicture* read) {
    const std::string path = writeFile("t.pcx", file);
    // The chunk is the whole file here, which makes the file's last 768 bytes the palette.
    return readPcx(path.c_str(), &read->picture, &read->palette, 0, std::int32_t(file.size()));
}

TEST(ReadPcx, RunsLiteralsAndThePaletteAtTheChunksEnd) {
    // 4 x 3 = 12 pixels: a literal, a run of 5, a zero-length run, the value 200 as a run of 1.
    const Bytes runs = {7, 0xC5, 9, 0xC0, 99, 0xC1, 200, 1, 2, 3, 4, 5};
    ReadPicture read;
    ASSERT_EQ(readPcxBytes(pcxFile(4, 3, runs), &read), 0);
    EXPECT_EQ(read.picture.width, 4);
    EXPECT_EQ(read.picture.height, 3);
    // 7 stands for itself, 0xC5 9 is five nines, 0xC0 99 uses two bytes and writes nothing, and
    // 0xC1 200 is a single 200, which needs a run because a byte with both top bits set is read as
    // a count. With the five literals that makes 1 + 5 + 0 + 1 + 5 = 12 pixels.
    const Bytes expected = {7, 9, 9, 9, 9, 9, 200, 1, 2, 3, 4, 5};
    EXPECT_EQ(Bytes(read.picture.pixels, read.picture.pixels + 12), expected);
    for (int i = 0; i < 768; ++i) ASSERT_EQ(read.palette.rgb[i], std::uint8_t(i * 5) >> 2) << i;
}

TEST(ReadPcx, RunPastTheEndIsCutAndDecodingStops) {
    // 20 pixels: 10 literals, then a run of 63 that may write only 10, then more bytes.
    Bytes runs(10, 1);
    // 0xFF is a run of 63 with room for 10. The picture is then full, so the run of 88 after it
    // must not be written anywhere.
    runs.insert(runs.end(), {0xFF, 77, 0xC3, 88});
    ReadPicture read;
    ASSERT_EQ(readPcxBytes(pcxFile(10, 2, runs), &read), 0);
    for (int i = 10; i < 20; ++i) EXPECT_EQ(read.picture.pixels[i], 77);
}

TEST(ReadPcx, InsideALargerFileWithTheLastBytesAsPalette) {
    const Bytes pcx = pcxFile(2, 2, {1, 2, 3, 4});
    // 300 bytes before the picture and 50 after, laid out in place.
    Bytes container(300 + pcx.size() + 50, 0x22);
    std::fill_n(container.begin(), 300, 0x11);
    // The picture starts at 300, and the 0x22 bytes behind it are what a chunk length that is too
    // long takes in.
    std::copy(pcx.begin(), pcx.end(), container.begin() + 300);
    const std::string path = writeFile("chunk.dat", container);
    ReadPicture read;
    // The chunk is said to be 10 bytes longer: its last 768 bytes are shifted by 10.
    ASSERT_EQ(readPcx(path.c_str(), &read.picture, &read.palette, 300, std::int32_t(pcx.size()) + 10), 0);
    EXPECT_EQ(read.at(1, 1), 4);
    // Ten bytes too far on, the palette begins with the original byte 10 (50, shifted to 12) and
    // its last ten bytes are the filler 0x22, shifted to 8.
    EXPECT_EQ(read.palette.rgb[767], 0x22 >> 2);
    EXPECT_EQ(read.palette.rgb[0], std::uint8_t(10 * 5) >> 2);
}

TEST(ReadPcx, RefusedHeaders) {
    struct Case {
        const char* what;
        std::size_t at;
        std::uint8_t value;
        ErrorCode expected;
    } cases[] = {
        {"manufacturer", 0, 11, errNotPcx},       {"version", 1, 3, errBadPcxVersion},
        {"bits", 3, 4, errNot256Colors},          {"planes", 65, 3, errNot256Colors},
        {"Xmax below Xmin", 8, 1, errBadPictureSize},   // Xmax 1 < Xmin 3
        {"Ymax below Ymin", 10, 0, errBadPictureSize},
    };
    for (const Case& c : cases) {
        Bytes file = pcxFile(4, 3, Bytes(12, 1));
        file[c.at] = c.value;
        // The coordinates are 16 bits wide, so the high byte is cleared to make the case's value
        // the whole field.
        if (c.at == 8 || c.at == 10) file[c.at + 1] = 0;
        ReadPicture read;
        EXPECT_EQ(readPcxBytes(file, &read), c.expected) << c.what;
        EXPECT_EQ(read.picture.pixels, nullptr) << c.what;
    }
    Bytes huge = pcxFile(4, 3, {});
    put16(huge, 4, 0);
    // 65535 - 0 + 1 is 65536, which would wrap to 0 in 16 bits.
    put16(huge, 8, 0xFFFF);   // 65536 wide
    ReadPicture read;
    EXPECT_EQ(readPcxBytes(huge, &read), errBadPictureSize);
}

TEST(ReadPcx, StreamEndingEarlyKeepsZeros) {
    // 128 header bytes and one run of four sixes: 130 bytes in all, with neither the rest of the
    // pixels nor a palette.
    Bytes file = pcxHeader(8, 8);
    file.insert(file.end(), {0xC4, 6});
    const std::string path = writeFile("cut.pcx", file);
    ReadPicture read;
    // The chunk is too short for a palette: its last 768 bytes begin before the file.
    EXPECT_NE(readPcx(path.c_str(), &read.picture, &read.palette, 0, std::int32_t(file.size())), 0);
    EXPECT_EQ(read.picture.pixels, nullptr);
    Palette before;
    // Filled with 9 so that palette bytes the reader did not reach can be told from ones it read
    // as 0.
    std::memset(before.rgb, 9, 768);
    read.palette = before;
    // With a length of 800 the palette starts at 800 - 768 = 32, inside the file, and 130 - 32 =
    // 98 bytes follow. Palette bytes 96 and 97 are therefore the file's bytes 128 and 129, the run
    // itself, and byte 98 keeps its 9. A palette cut short is no error, while one that would start
    // before the chunk is.
    ASSERT_EQ(readPcx(path.c_str(), &read.picture, &read.palette, 0, 800), 0);
    EXPECT_EQ(read.at(3, 0), 6);
    EXPECT_EQ(read.at(4, 0), 0);
    // Of the palette only the bytes that exist were read: the 98 from offset 32.
    EXPECT_EQ(read.palette.rgb[0], 0);
    EXPECT_EQ(read.palette.rgb[96], 0xC4 >> 2);
    EXPECT_EQ(read.palette.rgb[97], 6 >> 2);
    EXPECT_EQ(read.palette.rgb[98], 9);
}

// --- files written by another program ------------------------------------------------------

bool haveConvert() {
    // The shell returns something other than 0 when the command is not found, and its output is
    // thrown away to keep the test log readable.
    return std::system("convert -version >/dev/null 2>&1") == 0;
}

TEST(ReadersAgainstImageMagick, SamePixelsAndPalette) {
    // Skipped, not failed: the other tests in this file do not need the tool.
    if (!haveConvert()) GTEST_SKIP() << "ImageMagick's convert is not installed; skipping the cross-check";
    // 318 x 9 (even for PCX, 2 pad bytes per BMP row) in 200 colours whose components are
    // multiples of 4, so the 6-bit palette holds them exactly.
    const int width = 318, height = 9;
    const auto colourOf = [](int index) {
        // Each component is a multiple of 4: 4 and 36 times the index remain so after % 256, and
        // the last is rounded down, so index 1 gives 251 / 4 * 4 = 248. Shifting right by 2 then
        // loses nothing.
        return std::array<int, 3>{(index * 4) % 256, (index * 36) % 256, (252 - index) / 4 * 4};
    };
    // The result stays below 200, so the picture fits a palette of 256 and the converter has no
    // need to merge colours.
    const auto indexAt = [](int x, int y) { return (x * 3 + y * 17 + x * y) % 200; };
    std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c : colourOf(indexAt(x, y))) ppm.push_back(char(c));
    const std::string source = writeFile("source.ppm", Bytes(ppm.begin(), ppm.end()));
    const std::string pcx = scratchPath("convert.pcx");
    const std::string bmp = scratchPath("convert.bmp");
    ASSERT_EQ(std::system(("convert " + source + " -type palette PCX:" + pcx).c_str()), 0);
    ASSERT_EQ(std::system(("convert " + source + " -type palette -compress none BMP3:" + bmp).c_str()), 0);

    // readPcx has to be told the length, since that is how it finds the palette.
    const std::int32_t pcxSize = std::int32_t(readWhole(pcx).size());
    ReadPicture fromPcx, fromBmp;
    ASSERT_EQ(readPcx(pcx.c_str(), &fromPcx.picture, &fromPcx.palette, 0, pcxSize), 0);
    ASSERT_EQ(readBmp(bmp.c_str(), &fromBmp.picture, &fromBmp.palette, 0), 0);
    for (ReadPicture* read : {&fromPcx, &fromBmp}) {
        ASSERT_EQ(read->picture.width, width);
        ASSERT_EQ(read->picture.height, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // The converter may order its palette as it likes, so the index itself is not
                // compared, but the colour it leads to is.
                const std::uint8_t* colour = read->palette.rgb + 3 * read->at(x, y);
                const auto expected = colourOf(indexAt(x, y));
                ASSERT_EQ(colour[0], expected[0] >> 2) << x << "," << y;
                ASSERT_EQ(colour[1], expected[1] >> 2) << x << "," << y;
                ASSERT_EQ(colour[2], expected[2] >> 2) << x << "," << y;
            }
        }
    }
}

// --- LBM ---------------------------------------------------------------------------------

struct LbmParts {
    // The defaults describe a file that readLbm accepts. The refusal tests change one field at a
    // time, so a refusal can be traced to that field.
    std::uint16_t width = 4, height = 2;
    std::uint8_t planes = 8, masking = 0, compression = 1;
    const char* form = "FORM";
    const char* type = "PBM ";
    const char* firstChunk = "BMHD";
};

void appendChunk(Bytes& b, const char* id, const Bytes& data) {
    append(b, id);
    appendBig32(b, std::uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    // A chunk of odd length is followed by one byte that its length does not count: "ANNO" with 3
    // bytes says 3 and takes up 4. A reader that skips by the bare length loses step with the
    // chunks after it.
    if (data.size() & 1) b.push_back(0);
}

Bytes lbmHeader(const LbmParts& p) {
    Bytes b;
    append(b, p.form);
    // The form's length is left at 0, and files built this way are still read, so the reader must
    // not depend on it to bound its walk.
    appendBig32(b, 0);
    append(b, p.type);
    Bytes bmhd(20, 0);
    // These fields are big-endian, unlike those of BMP and PCX: a width of 4 is stored as 00 04.
    bmhd[0] = std::uint8_t(p.width >> 8);
    bmhd[1] = std::uint8_t(p.width);
    bmhd[2] = std::uint8_t(p.height >> 8);
    bmhd[3] = std::uint8_t(p.height);
    bmhd[8] = p.planes;
    bmhd[9] = p.masking;
    bmhd[10] = p.compression;
    appendChunk(b, p.firstChunk, bmhd);
    return b;
}

Bytes colourMap() {
    Bytes map(768);
    // Falls from 255 to 0 and starts again, so the first byte is 255 and the last, with 767 % 256
    // = 255, is 0.
    for (int i = 0; i < 768; ++i) map[i] = std::uint8_t(255 - i % 256);
    return map;
}

// 4 x 2: a literal run of 3, a repeat of 4, a no-op, and one more literal.
const Bytes lbmBody = {2, 10, 11, 12, 0xFD, 20, 0x80, 0, 30};
// A control byte n below 128 copies n + 1 bytes, one above 128 repeats the next byte 257 - n
// times, and 128 does nothing. So 2 copies 10, 11 and 12, 0xFD (253) repeats 20 four times, 0x80
// is skipped and 0 copies 30: 3 + 4 + 1 = 8 pixels.
const Bytes lbmPixels = {10, 11, 12, 20, 20, 20, 20, 30};

ErrorCode readLbmBytes(const Bytes& file, ReadPicture* read) {
    const std::string path = writeFile("t.lbm", file);
    return readLbm(path.c_str(), &read->picture, &read->palette);
}

TEST(ReadLbm, ChunksInEitherOrderWithOthersSkipped) {
    for (const bool bodyFirst : {false, true}) {
        Bytes file = lbmHeader({});
        appendChunk(file, "ANNO", {'o', 'd', 'd'});   // odd length: padded
        // The body may come before the colour map, so the reader cannot stop at the body or insist
        // on having the colours first.
        if (bodyFirst) appendChunk(file, "BODY", lbmBody);
        appendChunk(file, "CMAP", colourMap());
        if (!bodyFirst) appendChunk(file, "BODY", lbmBody);
        ReadPicture read;
        ASSERT_EQ(readLbmBytes(file, &read), 0) << bodyFirst;
        EXPECT_EQ(read.picture.width, 4);
        EXPECT_EQ(read.picture.height, 2);
        EXPECT_EQ(Bytes(read.picture.pixels, read.picture.pixels + 8), lbmPixels);
        EXPECT_EQ(read.palette.rgb[0], 255 >> 2);
        EXPECT_EQ(read.palette.rgb[767], (255 - 767 % 256) >> 2);
    }
}

TEST(ReadLbm, RunsPastThePictureAndShortBodies) {
    Bytes file = lbmHeader({});
    appendChunk(file, "CMAP", colourMap());
    appendChunk(file, "BODY", {0x81, 5, 0x7F, 1, 2});   // a repeat of 128 into 8 pixels
    ReadPicture read;
    ASSERT_EQ(readLbmBytes(file, &read), 0);
    // The repeat fills the 8 pixels and the rest of it is dropped; the literal run after it must
    // leave no trace.
    EXPECT_EQ(Bytes(read.picture.pixels, read.picture.pixels + 8), Bytes(8, 5));
    // A body shorter than the picture ends at its chunk; the next chunk is not taken as pixels.
    Bytes shortBody = lbmHeader({});
    // The control byte 1 copies 7 and 8, and the chunk's 3 bytes are used up. Decoding on would
    // take the pad byte 0 as a one-byte copy and the "C" of "CMAP" as a pixel, where zeros are
    // expected.
    appendChunk(shortBody, "BODY", {1, 7, 8});
    appendChunk(shortBody, "CMAP", colourMap());
    ReadPicture second;
    ASSERT_EQ(readLbmBytes(shortBody, &second), 0);
    EXPECT_EQ(Bytes(second.picture.pixels, second.picture.pixels + 8), (Bytes{7, 8, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(second.palette.rgb[1], 254 >> 2);
}

TEST(ReadLbm, RefusedFiles) {
    // Builds the file from a header and, as asked, a colour map and a body, so that one fault at a
    // time can be put into an otherwise complete file.
    const auto withChunks = [](LbmParts parts, bool map, bool body) {
        Bytes file = lbmHeader(parts);
        if (map) appendChunk(file, "CMAP", colourMap());
        if (body) appendChunk(file, "BODY", lbmBody);
        return file;
    };
    LbmParts notForm, notPbm, notBmhd, masked, raw, planar, empty;
    notForm.form = "LIST";
    notPbm.type = "ILBM";
    // The 20 header bytes are still there, but under another chunk's name: the reader must go by
    // the name.
    notBmhd.firstChunk = "CMAP";
    masked.masking = 1;
    raw.compression = 0;
    planar.planes = 4;
    empty.width = 0;
    struct Case {
        const char* what;
        Bytes file;
        ErrorCode expected;
    } cases[] = {
        {"not FORM", withChunks(notForm, true, true), errNotLbm},
        {"not PBM", withChunks(notPbm, true, true), errBadLbm},
        {"no BMHD", withChunks(notBmhd, true, true), errBadLbm},
        {"masking", withChunks(masked, true, true), errBadLbm},
        {"uncompressed", withChunks(raw, true, true), errBadLbm},
        {"4 planes", withChunks(planar, true, true), errNot256Colors},
        {"zero width", withChunks(empty, true, true), errBadPictureSize},
        {"no CMAP", withChunks({}, false, true), errBadLbm},
        {"no BODY", withChunks({}, true, false), errBadLbm},
        {"two CMAPs, no BODY", [&] { Bytes f = withChunks({}, true, false);
                                     // Two chunks of one kind must not count as one of each.
                                     appendChunk(f, "CMAP", colourMap()); return f; }(), errBadLbm},
        {"empty file", Bytes{}, errNotLbm},
    };
    for (const Case& c : cases) {
        ReadPicture read;
        EXPECT_EQ(readLbmBytes(c.file, &read), c.expected) << c.what;
        // The "no CMAP" file has a body that can be decoded, and even then no pixels may be handed
        // out.
        EXPECT_EQ(read.picture.pixels, nullptr) << c.what;
    }
}

TEST(ReadLbm, HugeChunkLengthsEndTheWalk) {
    Bytes file = lbmHeader({});
    appendChunk(file, "CMAP", colourMap());
    append(file, "JUNK");
    // Read as a signed number this length is -16, which would send the walk backwards; read as
    // unsigned it goes far past the end. Either way the body behind it must not be found.
    appendBig32(file, 0xFFFFFFF0u);
    appendChunk(file, "BODY", lbmBody);
    ReadPicture read;
    EXPECT_EQ(readLbmBytes(file, &read), errBadLbm);
}

// --- raw ---------------------------------------------------------------------------------

TEST(ReadRaw, ShortFileAndSizes) {
    const std::string path = writeFile("t.raw", {1, 2, 3, 4, 5});
    ReadPicture read;
    // Five bytes for 12 pixels: a short file is no error. The fifth byte is the pixel at 1 * 3 + 1
    // = 4.
    ASSERT_EQ(readRaw(path.c_str(), &read.picture, 3, 4), 0);
    EXPECT_EQ(read.picture.width, 3);
    EXPECT_EQ(read.picture.height, 4);
    EXPECT_EQ(read.at(1, 1), 5);
    // One side is wrong in each pair, by being zero, negative or too large, and the file itself
    // can be read, so the size alone causes the refusal.
    for (const auto& [width, height] : {std::pair{0, 4}, {3, -1}, {20000, 2}, {2, 16385}}) {
        ReadPicture bad;
        EXPECT_EQ(readRaw(path.c_str(), &bad.picture, width, height), errBadPictureSize);
        EXPECT_EQ(bad.picture.pixels, nullptr);
    }
}

// --- platform errors -----------------------------------------------------------------------

TEST(Readers, MissingFilesAndReadErrors) {
    const std::string missing = scratchPath("does_not_exist");
    // Only regular files are read: a folder has no bytes, and a named pipe with no writer would
    // block the open for ever.
    const std::string directory = scratchPath("directory");
    std::filesystem::create_directories(directory);
    const std::string fifo = scratchPath("fifo");
    // mkfifo fails if the path already exists, as it might after an earlier run that ended before
    // its clean-up.
    std::filesystem::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // One picture and one font serve all the calls: each call is refused and has to leave the
    // pointers null, so nothing is left to free.
    ReadPicture read;
    Font font;
    struct Case {
        const char* path;
        ErrorCode expected;
    } cases[] = {{missing.c_str(), errFileNotFound},
                 {directory.c_str(), errorFromErrno(EISDIR)},
                 {fifo.c_str(), errorFromErrno(ESPIPE)}};
    // Each reader has to report the same code for the same path, whatever its format, before it
    // looks at any contents.
    for (const Case& c : cases) {
        EXPECT_EQ(readBmp(c.path, &read.picture, &read.palette, 0), c.expected);
        EXPECT_EQ(readPcx(c.path, &read.picture, &read.palette, 0, 1000), c.expected);
        EXPECT_EQ(readLbm(c.path, &read.picture, &read.palette), c.expected);
        EXPECT_EQ(readRaw(c.path, &read.picture, 4, 4), c.expected);
        EXPECT_EQ(readFont(c.path, &font, &read.palette), c.expected);
        EXPECT_EQ(read.picture.pixels, nullptr);
        EXPECT_EQ(font.glyphs, nullptr);
    }
    // A negative offset cannot be sought: a platform error, never a library code.
    const std::string path = writeFile("any.bmp", makeBmp(4, 4));
    const ErrorCode code = readBmp(path.c_str(), &read.picture, &read.palette, -5);
    EXPECT_NE(code, 0);
    EXPECT_LT(code, 136);
    EXPECT_NE(code, errFileNotFound);
}

TEST(Readers, AReadInterruptedByASignalGoesOn) {
    // A signal during start-up must not turn into "I/O error nr 4.".
    const std::string bytes = "BM and some more bytes";
    FileReader reader;
    std::string got(bytes.size(), '\0');
    // The code starts as a failure and the count at 0, so the test cannot pass if the read never
    // takes place.
    ErrorCode code = 255;
    std::size_t count = 0;
    testsupport::readInterruptedBySignal(bytes, [&](std::FILE* file) {
        reader.file = file;
        code = readBytes(&reader, got.data(), got.size(), &count);
        reader.file = nullptr;   // the pipe is closed by its owner
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(count, bytes.size());
    EXPECT_EQ(got, bytes);
}

// --- KFT fonts -----------------------------------------------------------------------------

Bytes fontHeader(std::uint8_t width, std::uint8_t height, std::uint8_t storage, std::uint8_t hasPalette,
                 std::initializer_list<int> present) {
    // Laid out in place: growing the eight bytes makes GCC 12 at -O3 see a copy out of bounds.
    Bytes b(40, 0);
    const std::uint8_t head[] = {'K', 'F', 'T', 'T', width, height, storage, hasPalette};
    std::copy(std::begin(head), std::end(head), b.begin());
    // 32 bytes of flags follow the 8 bytes of the head, one bit for each character with the
    // highest bit first. Character 65 is byte 8 + 8 = 16, bit 128 >> 1 = 0x40.
    for (int c : present) b[8 + c / 8] |= std::uint8_t(128 >> (c % 8));
    return b;
}

struct ReadFontResult {
    Font font;
    Palette palette;
    // The glyphs come from new[], as the pixels of a picture do, and this object frees them.
    ~ReadFontResult() { delete[] font.glyphs; }
};

TEST(ReadFont, OneBitGlyphsMostSignificantBitLeft) {
    Bytes file = fontHeader(8, 16, 0, 0, {65});
    // One byte a row, with the set bit moving one pixel to the right each time: a diagonal that
    // starts again at row 8. A reversed bit order would mirror it.
    for (int row = 0; row < 16; ++row) file.push_back(std::uint8_t(0x80 >> (row % 8)));
    file.push_back(0x77);   // not glyph data: must not be read as such
    const std::string path = writeFile("bits.kft", file);
    ReadFontResult read;
    ASSERT_EQ(readFont(path.c_str(), &read.font, &read.palette), 0);
    EXPECT_EQ(read.font.glyphWidth, 8);
    EXPECT_EQ(read.font.glyphHeight, 16);
    EXPECT_EQ(read.font.storage, 0);
    for (int c = 0; c < 256; ++c) {
        // Each character has its 8 * 16 = 128 bytes whether or not the file holds it, so a glyph
        // is found by its code alone, and absent ones are blank.
        const std::uint8_t* glyph = read.font.glyphs + c * 128;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 8; ++x) ASSERT_EQ(glyph[y * 8 + x], c == 65 && x == y % 8 ? 1 : 0) << c;
    }
}

TEST(ReadFont, ByteGlyphsAndAnUnshiftedPalette) {
    // With a byte for each pixel a width of 3 is allowed, though one-bit glyphs need a multiple of
    // 8.
    Bytes file = fontHeader(3, 2, 1, 1, {0, 255});
    file.insert(file.end(), {1, 2, 3, 4, 5, 6});
    // The file holds the glyphs of present characters one after another, in order of their codes.
    // This second one therefore belongs to 255, and the characters between take up no bytes in the
    // file, though they do in memory.
    file.insert(file.end(), {9, 9, 9, 9, 9, 8});
    // The values run past 63, so a shift to 6 bits, as the picture readers do, would show.
    for (int i = 0; i < 768; ++i) file.push_back(std::uint8_t(i));
    const std::string path = writeFile("bytes.kft", file);
    ReadFontResult read;
    ASSERT_EQ(readFont(path.c_str(), &read.font, &read.palette), 0);
    EXPECT_EQ(Bytes(read.font.glyphs, read.font.glyphs + 6), (Bytes{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(read.font.glyphs[6], 0);
    EXPECT_EQ(read.font.glyphs[255 * 6 + 5], 8);
    EXPECT_EQ(read.palette.rgb[255], 255);   // as it stands, not shifted
}

TEST(ReadFont, RefusedFonts) {
    // The width of 12 is refused because the glyphs are one-bit ones, where a row would end inside
    // a byte. The zero height is tried with byte glyphs, so the height check must hold for both
    // kinds of storage or at least for that one.
    struct Case {
        const char* what;
        Bytes file;
        ErrorCode expected;
    } cases[] = {
        {"magic", [] { Bytes b = fontHeader(8, 8, 0, 0, {}); b[3] = 'X'; return b; }(), errNotKft},
        {"width not whole bytes", fontHeader(12, 8, 0, 0, {1}), errBadPictureSize},
        {"zero height", fontHeader(8, 0, 1, 0, {}), errBadPictureSize},
        {"empty file", Bytes{}, errNotKft},
    };
    for (const Case& c : cases) {
        const std::string path = writeFile("bad.kft", c.file);
        ReadFontResult read;
        EXPECT_EQ(readFont(path.c_str(), &read.font, &read.palette), c.expected) << c.what;
        EXPECT_EQ(read.font.glyphs, nullptr) << c.what;
    }
}

}  // namespace
