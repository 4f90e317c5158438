// SPDX-License-Identifier: MIT
// The last scene's credit lines under its moving light: how long each one reads, frame by
// frame, as the bump map of data.dat shows it in the scene's palette.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/catalogue.h"
#include "effects/picture_effects.h"
#include "effects/tables.h"
#include "gfxlib/readers.h"
#include "gfxlib/video.h"
#include "tools/databuild/art.h"

using namespace tolvin;

namespace {

using namespace databuild;

constexpr int sceneTicks = 1024;
// The light's path: the scene starts both phases at 2 and moves each on by one a tick, the x
// phase through the cosine table halved around the middle column, the y phase through the
// sine table quartered around the middle row.
constexpr int firstPhase = 2;
int lightX(int phase) { return (CosineTable[phase & 255] >> 1) + 160; }
int lightY(int phase) { return (SineTable[phase & 255] >> 2) + 100; }

// Luminance 0..1 of a palette entry.
double luminance(const DacPalette& p, int index) {
    return (0.3 * p.rgb[index * 3] + 0.59 * p.rgb[index * 3 + 1] + 0.11 * p.rgb[index * 3 + 2]) / 63.0;
}

// A letter of a line: its inked pixels and the ring of plate within 2 pixels around them, its
// outline.
struct Letter {
    std::vector<int> ink, around;
};

std::vector<Letter> lettersOf(const FinaleCredit& line) {
    Mask plate = makeMask(320, 200);
    stamp(&plate, line.mask, line.left, line.top);
    const Mask near = dilate(plate, 2);
    std::vector<Letter> letters;
    // Letters are runs of inked columns.
    int x = 0;
    while (x < 320) {
        auto inked = [&](int c) {
            for (int y = 0; y < 200; ++y)
                if (plate.at(c, y) >= 0.5f) return true;
            return false;
        };
        if (!inked(x)) {
            ++x;
            continue;
        }
        int end = x;
        while (end + 1 < 320 && inked(end + 1)) ++end;
        Letter l;
        for (int c = std::max(0, x - 4); c <= std::min(319, end + 4); ++c)
            for (int y = 0; y < 200; ++y) {
                if (c >= x && c <= end && plate.at(c, y) >= 0.5f) l.ink.push_back(y * 320 + c);
                else if (plate.at(c, y) < 0.5f && near.at(c, y) >= 0.5f) l.around.push_back(y * 320 + c);
            }
        letters.push_back(l);
        x = end + 1;
    }
    return letters;
}

// The luminance at a share (0..1) of the way up the sorted pixels.
double quantile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    const auto at = values.begin() + static_cast<std::ptrdiff_t>(share * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

// How far a letter stands from its outline, either way round: its brighter quarter above the
// ring's middle tone (a lit letter, or a lit rim, on a dark plate), or its darker quarter below
// it (a dark letter on a lit plate).
double contrast(const DacPalette& palette, const std::vector<std::uint8_t>& frame, const Letter& l) {
    std::vector<double> ink, around;
    for (int i : l.ink) ink.push_back(luminance(palette, frame[i]));
    for (int i : l.around) around.push_back(luminance(palette, frame[i]));
    const double ring = quantile(around, 0.5);
    return std::max(quantile(ink, 0.75) - ring, ring - quantile(ink, 0.25));
}

// A letter reads when it stands this far from its outline, in luminance 0..1 (full magenta is
// 0.41, white 1).
constexpr double readableContrast = 0.12;

TEST(FinaleCredits, EveryLineReadsUnderTheMovingLight) {
    const PictureEntry& entry = pictureCatalogue[2];
    Picture height;
    Palette stored;
    const std::string data = std::string(TOLVIN_BUILD_DIR) + "/data.dat";
    ASSERT_EQ(readPcx(data.c_str(), &height, &stored, entry.offset, entry.length), 0);
    std::vector<std::uint8_t> lightPixels(65536);
    Picture lightMap{256, 256, lightPixels.data()};
    buildLightMap(&lightMap);
    buildSineTables();
    std::vector<std::uint8_t> frame(64000, 0);
    backBuffer = frame.data();
    const DacPalette palette = makeScenePalettes().bump;
    const FontFiles fonts{TOLVIN_FONT_HEAVY, TOLVIN_FONT_SANS};
    const std::vector<FinaleCredit> lines = finaleCredits(fonts);
    ASSERT_EQ(lines.size(), 2u);
    std::vector<std::vector<Letter>> letters;
    for (const FinaleCredit& line : lines) letters.push_back(lettersOf(line));

    std::vector<int> total(lines.size(), 0), longest(lines.size(), 0), run(lines.size(), 0), most(lines.size(), 0);
    for (int tick = 0; tick < sceneTicks; ++tick) {
        bumpDraw(&height, &lightMap, lightX(firstPhase + tick), lightY(firstPhase + tick));
        for (std::size_t n = 0; n < lines.size(); ++n) {
            std::size_t reading = 0;
            for (const Letter& l : letters[n]) reading += contrast(palette, frame, l) >= readableContrast;
            const bool reads = reading == letters[n].size();
            most[n] += reading * 4 >= letters[n].size() * 3;
            run[n] = reads ? run[n] + 1 : 0;
            total[n] += reads;
            longest[n] = std::max(longest[n], run[n]);
        }
    }
    backBuffer = nullptr;
    delete[] height.pixels;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        std::printf("line %zu (%zu letters): every letter reads for %.2f s of %.2f, at most %.2f s at a stretch; "
                    "three letters in four for %.2f s\n",
                    n, letters[n].size(), total[n] / 100.0, sceneTicks / 100.0, longest[n] / 100.0, most[n] / 100.0);
        // The light orbits every 2.56 s and lights evenly only 128 pixels around it; the
        // letters' faces, sloped to see it as if they all stood at one point a little below
        // the middle of its orbit, light together as it passes nearest that point: every
        // letter of a line at once for two seconds of the scene or more, three in four for
        // longer.
        EXPECT_GE(most[n], 300) << "credit line " << n;
        EXPECT_GE(total[n], 200) << "credit line " << n;
    }
}

}  // namespace
