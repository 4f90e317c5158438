// SPDX-License-Identifier: MIT
// Every picture of data.dat cut out by its catalogue offset and length and opened with
// ImageMagick, a decoder that knows nothing of the library: it must see the pixels and the
// palette that the library's own readers give, as someone who studies the art would.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "data_fixture.h"
#include "scratch_folder.h"

using namespace tolvin;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Colour = std::array<int, 3>;

void writeBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// What ImageMagick makes of a file: its size, every pixel's colour and its colour map.
struct MagickView {
    int width = 0;
    int height = 0;
    Bytes rgb;
    std::vector<Colour> colourMap;

    Colour at(int pixel) const { return {rgb[pixel * 3], rgb[pixel * 3 + 1], rgb[pixel * 3 + 2]}; }
};

// The pixels through a binary PPM, the colour map from the verbose description.
MagickView openWithMagick(const std::string& file) {
    MagickView view;
    const std::string ppm = file + ".ppm";
    const std::string described = file + ".txt";
    if (std::system(("convert '" + file + "' -depth 8 'ppm:" + ppm + "'").c_str()) != 0) return view;
    if (std::system(("identify -verbose '" + file + "' > '" + described + "'").c_str()) != 0) return view;

    std::ifstream pixels(ppm, std::ios::binary);
    std::string magic;
    int maximum = 0;
    pixels >> magic >> view.width >> view.height >> maximum;
    pixels.get();
    if (magic != "P6" || maximum != 255) return MagickView{};
    view.rgb.resize(static_cast<std::size_t>(view.width) * view.height * 3);
    pixels.read(reinterpret_cast<char*>(view.rgb.data()), static_cast<std::streamsize>(view.rgb.size()));
    if (!pixels) return MagickView{};

    // "  Colormap:" and then one "    i: (r,g,b) ..." line per entry.
    std::ifstream text(described);
    bool inMap = false;
    for (std::string line; std::getline(text, line);) {
        if (line.find("Colormap:") != std::string::npos) {
            inMap = true;
            continue;
        }
        if (!inMap) continue;
        int index = 0, r = 0, g = 0, b = 0;
        if (std::sscanf(line.c_str(), " %d: ( %d , %d , %d", &index, &r, &g, &b) != 4 ||
            index != static_cast<int>(view.colourMap.size())) {
            break;
        }
        view.colourMap.push_back({r, g, b});
    }
    return view;
}

// The entry with every palette colour made unique, so that a pixel's colour names its index.
Colour uniqueColour(int index) { return {index, 255 - index, index / 2}; }

Bytes withUniquePalette(Bytes entry, PictureFormat format) {
    for (int i = 0; i < 256; ++i) {
        const Colour c = uniqueColour(i);
        for (int k = 0; k < 3; ++k) {
            if (format == PictureFormat::pcx) {
                entry[entry.size() - 768 + i * 3 + k] = static_cast<std::uint8_t>(c[k]);
            } else {
                entry[54 + i * 4 + (2 - k)] = static_cast<std::uint8_t>(c[k]);   // blue, green, red
            }
        }
    }
    return entry;
}

class DataOpenFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(std::system("convert -version >/dev/null 2>&1"), 0)
            << "ImageMagick's convert is missing: scripts/setup.sh installs it";
        ASSERT_GE(data_.size(), static_cast<std::size_t>(objectsStart)) << "build data.dat first";
        ASSERT_TRUE(dir_.made());
    }

    std::string cutOut(int n, bool uniquePalette) const {
        const PictureEntry& e = pictureCatalogue[n - 1];
        Bytes entry(data_.begin() + e.offset, data_.begin() + e.offset + e.length);
        if (uniquePalette) entry = withUniquePalette(entry, e.format);
        const std::string name = dir_.file("entry" + std::to_string(n) + (uniquePalette ? "-unique" : "") +
                                           (e.format == PictureFormat::pcx ? ".pcx" : ".bmp"));
        writeBytes(name, entry);
        return name;
    }

    // Entry n as ImageMagick opens its cut-out file, the same size as the library reads it.
    void open(int n, bool uniquePalette, MagickView* view) const {
        const datafile::ReadPicture& own = datafile::pictures().entry(n);
        ASSERT_EQ(own.code, 0);
        *view = openWithMagick(cutOut(n, uniquePalette));
        ASSERT_EQ(view->width, own.picture.width);
        ASSERT_EQ(view->height, own.picture.height);
    }

    const Bytes data_ = datafile::readBytes(datafile::dataPath());
    const demotest::ScratchFolder dir_{"tolvin-open-files"};
};

// How many of `count` items fail `same`, and where the first one is.
struct Mismatches {
    int count = 0;
    int first = -1;
};

template <typename Same>
Mismatches mismatches(int count, Same same) {
    Mismatches m;
    for (int i = 0; i < count; ++i) {
        if (!same(i) && m.count++ == 0) m.first = i;
    }
    return m;
}

// The file holds 8-bit colours; the library keeps their top 6 bits.
bool sameColour(const Colour& seen, const std::uint8_t* dac) {
    return seen[0] >> 2 == dac[0] && seen[1] >> 2 == dac[1] && seen[2] >> 2 == dac[2];
}

TEST_F(DataOpenFiles, EveryPictureShowsTheLibrarysColoursAndPalette) {
    for (int n = 1; n <= pictureEntryCount; ++n) {
        SCOPED_TRACE("entry " + std::to_string(n));
        const datafile::ReadPicture& own = datafile::pictures().entry(n);
        MagickView view;
        ASSERT_NO_FATAL_FAILURE(open(n, false, &view));
        ASSERT_EQ(view.colourMap.size(), 256u);
        const Mismatches palette =
            mismatches(256, [&](int i) { return sameColour(view.colourMap[i], own.palette.rgb + i * 3); });
        EXPECT_EQ(palette.count, 0) << "palette entries differ, the first is " << palette.first;
        const Mismatches pixels = mismatches(view.width * view.height, [&](int p) {
            return sameColour(view.at(p), own.palette.rgb + own.picture.pixels[p] * 3);
        });
        EXPECT_EQ(pixels.count, 0) << "pixels of another colour, the first at " << pixels.first % view.width << ", "
                                   << pixels.first / view.width;
    }
}

TEST_F(DataOpenFiles, EveryPictureHasTheLibrarysPixelIndices) {
    // Several palettes repeat colours, so the colours alone would not tell two indices apart.
    for (int n = 1; n <= pictureEntryCount; ++n) {
        SCOPED_TRACE("entry " + std::to_string(n));
        const datafile::ReadPicture& own = datafile::pictures().entry(n);
        MagickView view;
        ASSERT_NO_FATAL_FAILURE(open(n, true, &view));
        const Mismatches pixels = mismatches(view.width * view.height, [&](int p) {
            return view.at(p) == uniqueColour(own.picture.pixels[p]);
        });
        EXPECT_EQ(pixels.count, 0) << "pixels of another index, the first at " << pixels.first % view.width << ", "
                                   << pixels.first / view.width;
    }
}

}  // namespace
