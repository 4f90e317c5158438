// Setters of an object's size, place, turn, visibility and drawing mode.
#pragma once

#include <cstdint>

#include "gfxlib/types.h"

void setObjectSize(std::int32_t slot, double size);
void setObjectPosition(std::int32_t slot, double x, double y, double z);
void setObjectAngles(std::int32_t slot, Angle8 ax, Angle8 ay, Angle8 az);
void setObjectFlags(std::int32_t slot, std::uint8_t value, std::uint8_t operation);  // 1 =, 2 &=, 3 |=
void setPolygonColor(std::int32_t slot, std::int32_t colour);
void setRenderType(std::int32_t slot, std::uint8_t type);
void setShading(std::int32_t slot, std::uint8_t mode, std::uint8_t base, std::uint8_t range);
void setTexture(std::int32_t slot, const std::uint8_t* texture);
