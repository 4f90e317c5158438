// SPDX-License-Identifier: MIT
#include "engine3d/math3d.h"

#include <cmath>
#include <cstdint>

#include "effects/tables.h"
#include "gfxlib/video.h"

namespace tolvin {

std::int32_t focalLength = 256;

void matIdentity(Matrix4* m) {
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) m->m[row][column] = row == column ? 1.0 : 0.0;
    }
}

void matTranslation(Matrix4* m, double dx, double dy, double dz) {
    matIdentity(m);
    m->m[3][0] = dx;
    m->m[3][1] = dy;
    m->m[3][2] = dz;
}

void matScale(Matrix4* m, double s) {
    matIdentity(m);
    m->m[0][0] = s;
    m->m[1][1] = s;
    m->m[2][2] = s;
}

// Rx(ax) x Ry(ay) x Rz(az) written out: x is turned first, then y, then z.
void matRotation(Matrix4* m, Angle8 ax, Angle8 ay, Angle8 az) {
    const double sa = AngleSin[ax], ca = AngleCos[ax];
    const double sb = AngleSin[ay], cb = AngleCos[ay];
    const double sc = AngleSin[az], cc = AngleCos[az];
    matIdentity(m);
    m->m[0][0] = cb * cc;
    m->m[0][1] = cb * sc;
    m->m[0][2] = -sb;
    m->m[1][0] = sa * sb * cc - ca * sc;
    m->m[1][1] = sa * sb * sc + ca * cc;
    m->m[1][2] = sa * cb;
    m->m[2][0] = ca * sb * cc + sa * sc;
    m->m[2][1] = ca * sb * sc - sa * cc;
    m->m[2][2] = ca * cb;
}

void matMultiply(Matrix4* a, const Matrix4* b) {
    // Into a temporary first, so that a and b may be the same matrix.
    Matrix4 product;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += a->m[row][k] * b->m[k][column];
            product.m[row][column] = sum;
        }
    }
    *a = product;
}

void transformPoints(const Matrix4* m, const Vec3* in, Vec3* out, int count) {
    const double m00 = m->m[0][0], m01 = m->m[0][1], m02 = m->m[0][2];
    const double m10 = m->m[1][0], m11 = m->m[1][1], m12 = m->m[1][2];
    const double m20 = m->m[2][0], m21 = m->m[2][1], m22 = m->m[2][2];
    const double m30 = m->m[3][0], m31 = m->m[3][1], m32 = m->m[3][2];
    for (int i = 0; i < count; ++i) {
        const double x = in[i].x, y = in[i].y, z = in[i].z;
        out[i].x = x * m00 + y * m10 + z * m20 + m30;
        out[i].y = x * m01 + y * m11 + z * m21 + m31;
        out[i].z = x * m02 + y * m12 + z * m22 + m32;
    }
}

namespace {
// trunc(v) + centre as the formula gives it. Only a result that no int32 holds (beyond its ends,
// or not a number), where the conversion itself would be undefined, is held: at the nearer end,
// and not a number at the low one. The sum is exact in double for every value that is kept.
std::int32_t pixelAt(double v, std::int32_t centre) {
    const double p = std::trunc(v) + centre;
    if (p >= 2147483647.0) return INT32_MAX;
    if (!(p > -2147483648.0)) return INT32_MIN;
    return static_cast<std::int32_t>(p);
}
}  // namespace

void projectPoints(const Vec3* in, ScreenPoint* out, int count) {
    const double focal = focalLength;
    for (int i = 0; i < count; ++i) {
        const double z = in[i].z;
        if (z == 0.0) continue;   // left as it was: such a vertex is never drawn
        out[i].x = pixelAt(in[i].x * focal / z, centerX);
        out[i].y = pixelAt(in[i].y * focal / z, centerY);
    }
}

double length3(const Vec3& a) {
    return std::sqrt(dot3(a, a));
}

}  // namespace tolvin
