// SPDX-License-Identifier: MIT
#include "effects/tables.h"

#include <cmath>

#include "effects/rounded_trig.h"

namespace tolvin {

std::int8_t WobbleTable[256];
std::int32_t SineTable[256];
std::int32_t CosineTable[256];
double AngleSin[256];
double AngleCos[256];
std::int32_t* CurrentTunnelTable = nullptr;

namespace {

// One Angle8 step in radians, as the 256-step tables use it: M_PI / 128 to the bit, so
// i * angleStep is the same double as M_PI * i / 128 and every table below takes the sine and
// cosine of the same 256 angles.
constexpr double angleStep = 0.02454369260617026;
static_assert(angleStep == M_PI / 128.0);

// Adds a half and truncates: rounding for non-negative values, not for negative ones.
inline std::int32_t halfUp(double value) {
    return static_cast<std::int32_t>(value + 0.5);
}

}  // namespace

// The sines and cosines are the doubles nearest the true values (roundedSin, roundedCos), the
// same bits on every machine: the C library's sin and cos may differ in the last bit between
// libraries and between the variants one library picks by processor, and AngleSin and
// AngleCos go into every rotation of the 3D engine as they stand.
void buildWobbleTable() {
    for (int i = 0; i < 256; ++i) {
        WobbleTable[i] = static_cast<std::int8_t>(25.0 * roundedSin(i * angleStep));
    }
}

void buildSineTables() {
    for (int i = 0; i < 256; ++i) SineTable[i] = static_cast<std::int32_t>(256.0 * roundedSin(i * angleStep));
    for (int i = 0; i < 256; ++i) CosineTable[i] = static_cast<std::int32_t>(256.0 * roundedCos(i * angleStep));
}

void buildAngleTables() {
    for (int i = 0; i < 256; ++i) AngleSin[i] = roundedSin(M_PI * i / 128.0);
    for (int i = 0; i < 256; ++i) AngleCos[i] = roundedCos(M_PI * i / 128.0);
}

void buildLightMap(Picture* lightMap) {
    std::uint8_t* out = lightMap->pixels;
    for (int row = 0; row < 256; ++row) {
        const float fx = static_cast<float>(row - 128) * 0.0078125f;
        for (int column = 0; column < 256; ++column) {
            const float fy = static_cast<float>(column - 128) * 0.0078125f;
            const double squared = static_cast<double>(fx) * fx + static_cast<double>(fy) * fy;
            // Only basic operations (sqrt is one), each rounded by IEEE 754: the same everywhere.
            float d = static_cast<float>(1.0 - std::sqrt(squared));
            if (!(d >= 0.0f)) d = 0.0f;   // also catches a NaN
            const double v = 191.0 * d + 128.0 * (static_cast<double>(d) * d);
            *out++ = v > 255.0 ? 255 : static_cast<std::uint8_t>(v);
        }
    }
}

void buildTunnelTable(std::uint8_t mode, std::int32_t* table) {
    for (int y = 0; y < 200; ++y) {
        const int dy = y - 100;
        for (int x = 0; x < 320; ++x) {
            const int dx = x - 160;
            // sqrt is one of IEEE 754's basic operations, rounded to nearest by every machine.
            const double r = std::sqrt(static_cast<double>(dx * dx + dy * dy));
            // atan2 with y down: the angle grows clockwise on screen; 128/pi per radian. The
            // libraries' atan2 may differ in the last bits, but no entry depends on them: over
            // all 64000 pixels the scaled angle stays more than 10^-4 from the halves where the
            // rounding turns (the tables' test checks each one), while the libraries err by
            // less than 10^-13 there.
            const std::int32_t angle =
                (dx == 0 && dy == 0) ? 128 : halfUp(std::atan2(dy, dx) * 40.74366543152521);
            std::int32_t depth = 128;
            if (static_cast<std::int32_t>(r) != 0) {
                const std::int32_t n = halfUp(r);
                depth = mode != 0 ? 3500 / n : n;
            }
            // Depths above 255 near the centre carry into the angle byte on purpose.
            *table++ = angle * 256 + depth;
        }
    }
}

}  // namespace tolvin
