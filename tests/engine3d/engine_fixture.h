// SPDX-License-Identifier: MIT
// The engine and a 320 x 200 screen of the test's own, fresh for every test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gfxlib/video.h"
#include "kob_writer.h"
#include "screen_geometry.h"

namespace kob {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { start(4, 64, 1); }
    void TearDown() override {
        tolvin::engineRelease();
        tolvin::backBuffer = nullptr;
    }

    void start(std::int32_t objects, std::int32_t polygons, std::int32_t lights) {
        tolvin::engineRelease();
        ASSERT_EQ(tolvin::engineInit(objects, polygons, lights), 0);
        ensureAngleTables();
        tolvin::focalLength = 256;
        useScreen();
        clearScreen(0);
        tolvin::cameraInit(&camera);
    }

    // Loads a model into a slot and reports the loader's code.
    tolvin::ErrorCode load(const Model& model, std::int32_t slot) {
        TempFile file(chunk(model));
        EXPECT_TRUE(file.written);
        return tolvin::loadObject(file.path.c_str(), slot, 0);
    }

    void useScreen() {
        screen.assign(64000, 0);
        useMode13hGeometry(screen.data());
    }

    void clearScreen(std::uint8_t value) {
        std::memset(tolvin::backBuffer, value, static_cast<std::size_t>(tolvin::screenSize));
    }
    std::uint8_t pixel(int x, int y) const { return tolvin::backBuffer[tolvin::rowOffset[y] + x]; }

    tolvin::Camera camera{};
    std::vector<std::uint8_t> screen;
};

}  // namespace kob
