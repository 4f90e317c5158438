#include "effects/tables.h"

#include <cmath>

std::int8_t WobbleTable[256];
std::int32_t SineTable[256];
std::int32_t CosineTable[256];
double AngleSin[256];
double AngleCos[256];
std::int32_t* CurrentTunnelTable = nullptr;

namespace {

// One Angle8 step in radians, as the 256-step tables use it.
constexpr double angleStep = 0.02454369260617026;

// Adds a half and truncates: rounding for non-negative values, not for negative ones.
inline std::int32_t halfUp(double value) {
    return static_cast<std::int32_t>(value + 0.5);
}

}  // namespace

void buildWobbleTable() {
    for (int i = 0; i < 256; ++i) {
        WobbleTable[i] = static_cast<std::int8_t>(25.0 * std::sin(i * angleStep));
    }
}

void buildSineTables() {
    for (int i = 0; i < 256; ++i) SineTable[i] = static_cast<std::int32_t>(256.0 * std::sin(i * angleStep));
    for (int i = 0; i < 256; ++i) CosineTable[i] = static_cast<std::int32_t>(256.0 * std::cos(i * angleStep));
}

void buildAngleTables() {
    for (int i = 0; i < 256; ++i) AngleSin[i] = std::sin(M_PI * i / 128.0);
    for (int i = 0; i < 256; ++i) AngleCos[i] = std::cos(M_PI * i / 128.0);
}

void buildLightMap(Picture* lightMap) {
    std::uint8_t* out = lightMap->pixels;
    for (int row = 0; row < 256; ++row) {
        const float fx = static_cast<float>(row - 128) * 0.0078125f;
        for (int column = 0; column < 256; ++column) {
            const float fy = static_cast<float>(column - 128) * 0.0078125f;
            const double squared = static_cast<double>(fx) * fx + static_cast<double>(fy) * fy;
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
            const double r = std::sqrt(static_cast<double>(dx * dx + dy * dy));
            // atan2 with y down: the angle grows clockwise on screen; 128/pi per radian.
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
