// Placeholder definitions until this subsystem lands; deleted by its real sources.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <cstdlib>
#include "engine3d/math3d.h"
#include "engine3d/objects.h"
#include "engine3d/attributes.h"
#include "engine3d/camera.h"
#include "engine3d/render.h"
#include "engine3d/fillers.h"

// Gives the engine's globals and functions definitions that link but do no work: counts and
// capacities start at zero, pointers at null, and no function here changes them. Functions with a
// result return its zero value, and the void ones leave whatever their pointer arguments refer to
// as it was. No call depends on an earlier one, so any order gives the same result.
std::int32_t focalLength{};
void matIdentity(Matrix4* m) {  }
void matTranslation(Matrix4* m, double dx, double dy, double dz) {  }
void matScale(Matrix4* m, double s) {  }
void matRotation(Matrix4* m, Angle8 ax, Angle8 ay, Angle8 az) {  }
void matMultiply(Matrix4* a, const Matrix4* b) {  }
// Nothing is written to out, even for a count above 0, so a caller that reads it finds what the
// array held before.
void transformPoints(const Matrix4* m, const Vec3* in, Vec3* out, int count) {  }
void projectPoints(const Vec3* in, ScreenPoint* out, int count) {  }
// The result is 0.0 for any two vectors, so a strict test such as facing < 0.0 fails whatever the
// inputs.
double dot3(const Vec3& a, const Vec3& b) { return {}; }
double length3(const Vec3& a) { return {}; }
SceneObject* objectTable{};
std::int32_t objectCapacity{};
std::int32_t objectCount{};
std::int32_t polygonCapacity{};
Polygon* DrawList{};
std::int32_t drawCount{};
std::int32_t lightCount{};
Vec3* lightDirections{};
Vec3* viewLightDirections{};
// playFirstScene takes a zero code as success, so its start-up goes on to loadObject while
// objectTable is still null and objectCapacity 0.
ErrorCode engineInit(std::int32_t maxObjects, std::int32_t maxPolygons, std::int32_t lights) { return {}; }
void engineRelease() {  }
// The file is never opened, so a path that does not exist gives zero as well.
ErrorCode loadObject(const char* fileName, std::int32_t slot, std::int32_t offset) { return {}; }
void computeBoundingRadius(std::int32_t slot) {  }
void setObjectSize(std::int32_t slot, double size) {  }
void setObjectPosition(std::int32_t slot, double x, double y, double z) {  }
void setObjectAngles(std::int32_t slot, Angle8 ax, Angle8 ay, Angle8 az) {  }
void setObjectFlags(std::int32_t slot, std::uint8_t value, std::uint8_t operation) {  }
void setPolygonColor(std::int32_t slot, std::int32_t colour) {  }
void setRenderType(std::int32_t slot, std::uint8_t type) {  }
void setShading(std::int32_t slot, std::uint8_t mode, std::uint8_t base, std::uint8_t range) {  }
void setTexture(std::int32_t slot, const std::uint8_t* texture) {  }
void cameraInit(Camera* camera) {  }
void setCameraPosition(Camera* camera, double x, double y, double z) {  }
void setCameraAngles(Camera* camera, Angle8 ax, Angle8 ay, Angle8 az) {  }
void updateCamera(Camera* camera) {  }
void setLight(std::int32_t index, double fromX, double fromY, double fromZ, double toX, double toY, double toZ) {  }
// render.cpp defines this same signature, and drawPolygonList() too; one program can link only one
// definition of each.
void renderScene(Camera* camera) {  }
void drawPolygonList() {  }
// drawEntry passes a ClipArea first, which makes its filler a different overload from this one.
void fillFlatTriangle(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::uint8_t colour) {  }
void fillGouraudTriangle(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::uint8_t c0, std::uint8_t c1, std::uint8_t c2) {  }
void fillTexturedTriangle(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::uint8_t u0, std::uint8_t v0, std::uint8_t u1, std::uint8_t v1, std::uint8_t u2, std::uint8_t v2, const std::uint8_t* texture) {  }
void setClipRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {  }
