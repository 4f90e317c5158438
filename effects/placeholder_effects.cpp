// Placeholder definitions until this subsystem lands; deleted by its real sources.
#include <cstdlib>
#include "effects/tables.h"
#include "effects/fades.h"
#include "effects/picture_effects.h"
#include "effects/water.h"
#include "effects/particles.h"
#include "effects/random.h"

// Supplies the effects' globals and functions with empty bodies, so callers link and run while
// nothing is drawn, filled or advanced. The numeric tables start at zero through static storage,
// and no function here writes them. tables.cpp, water.cpp and random.cpp define many of the same
// symbols, so linking any of them alongside this breaks the one-definition rule.
std::int8_t WobbleTable[256];
std::int32_t SineTable[256];
std::int32_t CosineTable[256];
double AngleSin[256];
double AngleCos[256];
std::int32_t* CurrentTunnelTable{};
void buildWobbleTable() {  }
void buildSineTables() {  }
void buildAngleTables() {  }
// Leaves the caller's pixels as they were, so a freshly allocated map stays uninitialised.
void buildLightMap(Picture* lightMap) {  }
void buildTunnelTable(std::uint8_t mode, std::int32_t* table) {  }
void fadeFromBlack(const Palette* target, std::uint8_t delay) {  }
void fadeFromWhite(const Palette* target, std::uint8_t delay) {  }
void wobbleDraw(const std::uint8_t* source, std::int32_t phaseX, std::int32_t phaseY) {  }
void rotozoomDraw(const Picture* source, std::uint8_t* destination, std::int32_t scale, Angle8 angle) {  }
void tunnelDraw(const Picture* texture, std::uint8_t* destination, std::uint16_t offset) {  }
void bumpDraw(const Picture* height, const Picture* lightMap, std::int32_t lightX, std::int32_t lightY) {  }
void zoomMaskDraw(const Picture* mask, std::int32_t scale) {  }
void stampRect(const Picture* sheet, std::uint8_t* texture, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t dx, std::int32_t dy, std::uint8_t colour) {  }
std::int32_t WaterField[2][64000];
std::uint8_t WaterPage{};
// Starts at 0 here, but at 4 in water.cpp.
std::uint8_t WaterDamping{};
std::uint8_t WaterDropAngleX{};
std::uint8_t WaterDropAngleY{};
void waterDrop() {  }
// WaterPage is not flipped and backBuffer keeps its previous contents.
void waterUpdateDraw(const Picture* background) {  }
void waterStamp(const Picture* mask, std::int32_t x, std::int32_t y) {  }
Particle Particles[ParticleCount];
// Returns a value-initialised ErrorCode without reading picture.
ErrorCode particlesInit(const Picture* picture) { return {}; }
void particlesStep() {  }
void particlesDraw() {  }
std::uint64_t RandomState{};
// Yields 0 on every call and leaves RandomState alone, so a loop waiting for a different value
// would not end.
std::int32_t nextRandom() { return {}; }
