// The engine's object table and its object file format, KOB.
#pragma once

#include <cstdint>

#include "engine3d/math3d.h"
#include "gfxlib/types.h"

enum : std::uint8_t {
    objectInRange = 1,
    objectCrossesNear = 2,
    objectTwoSided = 4,
    objectShown = 8,
};

struct Polygon {
    std::int32_t vertexIndex[3];
    std::int32_t color;
    std::uint8_t texU0, texV0, texU1, texV1, texU2, texV2;
    Vec3 normal;
    Vec3 viewNormal;
    double depth;
    std::int32_t objectIndex;
    std::uint8_t renderType;     // 1 solid, 2 textured, 3 environment-mapped
    std::uint8_t shadingMode;    // 1 flat colour, 2 flat lit, 4 gouraud lit
    const std::uint8_t* texture; // 256 x 256
};

struct SceneObject {
    double boundingRadius;
    double posX, posY, posZ;
    Angle8 angleX, angleY, angleZ;
    std::int32_t vertexCount;
    Vec3* vertices;
    Vec3* viewVertices;
    ScreenPoint* screenPoints;
    Vec3* vertexNormals;
    Vec3* viewNormals;
    Matrix4 modelView;
    Matrix4 normalMatrix;
    std::int32_t polygonCount;
    Polygon* polygons;
    std::uint8_t flags;
    std::uint8_t shadeBase;
    std::uint8_t shadeRange;
};

extern SceneObject* objectTable;
extern std::int32_t objectCapacity;
extern std::int32_t objectCount;
extern std::int32_t polygonCapacity;
extern Polygon* DrawList;
extern std::int32_t drawCount;
extern std::int32_t lightCount;
extern Vec3* lightDirections;
extern Vec3* viewLightDirections;

ErrorCode engineInit(std::int32_t maxObjects, std::int32_t maxPolygons, std::int32_t lights);
void engineRelease();
ErrorCode loadObject(const char* fileName, std::int32_t slot, std::int32_t offset);
void computeBoundingRadius(std::int32_t slot);
