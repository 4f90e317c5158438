// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "engine_fixture.h"

using namespace tolvin;

namespace {

using kob::ensureAngleTables;

Vec3 apply(const Matrix4& m, Vec3 p) {
    Vec3 out;
    transformPoints(&m, &p, &out, 1);
    return out;
}

void expectNear(const Vec3& got, const Vec3& want) {
    EXPECT_NEAR(got.x, want.x, 1e-12);
    EXPECT_NEAR(got.y, want.y, 1e-12);
    EXPECT_NEAR(got.z, want.z, 1e-12);
}

TEST(Rotation, EachAxisTurnsTheWayItsSignSays) {
    ensureAngleTables();
    struct Case {
        Angle8 ax, ay, az;
        Vec3 in, out;
    } cases[] = {
        {0, 0, 0, {1, 2, 3}, {1, 2, 3}},
        {64, 0, 0, {0, 1, 0}, {0, 0, 1}},    // +y toward +z about x
        {64, 0, 0, {0, 0, 1}, {0, -1, 0}},
        {0, 64, 0, {0, 0, 1}, {1, 0, 0}},    // +z toward +x about y
        {0, 64, 0, {1, 0, 0}, {0, 0, -1}},
        {0, 0, 64, {1, 0, 0}, {0, 1, 0}},    // +x toward +y about z
        {0, 0, 192, {1, 0, 0}, {0, -1, 0}},
        {128, 0, 0, {0, 1, 0}, {0, -1, 0}},
        // x first, then y: (0,1,0) goes to +z about x, then to +x about y.
        {64, 64, 0, {0, 1, 0}, {1, 0, 0}},
        // y first would have left (0,1,0) alone and then sent it to +z.
        {64, 64, 0, {0, 0, 1}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.ax) << "," << int(c.ay) << "," << int(c.az));
        Matrix4 m;
        matRotation(&m, c.ax, c.ay, c.az);
        expectNear(apply(m, c.in), c.out);
        EXPECT_EQ(m.m[3][0], 0.0);
        EXPECT_EQ(m.m[0][3], 0.0);
        EXPECT_EQ(m.m[3][3], 1.0);
    }
}

TEST(Rotation, EqualsTheProductOfSingleAxisTurns) {
    ensureAngleTables();
    Matrix4 combined, x, y, z;
    matRotation(&combined, 37, 201, 90);
    matRotation(&x, 37, 0, 0);
    matRotation(&y, 0, 201, 0);
    matRotation(&z, 0, 0, 90);
    matMultiply(&x, &y);
    matMultiply(&x, &z);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(combined.m[r][c], x.m[r][c], 1e-15);
    }
}

TEST(Matrix, TranslationScaleAndSquaringInPlace) {
    ensureAngleTables();
    Matrix4 t;
    matTranslation(&t, 5, -6, 7);
    expectNear(apply(t, {1, 2, 3}), {6, -4, 10});
    Matrix4 s;
    matScale(&s, 2.5);
    expectNear(apply(s, {1, -2, 4}), {2.5, -5, 10});
    EXPECT_EQ(s.m[3][3], 1.0);

    // a x a with a aliased: a quarter turn squared is a half turn, a translation doubles.
    Matrix4 r;
    matRotation(&r, 0, 0, 64);
    matMultiply(&r, &r);
    expectNear(apply(r, {1, 0, 0}), {-1, 0, 0});
    matMultiply(&t, &t);
    expectNear(apply(t, {0, 0, 0}), {10, -12, 14});

    // Row vectors: a x b applies a first. Translate, then scale, scales the translation too.
    Matrix4 ts;
    matTranslation(&ts, 1, 0, 0);
    matMultiply(&ts, &s);
    expectNear(apply(ts, {0, 0, 0}), {2.5, 0, 0});
}

TEST(TransformPoints, WholeArrayAndNothingForNoCount) {
    Matrix4 t;
    matTranslation(&t, 1, 2, 3);
    const Vec3 in[3] = {{0, 0, 0}, {1, 1, 1}, {-4, 5, 0.5}};
    Vec3 out[3] = {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}};
    transformPoints(&t, in, out, 0);
    transformPoints(&t, in, out, -3);
    EXPECT_EQ(out[0].x, 9.0);
    transformPoints(&t, in, out, 3);
    expectNear(out[2], {-3, 7, 3.5});
}

TEST(Projection, TruncatesTowardZeroAroundTheCentre) {
    const std::int32_t savedX = centerX, savedY = centerY, savedFocal = focalLength;
    centerX = 160;
    centerY = 100;
    focalLength = 256;
    struct Case {
        Vec3 in;
        ScreenPoint out;
    } cases[] = {
        {{10, -10, 100}, {185, 75}},
        {{-10, 10, 100}, {135, 125}},   // -25.6 goes to -25, not -26
        {{0, 0, 5}, {160, 100}},
        {{1, 1, 256}, {161, 101}},
        {{-1, -1, 257}, {160, 100}},    // -0.996 truncates to 0
        {{3, 0, -3}, {-96, 100}},       // behind the viewer: no test, as the renderer never draws it
        {{1.5e9, -1.5e9, 256}, {1500000160, -1499999900}},   // far off screen, still exact
        {{2147483487, -2147483700, 256}, {INT32_MAX, -2147483600}},   // at the int32 ends
        {{-2147483808, 2147483547, 256}, {INT32_MIN, INT32_MAX}},
        // Only what int32 cannot hold is held at its ends; not a number at the low end.
        {{2147483488, -2147483809, 256}, {INT32_MAX, INT32_MIN}},
        {{1e300, -1e300, 1e-300}, {INT32_MAX, INT32_MIN}},
        {{NAN, INFINITY, 1}, {INT32_MIN, INT32_MAX}},
    };
    for (const Case& c : cases) {
        ScreenPoint p{};
        projectPoints(&c.in, &p, 1);
        EXPECT_EQ(p.x, c.out.x) << c.in.x << " " << c.in.z;
        EXPECT_EQ(p.y, c.out.y) << c.in.y << " " << c.in.z;
    }
    // z exactly 0 leaves the point as it was.
    const Vec3 atEye{5, 5, 0};
    ScreenPoint kept{-7, 42};
    projectPoints(&atEye, &kept, 1);
    EXPECT_EQ(kept.x, -7);
    EXPECT_EQ(kept.y, 42);
    centerX = savedX;
    centerY = savedY;
    focalLength = savedFocal;
}

TEST(Vectors, DotAndLength) {
    EXPECT_EQ(dot3({1, 2, 3}, {4, -5, 6}), 12.0);
    EXPECT_EQ(length3({3, 4, 12}), 13.0);
    EXPECT_EQ(length3({0, 0, 0}), 0.0);
}

TEST(Angles, TablesHoldSineAndCosineOfPiIOver128) {
    ensureAngleTables();
    EXPECT_EQ(AngleCos[0], 1.0);
    EXPECT_NEAR(AngleSin[64], 1.0, 1e-15);
    // Angle bytes wrap: 255 + 1 is a full turn.
    Angle8 a = 255;
    ++a;
    Matrix4 m;
    matRotation(&m, a, 0, 0);
    expectNear(apply(m, {0, 1, 0}), {0, 1, 0});
}

}  // namespace
