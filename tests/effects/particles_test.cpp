// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "effects/particles.h"
#include "effects/random.h"
#include "frame_fixture.h"
#include "gfxlib/errors.h"

using namespace tolvin;

namespace {

// Checks particles that start at random places and fly, in fixed point with 8 fraction bits, to
// the pixels of a picture. A picture goes through particlesInit into the global Particles array,
// particlesStep moves the records and particlesDraw writes colour 255 into the frame that
// FrameTest supplies. The array and RandomState outlive a test, so both are zeroed before each
// one; the exact starts and velocities expected below depend on that.
struct ParticleTest : FrameTest {
    void SetUp() override {
        FrameTest::SetUp();
        RandomState = 0;
        std::memset(static_cast<void*>(Particles), 0, sizeof Particles);
    }
};

TEST(Random, FirstResultsFromAZeroState) {
    RandomState = 0;
    for (const std::int32_t expected : {0, 4232237, 178803790, 758674372, 1565954732, 392261992}) {
        EXPECT_EQ(nextRandom(), expected);
    }
    for (int i = 0; i < 100000; ++i) ASSERT_GE(nextRandom(), 0);
}

TEST_F(ParticleTest, FirstParticleFliesToItsPixel) {
    OwnedPicture picture(218, 20, [](int x, int y) { return (x + y) % 4 != 1; });
    ASSERT_EQ(particlesInit(&picture.picture), 0);
    const Particle& first = Particles[0];
    // The start agrees with the first two numbers from state 0: 0 for the column, and 4232237
    // modulo 200 = 37 for the row.
    EXPECT_EQ(first.x, 0);
    EXPECT_EQ(first.y, 37 * 256);
    // The flight to (102, 150) takes 128 steps: 102 * 256 / 128 = 204 and (150 - 37) * 256 / 128 =
    // 226. A whole pixel of distance adds exactly 2 to the velocity, so no rounding error is left
    // on arrival.
    EXPECT_EQ(first.vx, 204);
    EXPECT_EQ(first.vy, 226);
    EXPECT_EQ(first.active, 1);
    for (int step = 0; step < 128; ++step) particlesStep();
    EXPECT_EQ(first.x, 102 * 256);
    EXPECT_EQ(first.y, 150 * 256);
    // Every active particle sits on its own pixel with no fraction left; the picture is whole.
    for (int k = 0; k < 218 * 20; ++k) {
        const Particle& p = Particles[k];
        EXPECT_EQ(p.active, picture.storage[k] != 0 ? 1 : 0) << k;
        if (!p.active) continue;
        ASSERT_EQ(p.x, (102 + k % 218) * 256) << k;
        ASSERT_EQ(p.y, (150 + k / 218) * 256) << k;
    }
    particlesDraw();
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            // x needs no upper limit here, because 102 + 218 = 320 is the screen's right edge.
            const bool inPicture = x >= 102 && y >= 150 && y < 170 && picture.at(x - 102, y - 150) != 0;
            ASSERT_EQ(at(x, y), inPicture ? 255 : untouched) << x << "," << y;
        }
    }
}

TEST_F(ParticleTest, BlankPictureDrawsNothingAndStillDrawsTwoNumbersPerPixel) {
    OwnedPicture blank(30, 10, [](int, int) { return 0; });
    ASSERT_EQ(particlesInit(&blank.picture), 0);
    const std::uint64_t after = RandomState;
    RandomState = 0;
    // 300 unset pixels must still use up 600 numbers, so the state after particlesInit depends on
    // the picture's size and not on its content.
    for (int i = 0; i < 2 * 300; ++i) nextRandom();
    EXPECT_EQ(after, RandomState);
    particlesStep();
    particlesDraw();
    for (std::uint8_t pixel : frame) ASSERT_EQ(pixel, untouched);
}

