// SPDX-License-Identifier: MIT
// The effects that share their rows among the drawing threads draw, for any number of threads,
// the bytes they draw alone: every case below is drawn on one thread and again on 2 to 5, and
// everything it wrote (frame, destination, both pages of the water) must match. And every
// vector unit draws the bytes of the plain code, alone and on several threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <functional>
#include <vector>

#include "effects/picture_effects.h"
#include "effects/tables.h"
#include "effects/vector_unit.h"
#include "effects/water.h"
#include "frame_fixture.h"
#include "gfxlib/drawing_threads.h"

using namespace tolvin;

namespace {

// The pictures and tables the cases draw from, built once.
struct Inputs {
    OwnedPicture picture{320, 200, pattern};
    OwnedPicture bumpy{320, 200, [](int x, int y) { return (x * x + 3 * y * y + x * y) % 251; }};
    OwnedPicture texture{256, 256, [](int x, int y) { return x ^ (y * 3); }};
    OwnedPicture drop{7, 5, [](int x, int y) { return (x + y) % 3; }};
    std::vector<std::uint8_t> lightMapPixels = std::vector<std::uint8_t>(65536);
    // Points into lightMapPixels, so it must stay declared after that vector.
    Picture lightMap{256, 256, lightMapPixels.data()};
    std::vector<std::int32_t> depthTable = std::vector<std::int32_t>(64000);
    std::vector<std::int32_t> radiusTable = std::vector<std::int32_t>(64000);

    Inputs() {
        buildLightMap(&lightMap);
        buildTunnelTable(1, depthTable.data());
        buildTunnelTable(0, radiusTable.data());
    }
};

// Built on the first call and then shared by every run. The cases must only read these inputs,
// since a change made by one run would carry over into the next and make the bytes differ.
Inputs& inputs() {
    static Inputs built;
    return built;
}

// What the cases draw into, set up afresh for each run. The destination is a whole 256 x 256
// texture's size, so that it can stand in for the tunnel's texture too.
struct Canvas {
    Inputs& in = inputs();
    // Refers to the fixture's frame, which is also the back buffer, so effects that draw to the
    // back buffer are seen here.
    std::vector<std::uint8_t>& frame;
    std::vector<std::uint8_t> destination = std::vector<std::uint8_t>(65536);
    std::vector<std::uint8_t> drawn;

    explicit Canvas(std::vector<std::uint8_t>& frameBytes) : frame(frameBytes) {
        // Neither all zero nor one value, so a row left unwritten or written twice shows.
        for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = std::uint8_t(i * 31 + i / 320);
        for (std::size_t i = 0; i < destination.size(); ++i) destination[i] = std::uint8_t(i * 17 + 5);
        // The water state is global and carries over from call to call. Without this reset a
        // second run would go on from the first run's heights and could not match it.
        std::memset(WaterField, 0, sizeof WaterField);
        WaterPage = 0;
        WaterDamping = 4;
        WaterDropAngleX = 0;
        WaterDropAngleY = 0;
    }

    // Adds everything the effects may have written so far to drawn.
    void keep() {
        // Appends, so a case that calls this after each step keeps every intermediate result. The
        // order is fixed: 64000 bytes of frame, 65536 of destination, the water heights, then the
        // page number.
        drawn.insert(drawn.end(), frame.begin(), frame.end());
        drawn.insert(drawn.end(), destination.begin(), destination.end());
        const auto* field = reinterpret_cast<const std::uint8_t*>(WaterField);
        drawn.insert(drawn.end(), field, field + sizeof WaterField);
        drawn.push_back(WaterPage);
    }

