// SPDX-License-Identifier: MIT
// A simulated card chosen per test, and the library back in text mode around every test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "gfxlib/plexo.h"
#include "gfxlib/vbe_bios.h"
#include "gfxlib/vbe_test_interface.h"

struct VesaTest : ::testing::Test {
    void SetUp() override { useCard({}); }
    void TearDown() override {
        if (tolvin::currentMode != tolvin::modeText) tolvin::videoClose();
        tolvin::vbeTestUseCard({});
    }

    static void useCard(const tolvin::VbeTestCard& card) {
        if (tolvin::currentMode != tolvin::modeText) tolvin::videoClose();
        tolvin::vbeTestUseCard(card);
        tolvin::currentBank = 0;
    }

    static tolvin::VbeTestCard withoutLinear() {
        tolvin::VbeTestCard card;
        card.linearFrameBuffer = false;
        return card;
    }

    // Fills the back buffer with a pattern in which neighbouring bytes and banks differ.
    static void drawPattern(int seed) {
        for (std::int32_t i = 0; i < tolvin::screenSize; ++i) {
            tolvin::backBuffer[i] = std::uint8_t((i * 7 + (i >> 16) * 31 + seed) & 255);
        }
    }

    // True when every visible line shows the line of the given frame.
    static bool visibleShows(const std::vector<std::uint8_t>& frame) {
        const tolvin::ScanoutView view = tolvin::visibleScreen();
        if (!view.pixels || view.width != tolvin::screenWidth || view.height != tolvin::screenHeight) {
            return false;
        }
        for (int y = 0; y < view.height; ++y) {
            if (std::memcmp(view.pixels + std::size_t(y) * view.pitch,
                            frame.data() + std::size_t(y) * tolvin::bytesPerLine,
                            std::size_t(view.width)) != 0) {
                return false;
            }
        }
        return true;
    }

    static std::vector<std::uint8_t> backBufferCopy() {
        return std::vector<std::uint8_t>(tolvin::backBuffer, tolvin::backBuffer + tolvin::screenSize);
    }

    // DX of every 4F05h call in the log, in order.
    static std::vector<int> windowMoves() {
        std::vector<int> moves;
        for (const tolvin::VbeTestCall& call : tolvin::vbeTestCalls()) {
            if (call.ax == 0x4F05) moves.push_back(call.dx);
        }
        return moves;
    }
};