TEST_F(ParticleTest, RecordsBeyondThePictureAreLeftAsTheyAre) {
    // From the zeroed array of program start, the records after the picture's stay inactive
    // and are never drawn.
    OwnedPicture small(3, 2, [](int, int) { return 1; });
    ASSERT_EQ(particlesInit(&small.picture), 0);
    for (int k = 6; k < ParticleCount; ++k) ASSERT_EQ(Particles[k].active, 0) << k;
    // After 128 steps the six particles are on six different pixels; before that, two could share
    // one and the count would be lower.
    for (int step = 0; step < 128; ++step) particlesStep();
    particlesDraw();
    EXPECT_EQ(std::count(frame.begin(), frame.end(), 255), 6);

    // Only the first width x height records are filled: after a larger picture, the records
    // beyond a smaller one keep what they held.
    OwnedPicture big(100, 40, [](int x, int) { return x % 3; });
    ASSERT_EQ(particlesInit(&big.picture), 0);
    Particle saved[ParticleCount];
    std::memcpy(static_cast<void*>(saved), Particles, sizeof saved);
    ASSERT_EQ(particlesInit(&small.picture), 0);
    // Record 0 is sure to differ: pixel 0 is unset in the big picture and set in the small one, so
    // its active flag changes.
    EXPECT_NE(std::memcmp(saved, Particles, 6 * sizeof(Particle)), 0);
    EXPECT_EQ(std::memcmp(saved + 6, Particles + 6, (ParticleCount - 6) * sizeof(Particle)), 0);
}

TEST_F(ParticleTest, TooLargeOrEmptyPicturesAreRefusedAndChangeNothing) {
    std::vector<std::uint8_t> pixels(220 * 60, 1);
    // The limits follow from the target corner (102, 150): 320 - 102 = 218 columns and 200 - 150 =
    // 50 rows. In the -3 x -3 case the product is a harmless looking 9, so the sides have to be
    // tested themselves.
    const Picture cases[] = {
        {219, 1, pixels.data()}, {1, 51, pixels.data()}, {100, 48, pixels.data()},   // 4800 pixels
        {0, 5, pixels.data()},   {5, 0, pixels.data()},  {-3, -3, pixels.data()},
        {10, 10, nullptr},
    };
    OwnedPicture before(5, 5, [](int, int) { return 1; });
    ASSERT_EQ(particlesInit(&before.picture), 0);
    Particle saved[ParticleCount];
    std::memcpy(static_cast<void*>(saved), Particles, sizeof saved);
    // An unchanged state shows that the refusal comes before the first random number is taken.
    const std::uint64_t state = RandomState;
    for (const Picture& picture : cases) {
        EXPECT_EQ(particlesInit(&picture), errParticlePictureTooLarge) << picture.width << "x" << picture.height;
        EXPECT_EQ(std::memcmp(saved, Particles, sizeof saved), 0);
        EXPECT_EQ(RandomState, state);
    }
    EXPECT_EQ(particlesInit(nullptr), errParticlePictureTooLarge);
    // The largest accepted shapes.
    for (const auto& [width, height] : {std::pair{218, 21}, {95, 50}, {1, 50}, {218, 1}}) {
        const Picture picture{width, height, pixels.data()};
        EXPECT_EQ(particlesInit(&picture), 0) << width << "x" << height;
    }
}

TEST_F(ParticleTest, SteppedPastTheirTargetsTheyLeaveTheScreenUndrawn) {
    OwnedPicture picture(218, 21, [](int, int) { return 1; });
    ASSERT_EQ(particlesInit(&picture.picture), 0);
    // 1000 steps cover about 7.8 times the distance from start to target, so particles overshoot
    // in all directions.
    for (int step = 0; step < 1000; ++step) particlesStep();
    particlesDraw();   // the frame is exactly 64000 bytes: a stray write shows under ASan
    for (const Particle& p : Particles) {
        if (!p.active) continue;
        // The shift rounds down, so a position of -1 becomes pixel -1 and counts as outside;
        // dividing by 256 would give column 0.
        const int x = p.x >> 8, y = p.y >> 8;
        if (x >= 0 && x < 320 && y >= 0 && y < 200) {
            EXPECT_EQ(at(x, y), 255);
        }
    }
}

}  // namespace
