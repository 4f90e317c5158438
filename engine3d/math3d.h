// Double-precision vectors and 4 x 4 matrices; points are row vectors, translation in row 3.
#pragma once

#include <cstdint>

#include "gfxlib/types.h"

struct Vec3 {
    double x, y, z;
};

struct Matrix4 {
    double m[4][4];
};

struct ScreenPoint {
    std::int32_t x, y;
};

extern std::int32_t focalLength;   // distance of the projection plane, in pixels

void matIdentity(Matrix4* m);
void matTranslation(Matrix4* m, double dx, double dy, double dz);
void matScale(Matrix4* m, double s);
void matRotation(Matrix4* m, Angle8 ax, Angle8 ay, Angle8 az);
void matMultiply(Matrix4* a, const Matrix4* b);   // a = a x b
void transformPoints(const Matrix4* m, const Vec3* in, Vec3* out, int count);
void projectPoints(const Vec3* in, ScreenPoint* out, int count);
double dot3(const Vec3& a, const Vec3& b);
double length3(const Vec3& a);
