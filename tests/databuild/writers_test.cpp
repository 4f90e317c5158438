// SPDX-License-Identifier: MIT
// The builder's writers against the program's own readers and loader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>

#include "engine3d/engine.h"
#include "gfxlib/readers.h"
#include "tools/databuild/indexed_image.h"
#include "tools/databuild/mesh.h"
#include "tools/databuild/picture_files.h"
#include "tools/databuild/shapes.h"
#include "tests/databuild/scratch_file.h"

using namespace tolvin;

namespace {

using namespace databuild;

// Runs that would go on across line ends, runs of exactly 63 and 64, lone bytes at and above
// 192 (at least 240 pixels).
IndexedImage awkwardImage(int width, int height) {
    IndexedImage image = makeImage(width, height, 7);
    for (int i = 100; i < 163; ++i) image.pixels[i] = 9;     // 63 of a kind
    for (int i = 170; i < 234; ++i) image.pixels[i] = 200;   // 64 of a kind, above 192
    for (int i = 240; i < static_cast<int>(image.pixels.size()); i += 3) image.pixels[i] = static_cast<std::uint8_t>(i % 256);
    image.pixels.back() = 255;
    return image;
}

DacPalette rampPalette() {
    DacPalette p;
    for (int i = 0; i < 768; ++i) p.rgb[i] = static_cast<std::uint8_t>((i * 7) % 64);
    return p;
}

// The runs as a program that decodes a line at a time reads them: every line on its own, from
// `from` in `data`. A run that would go past a line end, or one of no pixels, spoils the result.
struct LineByLine {
    std::vector<std::uint8_t> pixels;
    std::size_t end = 0;   // where the runs of the last line stop
    bool clean = true;
};

LineByLine decodeLineByLine(const Bytes& data, std::size_t from, int width, int height) {
    LineByLine out;
    std::size_t at = from;
    for (int y = 0; y < height && out.clean; ++y) {
        int x = 0;
        while (x < width && at < data.size()) {
            int count = 1;
            std::uint8_t value = data[at++];
            if (value >= 192) {
                count = value & 63;
                if (at == data.size()) break;
                value = data[at++];
            }
            if (count == 0 || x + count > width) {
                out.clean = false;
                break;
            }
            out.pixels.insert(out.pixels.end(), static_cast<std::size_t>(count), value);
            x += count;
        }
        if (x != width) out.clean = false;
    }
    out.end = at;
    return out;
}

// Writes the chunk at an offset into a larger file and reads it with the library's reader.
void expectLibraryReads(const IndexedImage& image, const Bytes& file) {
    ScratchFile scratch(file, 1000);
    Picture picture;
    Palette palette;
    ASSERT_EQ(readPcx(scratch.path.c_str(), &picture, &palette, 1000, static_cast<std::int32_t>(file.size())), 0);
    EXPECT_EQ(picture.width, image.width);
    EXPECT_EQ(picture.height, image.height);
    EXPECT_TRUE(std::equal(image.pixels.begin(), image.pixels.end(), picture.pixels));
    EXPECT_EQ(std::memcmp(palette.rgb, rampPalette().rgb, 768), 0);
    delete[] picture.pixels;
}

// Both ways of reading agree, and the palette marker follows the last line's runs directly.
void expectOpensBothWays(const IndexedImage& image, const Bytes& file) {
    ASSERT_GE(file.size(), static_cast<std::size_t>(pcxHeaderSize + pcxTrailerSize));
    EXPECT_EQ(file[66] | file[67] << 8, image.width) << "bytes per line";
    const LineByLine lines = decodeLineByLine(file, pcxHeaderSize, image.width, image.height);
    EXPECT_TRUE(lines.clean) << "a run crosses a line end";
    EXPECT_EQ(lines.pixels, image.pixels);
    EXPECT_EQ(lines.end, file.size() - pcxTrailerSize) << "the runs end where the trailer begins";
    EXPECT_EQ(file[file.size() - pcxTrailerSize], 12);
    expectLibraryReads(image, file);
}

TEST(PcxWriter, FillsItsLengthWithRunsThatKeepToTheirLines) {
    const IndexedImage image = awkwardImage(38, 23);
    const int shortest = static_cast<int>(encodePcxRuns(image).size());
    for (int spare : {0, 1, 13, 38 * 23}) {
        SCOPED_TRACE("spare bytes " + std::to_string(spare));
        const int length = pcxHeaderSize + shortest + spare + pcxTrailerSize;
        const Bytes file = writePcx(image, rampPalette(), length);
        ASSERT_EQ(static_cast<int>(file.size()), length);
        expectOpensBothWays(image, file);
    }
}

TEST(PcxWriter, MeetsEveryLengthUpToTwoBytesAPixel) {
    // Lines of one value, shorter and longer than a run can be: below 192 any length from the
    // shortest to two bytes a pixel, from 192 on (runs only) every other one.
    for (std::uint8_t value : {std::uint8_t{5}, std::uint8_t{200}}) {
        for (int count : {1, 2, 3, 62, 63, 64, 65, 126, 127, 190}) {
            const IndexedImage line = makeImage(count, 1, value);
            const std::size_t shortest = encodePcxRuns(line).size();
            const std::size_t step = value >= 192 ? 2 : 1;
            for (std::size_t length = shortest; length <= 2u * count; length += step) {
                const Bytes runs = encodePcxRuns(line, length);
                ASSERT_EQ(runs.size(), length) << int(value) << " x " << count;
                const LineByLine decoded = decodeLineByLine(runs, 0, count, 1);
                ASSERT_TRUE(decoded.clean) << int(value) << " x " << count << " in " << length;
                ASSERT_EQ(decoded.pixels, line.pixels) << int(value) << " x " << count << " in " << length;
                ASSERT_EQ(decoded.end, length);
            }
            EXPECT_THROW(encodePcxRuns(line, shortest - 1), std::runtime_error);
            EXPECT_THROW(encodePcxRuns(line, 2u * count + 1), std::runtime_error);
        }
    }
    // A picture of mixed lines, whole, at every length it can take.
    const IndexedImage image = awkwardImage(16, 16);
    for (std::size_t length = encodePcxRuns(image).size(); length <= 2u * 256; length += 17) {
        const Bytes runs = encodePcxRuns(image, length);
        ASSERT_EQ(runs.size(), length);
        const LineByLine decoded = decodeLineByLine(runs, 0, 16, 16);
        ASSERT_TRUE(decoded.clean) << length;
        ASSERT_EQ(decoded.pixels, image.pixels) << length;
        ASSERT_EQ(decoded.end, length);
    }
}

TEST(PcxWriter, KeepsRunsToTheirLinesAndHighBytesInRuns) {
    IndexedImage image = makeImage(4, 1, 0);
    image.pixels = {191, 192, 255, 3};
    EXPECT_EQ(encodePcxRuns(image), (Bytes{191, 193, 192, 193, 255, 3}));
    // One value over two lines: a run for each line, not one of four.
    EXPECT_EQ(encodePcxRuns(makeImage(2, 2, 7)), (Bytes{194, 7, 194, 7}));
    // Nothing below 192: runs only, so the length can grow only by pairs of bytes.
    const IndexedImage high = makeImage(2, 2, 250);
    EXPECT_EQ(encodePcxRuns(high, 6).size(), 6u);
    EXPECT_THROW(encodePcxRuns(high, 5), std::runtime_error);
}

TEST(PcxWriter, RefusesAnOverfullEntryAndAnOddWidth) {
    const IndexedImage big = awkwardImage(64, 64);
    const int tooSmall = pcxHeaderSize + static_cast<int>(encodePcxRuns(big).size()) - 1 + pcxTrailerSize;
    EXPECT_THROW(writePcx(big, rampPalette(), tooSmall), std::runtime_error);
    EXPECT_THROW(writePcx(big, rampPalette(), pcxHeaderSize + 2 * 64 * 64 + 1 + pcxTrailerSize), std::runtime_error);
    EXPECT_THROW(writePcx(big, rampPalette(), pcxHeaderSize + pcxTrailerSize - 1), std::runtime_error);
    const IndexedImage odd = awkwardImage(37, 23);
    EXPECT_THROW(writePcx(odd, rampPalette(), pcxHeaderSize + 2 * 37 * 23 + pcxTrailerSize), std::runtime_error);
}

TEST(BmpWriter, ReadsBackBottomUpWithPaddedRows) {
    for (int width : {6, 256}) {
        const IndexedImage image = awkwardImage(width, 50);
        const Bytes file = writeBmp(image, rampPalette());
        EXPECT_EQ(static_cast<int>(file.size()), bmpLength(width, 50));
        ScratchFile scratch(file, 333);
        Picture picture;
        Palette palette;
        ASSERT_EQ(readBmp(scratch.path.c_str(), &picture, &palette, 333), 0) << width;
        EXPECT_TRUE(std::equal(image.pixels.begin(), image.pixels.end(), picture.pixels)) << width;
        EXPECT_EQ(std::memcmp(palette.rgb, rampPalette().rgb, 768), 0);
        delete[] picture.pixels;
    }
    EXPECT_EQ(bmpLength(256, 256), 66614);
    EXPECT_EQ(bmpLength(320, 200), 65078);
}

TEST(KobWriter, LoadsWithItsCountsNormalsAndMapping) {
    Mesh mesh = icosphere(1);
    for (std::size_t i = 0; i < mesh.faces.size(); ++i) mesh.faces[i].uv = {1, 2, 3, 4, 5, static_cast<std::uint8_t>(i)};
    const int length = kobLength(mesh) + 40;
    const Bytes chunk = writeKob(mesh, length);
    ASSERT_EQ(static_cast<int>(chunk.size()), length);
    EXPECT_TRUE(std::all_of(chunk.end() - 40, chunk.end(), [](std::uint8_t b) { return b == 0; }));
    ScratchFile scratch(chunk, 77);
    ASSERT_EQ(engineInit(2, 100, 1), 0);
    ASSERT_EQ(loadObject(scratch.path.c_str(), 1, 77), 0);
    const SceneObject& o = objectTable[1];
    EXPECT_EQ(o.vertexCount, 42);
    EXPECT_EQ(o.polygonCount, 80);
    EXPECT_NEAR(o.boundingRadius, 1.0, 1e-6);
    EXPECT_EQ(o.polygons[79].texV2, 79);
    EXPECT_EQ(o.polygons[79].texU0, 1);
    for (int p = 0; p < o.polygonCount; ++p) {
        // Outward: the normal leaves the sphere where the face is.
        EXPECT_GT(dot3(o.polygons[p].normal, o.vertices[o.polygons[p].vertexIndex[0]]), 0.5);
    }
    engineRelease();
    EXPECT_THROW(writeKob(mesh, kobLength(mesh) - 1), std::runtime_error);
}

TEST(ToneImage, CoarserStepsKeepTheRampEndsAndUseFewerEntries) {
    ToneImage tones = makeToneImage(64, 1, {{10, 64}});
    for (int x = 0; x < 64; ++x) setTone(&tones, x, 0, 0, x / 63.0f);
    const IndexedImage fine = quantise(tones, 1);
    const IndexedImage coarse = quantise(tones, 8);
    EXPECT_EQ(fine.pixels.front(), 10);
    EXPECT_EQ(fine.pixels.back(), 73);
    EXPECT_EQ(coarse.pixels.front(), 10);
    EXPECT_EQ(coarse.pixels.back(), 73);
    auto distinct = [](const IndexedImage& i) { return std::set<int>(i.pixels.begin(), i.pixels.end()).size(); };
    EXPECT_EQ(distinct(fine), 64u);
    EXPECT_EQ(distinct(coarse), 8u);
}

TEST(Triangulate, CutsAConcaveOutlineIntoItsArea) {
    const std::vector<Point2> outline = {{0, 0}, {4, 0}, {4, 3}, {3, 1}, {2, 3}, {1, 1}, {0, 3}};
    const auto triangles = triangulate(outline);
    ASSERT_EQ(triangles.size(), outline.size() - 2);
    double area = 0;
    for (const auto& t : triangles) {
        const Point2 a = outline[t[0]], b = outline[t[1]], c = outline[t[2]];
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
    }
    // The triangles cover exactly the outline's area (shoelace formula).
    double shoelace = 0;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const Point2 a = outline[i], b = outline[(i + 1) % outline.size()];
        shoelace += a.x * b.y - b.x * a.y;
    }
    EXPECT_NEAR(area, std::fabs(shoelace) / 2, 1e-9);
    const std::vector<Point2> crossed = {{0, 0}, {2, 2}, {2, 0}, {0, 2}};
    EXPECT_THROW(triangulate(crossed), std::runtime_error);
}

}  // namespace
