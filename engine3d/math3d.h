// SPDX-License-Identifier: MIT
/// @file
/// Double-precision vectors and 4 x 4 matrices; points are row vectors (point x matrix), the
/// translation in row 3. Every operation rounds on its own (the libraries build with
/// -ffp-contract=off), so the same inputs give the same pictures on every machine.
#pragma once

#include <cstdint>

#include "gfxlib/types.h"
#include "gfxlib/global_names.h"

namespace tolvin {

/// A point or direction in 3D.
struct Vec3 {
    double x;   ///< x, to the right
    double y;   ///< y: up in object and camera positions, down in the engine's own frame
    double z;   ///< z, away from the viewer
};

/// A 4 x 4 matrix, row-major: m[row][column].
struct Matrix4 {
    double m[4][4];   ///< the elements; row 3 holds the translation
};

/// A projected point, in pixels of the back buffer.
struct ScreenPoint {
    std::int32_t x;   ///< column
    std::int32_t y;   ///< line
};

extern std::int32_t focalLength;   ///< distance of the projection plane, in pixels (256)

/// m = the identity.
void matIdentity(Matrix4* m);
/// m = a translation by (dx, dy, dz).
void matTranslation(Matrix4* m, double dx, double dy, double dz);
/// m = a uniform scale by s.
void matScale(Matrix4* m, double s);
/// m = the rotation by ax about x, then ay about y, then az about z (Angle8: 256 a turn),
/// through AngleSin and AngleCos (built by engineInit).
void matRotation(Matrix4* m, Angle8 ax, Angle8 ay, Angle8 az);
/// a = a x b: the transformation a, then b.
void matMultiply(Matrix4* a, const Matrix4* b);
/// out[i] = in[i] x m for count points (in and out may be the same array).
void transformPoints(const Matrix4* m, const Vec3* in, Vec3* out, int count);
/// Projects count view-space points onto the screen: x' = trunc(x focalLength / z) + centerX,
/// y' likewise with centerY. A point with z = 0 leaves its out entry as it was; results beyond
/// an int32 are held at its ends.
void projectPoints(const Vec3* in, ScreenPoint* out, int count);
/// The dot product of a and b, summed from x to z. Inline: the renderer takes one for every
/// polygon of every object it draws.
inline double dot3(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
/// The length of a.
double length3(const Vec3& a);

}  // namespace tolvin
