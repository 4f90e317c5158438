// SPDX-License-Identifier: MIT
// data.dat against its catalogue: offsets, lengths, and every picture as the program reads it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "data_fixture.h"
#include "scratch_folder.h"

using namespace tolvin;

namespace {

using datafile::brightness;
using datafile::pictures;

// Reads four bytes, lowest first: 36 04 01 00 gives 0x00010436, or 66614. The last byte is widened
// to unsigned before its shift, because 0x80 or more moved up by 24 would reach the sign bit of an
// int. No bounds are checked, so at + 3 must lie inside b.
std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

TEST(DataLayout, EveryEntryStartsAtItsOffsetWithItsLength) {
    const std::vector<std::uint8_t> data = datafile::readBytes(datafile::dataPath());
    // A file that cannot be opened reads as an empty vector, so this has to stop the test before
    // anything below indexes into data.
    ASSERT_GT(data.size(), static_cast<std::size_t>(objectsStart)) << "build data.dat first";
    for (int i = 0; i < pictureEntryCount; ++i) {
        const PictureEntry& e = pictureCatalogue[i];
        SCOPED_TRACE("entry " + std::to_string(i + 1));
        const std::size_t at = static_cast<std::size_t>(e.offset);
        // The last picture has no successor and must end exactly where the objects begin, so the
        // chain allows neither gaps nor overlaps.
        const std::size_t next = i + 1 < pictureEntryCount ? pictureCatalogue[i + 1].offset : objectsStart;
        EXPECT_EQ(at + e.length, next) << "the catalogue's own lengths chain";
        if (e.format == PictureFormat::pcx) {
            // PCX header fields: manufacturer 10, version 5, 8 bits per pixel and, at byte 65, a
            // single colour plane. That is the 256-colour form, whose palette follows the pixels.
            EXPECT_EQ(data[at], 10);
            EXPECT_EQ(data[at + 1], 5);
            EXPECT_EQ(data[at + 3], 8);
            EXPECT_EQ(data[at + 65], 1);
            // The palette is 256 * 3 = 768 bytes at the very end, and its marker is the one byte
            // before them, hence 769.
            EXPECT_EQ(data[next - 769], 12) << "the palette marker ends the entry's listed length";
        } else {
            EXPECT_EQ(data[at], 'B');
            EXPECT_EQ(data[at + 1], 'M');
            // A BMP stores its own file size at byte 2, which ties the catalogue's length to the
            // data itself.
            EXPECT_EQ(le32(data, at + 2), static_cast<std::uint32_t>(e.length));
        }
    }
    for (const ObjectEntry& o : objectCatalogue) {
        SCOPED_TRACE("object slot " + std::to_string(o.slot));
        const std::size_t at = static_cast<std::size_t>(o.offset);
        EXPECT_EQ(std::string(data.begin() + at, data.begin() + at + 3), "KOB");
        // Just the low four bits count here: 0x0F and 0x1F both pass.
        EXPECT_EQ(data[at + 3] & 0x0F, 0x0F);
    }
}

TEST(DataPictures, EachReadsBackWithTheSizeOfItsUse) {
    for (int n = 1; n <= pictureEntryCount; ++n) {
        SCOPED_TRACE("entry " + std::to_string(n));
        const datafile::ReadPicture& r = pictures().entry(n);
        // Stops at the first unreadable picture, since its size would mean nothing to the check
        // below.
        ASSERT_EQ(r.code, 0);
        EXPECT_EQ(checkPictureUse(r.picture, pictureCatalogue[n - 1].use), 0)
            << r.picture.width << " x " << r.picture.height;
    }
}

TEST(DataPictures, ScenesFindTheColoursTheyDrawWith) {
    // Scene 1: particles in 255 and a cleared screen in 0, neither used by the chrome.
    const datafile::ReadPicture& opening = pictures().entry(15);
    // The range is 256 x 256 pixels taken through a bare pointer, so entry 15 must be at least
    // that large.
    std::set<int> used(opening.picture.pixels, opening.picture.pixels + 65536);
    EXPECT_FALSE(used.count(0));
    EXPECT_FALSE(used.count(255));
    // Components go up to 63 and the weights 3, 6 and 1 add up to 10, so brightness ends at 630
    // and a gap above 500 spans most of the scale.
    EXPECT_GT(brightness(opening.palette, 255), brightness(opening.palette, 0) + 500);

    // The text panel stamps colour 191 into a copy of textures[1]: 191 must stand out.
    const datafile::ReadPicture& panel = pictures().entry(8);
    const datafile::ReadPicture& spin = pictures().entry(18);
    const std::uint8_t* begin = panel.picture.pixels;
    EXPECT_EQ(std::count(begin, begin + 65536, 191), 0);
    for (int y = 90; y <= 170; ++y) {
        for (int x = 50; x <= 233; ++x) {
            // The panel's indices are looked up in entry 18's palette, not in the one stored with
            // the panel. Rows are 256 wide: the first texel tested, (50, 90), is at 90 * 256 + 50
            // = 23090.
            EXPECT_LT(brightness(spin.palette, begin[y * 256 + x]) + 200, brightness(spin.palette, 191))
                << "panel texel " << x << ", " << y;
        }
    }

    // The wobble's cleared edges and the silhouette over the sun are colour 0: dark there.
    EXPECT_LT(brightness(pictures().entry(16).palette, 0), 60);
    // Over the dark nebula of the spinning-objects scene the silhouette is a bright colour 0.
    const Picture& nebula = pictures().entry(2).picture;
    long sum = 0;
    // Again the picture's indices go through entry 18's palette. The sum stays below 630 * 64000,
    // about 40 million, so it fits a 32-bit long.
    for (int i = 0; i < 64000; ++i) sum += brightness(spin.palette, nebula.pixels[i]);
    EXPECT_GT(brightness(spin.palette, 0), sum / 64000 + 250);
}

TEST(DataPictures, HeightMapLettersStayInsideTheLightsSweep) {
    // The finale's light travels x 32 to 288 and y 36 to 164; its frame stands at most 90
    // high and the plate is brushed in pairs of rows, low and high by turns, so anything above
    // that, and as high two rows above and below, is lettering.
    const Picture& map = pictures().entry(3).picture;
    auto high = [&](int x, int y) { return y >= 0 && y < 200 && map.pixels[y * 320 + x] > 100; };
    int left = 320, right = -1, top = 200, bottom = -1;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            if (high(x, y) && high(x, y - 2) && high(x, y + 2)) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << "no lettering";
    EXPECT_GE(left, 32);
    EXPECT_LE(right, 288);
    EXPECT_GE(top, 24);
    EXPECT_LE(bottom, 176);
    EXPECT_GT(right - left, 200) << "the name fills the sweep";
}

TEST(DataPictures, WaterPaletteIsOneRampFromDarkToBright) {
    const Palette& water = pictures().entry(21).palette;
    EXPECT_EQ(brightness(water, 0), 0);
    // Equal neighbours are allowed; a step down is what fails.
    for (int i = 1; i < 256; ++i) EXPECT_GE(brightness(water, i), brightness(water, i - 1)) << "entry " << i;
    // All three components must be at their 6-bit maximum, 63 * (3 + 6 + 1) = 630, so the ramp
    // ends in full white.
    EXPECT_EQ(brightness(water, 255), 63 * 10);
}

TEST(DataPictures, MasksAndSheetsHaveInkAndRoom) {
    for (int n : {4, 7}) {
        const Picture& logo = pictures().entry(n).picture;
        const long ink = std::count_if(logo.pixels, logo.pixels + 128 * 128, [](std::uint8_t v) { return v != 0; });
        // Of 16384 pixels, between 3277 and 12287 must be set: enough for a solid shape, with room
        // left around it.
        EXPECT_GT(ink, 128 * 128 / 5) << "entry " << n << " is a bold emblem";
        EXPECT_LT(ink, 128 * 128 * 3 / 4) << "entry " << n;
    }
    const Picture& particles = pictures().entry(10).picture;
    const long dots = std::count_if(particles.pixels, particles.pixels + particles.width * particles.height,
                                    [](std::uint8_t v) { return v != 0; });
    EXPECT_GT(dots, 500);
    // Placed at (102, 150), the lettering is centred on the 320-wide screen.
    EXPECT_EQ(102 + particles.width / 2, 160);
}

TEST(DataBuilder, WritesTheSameBytesEveryRun) {
    const demotest::ScratchFolder dir("tolvin-databuild-test");
    ASSERT_TRUE(dir.made());
    const std::string tool = std::string(TOLVIN_BUILD_DIR) + "/tolvin-databuild";
    for (const char* name : {"first.dat", "second.dat"}) {
        const std::string command = tool + " --out '" + dir.file(name) + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    const auto first = datafile::readBytes(dir.file("first.dat"));
    EXPECT_EQ(first, datafile::readBytes(dir.file("second.dat")));
    // Repeatable output can still differ from the data.dat that the other tests read; this catches
    // one built before the tool or its input changed.
    EXPECT_EQ(first, datafile::readBytes(datafile::dataPath())) << "build/data.dat is out of date";
}

}  // namespace
