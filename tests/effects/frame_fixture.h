// SPDX-License-Identifier: MIT
// A 320 x 200 back buffer of its own for each test, and patterned pictures to draw from.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gfxlib/types.h"
#include "gfxlib/video.h"

// Points backBuffer at a frame filled with a marker value, so untouched pixels show.
struct FrameTest : ::testing::Test {
    static constexpr std::uint8_t untouched = 0xEE;
    std::vector<std::uint8_t> frame = std::vector<std::uint8_t>(64000, untouched);
    std::uint8_t* savedBackBuffer = nullptr;

    void SetUp() override {
        savedBackBuffer = tolvin::backBuffer;
        tolvin::backBuffer = frame.data();
    }
    void TearDown() override { tolvin::backBuffer = savedBackBuffer; }

    std::uint8_t at(int x, int y) const { return frame[y * 320 + x]; }
};

// A picture that owns its pixels, filled by value(x, y).
struct OwnedPicture {
    std::vector<std::uint8_t> storage;
    tolvin::Picture picture;

    template <class Fn>
    OwnedPicture(int width, int height, Fn value) : storage(std::size_t(width) * height) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) storage[std::size_t(y) * width + x] = std::uint8_t(value(x, y));
        picture = tolvin::Picture{width, height, storage.data()};
    }
    std::uint8_t at(int x, int y) const { return storage[std::size_t(y) * picture.width + x]; }
};

// A pattern in which near pixels differ, so a sample from the wrong place shows.
inline int pattern(int x, int y) {
    return (x * 7 + y * 13 + (x * y) % 5) & 255;
}
