// Triangle fillers in 16.16 fixed point, clipped to the clip rectangle.
#pragma once

#include <cstdint>

void fillFlatTriangle(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                      std::int32_t x2, std::int32_t y2, std::uint8_t colour);
void fillGouraudTriangle(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                         std::int32_t x2, std::int32_t y2, std::uint8_t c0, std::uint8_t c1,
                         std::uint8_t c2);
void fillTexturedTriangle(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                          std::int32_t x2, std::int32_t y2, std::uint8_t u0, std::uint8_t v0,
                          std::uint8_t u1, std::uint8_t v1, std::uint8_t u2, std::uint8_t v2,
                          const std::uint8_t* texture);
void setClipRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