    const Picture* picture() const { return &in.picture.picture; }
    std::uint8_t* out() { return destination.data(); }
    // Lets a case use the frame as source while it is also drawn into; what a pixel reads then
    // depends on which rows were written before it.
    Picture frameAsPicture() { return Picture{320, 200, frame.data()}; }
    Picture destinationAsTexture() { return Picture{256, 256, destination.data()}; }
};

// Heights far beyond the render's 16-bit lanes on every seventh row and small ones elsewhere,
// so that the exact rows and the lane rows meet at band edges.
void stirWater(std::uint32_t seed) {
    for (int page = 0; page < 2; ++page) {
        for (int i = 0; i < 64000; ++i) {
            // The unsigned product wraps, so a given seed produces the same heights on every run
            // and platform.
            seed = seed * 1664525u + 1013904223u;
            // Dropping 8 bits leaves a value from 0 to 16777215. On rows 3, 10, 17 and so on it is
            // moved to -8388608 to 8388607; elsewhere its low 12 bits give -2048 to 2047.
            const std::int32_t value = static_cast<std::int32_t>(seed >> 8);
            WaterField[page][i] = (i / 320) % 7 == 3 ? value - (1 << 23) : (value & 4095) - 2048;
        }
    }
}

// Slopes about the size where a sample leaves the 320 columns to either side or the rows 1..198
// that the widest lanes take unchecked, row by row: calm rows, rows just inside and rows just
// beyond, the first and last rows among them; and gentle rows of heights past 2^14 and 2^16,
// where the narrow and then the wide lanes end.
void stirNearTheLanesEdges(std::uint32_t seed) {
    std::memset(WaterField[0], 0, sizeof WaterField[0]);
    for (int i = 0; i < 64000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // Heights about a level, up to a reach from it.
        const struct {
            int level, reach;
        } rows[] = {{0, 200}, {0, 1300}, {0, 2570}, {0, 2700}, {17000, 300}, {-70000, 300}, {-9000, 9000}};
        const int y = i / 320;
        const auto [level, reach] = rows[(y * 7 + y / 3) % std::size(rows)];
        WaterField[1][i] = level + static_cast<std::int32_t>((seed >> 9) % (2u * reach + 1)) - reach;
    }
    // Under rows 1 and 198 nearly the same new heights, so that their samples lie in the row
    // or the one beyond; the new heights are the old ones negated and damped by a sixteenth.
    for (int x = 0; x < 320; ++x) {
        seed = seed * 1664525u + 1013904223u;
        const std::int32_t step = static_cast<std::int32_t>(seed >> 28) % 9;
        WaterField[1][2 * 320 + x] = WaterField[1][320 + x] + step;
        const std::int32_t above = WaterField[1][198 * 320 + x];
        WaterField[1][199 * 320 + x] = -(above - (above >> 4)) - step;
    }
}

void waterSteps(Canvas& c, int steps, std::uint8_t damping) {
    WaterDamping = damping;
    for (int step = 0; step < steps; ++step) {
        // The angles wrap at 256: after seven steps 7 * 37 = 259 has become 3.
        WaterDropAngleX = std::uint8_t(WaterDropAngleX + 37);
        WaterDropAngleY = std::uint8_t(WaterDropAngleY + 11);
        waterDrop();
        // The stamps start near the lower right corner and move up and left, to (116, 77) at step
        // 4 and (-84, -43) at step 8, so the later ones lie wholly off the screen.
        if (step % 4 == 0) waterStamp(&c.in.drop.picture, 316 - 50 * step, 197 - 30 * step);
        waterUpdateDraw(c.picture());
        // Kept after each step, because later drawing would overwrite a frame that differed for
        // one step only.
        c.keep();
    }
}

struct Case {
    // Shown in the failure messages, to tell which case differed.
    const char* name;
    std::function<void(Canvas&)> draw;
};

const Case cases[] = {
    {"wobble", [](Canvas& c) { wobbleDraw(c.picture()->pixels, 0, 0); }},
    {"wobble with odd phases", [](Canvas& c) { wobbleDraw(c.picture()->pixels, 187, 3); }},
    {"wobble with wild phases", [](Canvas& c) { wobbleDraw(c.picture()->pixels, 2147483600, -2147483600); }},
    {"wobble of its own frame", [](Canvas& c) { wobbleDraw(c.frame.data(), 91, 17); }},
    {"rotozoom", [](Canvas& c) { rotozoomDraw(c.picture(), c.out(), 256, 0); }},
    {"rotozoom turned and shrunk", [](Canvas& c) { rotozoomDraw(c.picture(), c.out(), 127, 37); }},
    {"rotozoom enlarged", [](Canvas& c) { rotozoomDraw(c.picture(), c.out(), 512, 200); }},
    {"rotozoom at scale 0", [](Canvas& c) { rotozoomDraw(c.picture(), c.out(), 0, 64); }},
    {"rotozoom mirrored", [](Canvas& c) { rotozoomDraw(c.picture(), c.out(), -300, 91); }},
    {"rotozoom past 32 bits", [](Canvas& c) { rotozoomDraw(c.picture(), c.out(), 2147483647, 13); }},
    {"rotozoom into the back buffer", [](Canvas& c) { rotozoomDraw(c.picture(), c.frame.data(), 300, 250); }},
    {"rotozoom of its own destination",
     [](Canvas& c) {
         Picture self = c.frameAsPicture();
         rotozoomDraw(&self, c.frame.data(), 200, 20);
     }},
    {"tunnel by depth",
     [](Canvas& c) {
         CurrentTunnelTable = c.in.depthTable.data();
         tunnelDraw(&c.in.texture.picture, c.frame.data(), 0x0103);
     }},
    {"tunnel by radius, offset at the top",
     [](Canvas& c) {
         CurrentTunnelTable = c.in.radiusTable.data();
         tunnelDraw(&c.in.texture.picture, c.out(), 0xFFFF);
     }},
    {"tunnel of its own destination",
     [](Canvas& c) {
         CurrentTunnelTable = c.in.depthTable.data();
         Picture self = c.destinationAsTexture();
         tunnelDraw(&self, c.out(), 0x4321);
     }},
    {"bump", [](Canvas& c) { bumpDraw(&c.in.bumpy.picture, &c.in.lightMap, 160, 100); }},
    {"bump lit from far off", [](Canvas& c) { bumpDraw(&c.in.bumpy.picture, &c.in.lightMap, -5000, 7000); }},
    {"bump lit from a corner", [](Canvas& c) { bumpDraw(&c.in.bumpy.picture, &c.in.lightMap, 319, 0); }},
    {"bump of its own frame",
     [](Canvas& c) {
         Picture self = c.frameAsPicture();
         bumpDraw(&self, &c.in.lightMap, 100, 60);
     }},
    {"water with drops and stamps", [](Canvas& c) { waterSteps(c, 40, 4); }},
    {"water undamped", [](Canvas& c) { waterSteps(c, 12, 0); }},
    {"water with a damping beyond 31", [](Canvas& c) { waterSteps(c, 6, 40); }},
    {"water beyond the lanes",
     [](Canvas& c) {
         stirWater(12345);
         waterSteps(c, 3, 4);
     }},
    {"water near the lanes' edges",
     [](Canvas& c) {
         stirNearTheLanesEdges(4242);
         waterSteps(c, 3, 4);
     }},
    {"water over its own frame",
     [](Canvas& c) {
         stirWater(777);
         WaterDamping = 3;
         for (int step = 0; step < 3; ++step) {
             Picture self = c.frameAsPicture();
             waterUpdateDraw(&self);
             c.keep();
         }
     }},
};

struct EffectsInBands : FrameTest {
    static void SetUpTestSuite() {
        buildWobbleTable();
        buildSineTables();
    }
    void TearDown() override {
        // Puts the thread count and the other globals back, so tests that run later in the same
        // process do not depend on this suite.
        setDrawingThreads(1);
        CurrentTunnelTable = nullptr;
        std::memset(WaterField, 0, sizeof WaterField);
        WaterPage = 0;
        WaterDamping = 4;
        FrameTest::TearDown();
    }

    std::vector<std::uint8_t> drawnOn(std::int32_t threads, const Case& effect) {
        // Checks that the asked number is really in use; with fewer threads the comparison would
        // prove less than it says. EXPECT is needed because ASSERT cannot be used in a function
        // that returns a value.
        EXPECT_EQ(setDrawingThreads(threads), threads);
        Canvas canvas(frame);
        effect.draw(canvas);
        // The only record for cases that do not keep steps themselves; for the water cases it
        // repeats the last step.
        canvas.keep();
        // A member of a local is not moved by a plain return, so std::move saves copying a buffer
        // that grows with each kept step.
        return std::move(canvas.drawn);
    }
};

TEST_F(EffectsInBands, DrawTheSameBytesOnAnyNumberOfThreads) {
    for (const Case& effect : cases) {
        const std::vector<std::uint8_t> alone = drawnOn(1, effect);
        // 200 rows do not divide evenly by 3, so bands of unequal height are covered too.
        for (std::int32_t threads = 2; threads <= 5; ++threads) {
            const std::vector<std::uint8_t> shared = drawnOn(threads, effect);
            // Must stop the test on a mismatch, because the loop below indexes both buffers up to
            // the size of the first.
            ASSERT_EQ(shared.size(), alone.size()) << effect.name;
            // Ends as the index of the first different byte, or as the full size if there is none.
            // In the first kept block, byte 70000 is byte 6000 of the destination, since the frame
            // takes the first 64000.
            std::size_t differing = 0;
            while (differing < alone.size() && shared[differing] == alone[differing]) ++differing;
            EXPECT_EQ(differing, alone.size())
                << effect.name << " on " << threads << " threads: first difference at byte " << differing;
        }
    }
}

TEST_F(EffectsInBands, EveryVectorUnitDrawsTheBytesOfThePlainCode) {
    struct UnitReset {
        ~UnitReset() { setVectorUnit(widestVectorUnit()); }
    } reset;
    EXPECT_EQ(vectorUnit(), widestVectorUnit());  // the default
    EXPECT_EQ(setVectorUnit(VectorUnit::plain), VectorUnit::plain);
    std::vector<std::vector<std::uint8_t>> plain;
    for (const Case& effect : cases) plain.push_back(drawnOn(1, effect));
    for (const VectorUnit unit : {VectorUnit::baseline, VectorUnit::avx2, VectorUnit::avx512}) {
        // A unit the processor lacks gives the widest it has.
        const VectorUnit inForce = setVectorUnit(unit);
        ASSERT_EQ(inForce, std::min(unit, widestVectorUnit()));
        if (inForce != unit) {
            std::printf("this processor has no vector unit %d; its test is left out\n",
                        static_cast<int>(unit));
            continue;
        }
        for (std::size_t k = 0; k < std::size(cases); ++k) {
            for (const std::int32_t threads : {1, 3}) {
                const std::vector<std::uint8_t> drawn = drawnOn(threads, cases[k]);
                ASSERT_EQ(drawn.size(), plain[k].size()) << cases[k].name;
                std::size_t differing = 0;
                while (differing < drawn.size() && drawn[differing] == plain[k][differing]) ++differing;
                EXPECT_EQ(differing, drawn.size())
                    << cases[k].name << " with unit " << static_cast<int>(unit) << " on " << threads
                    << " threads: first difference at byte " << differing;
            }
        }
    }
}

}  // namespace
