// Placeholder definitions until this subsystem lands; deleted by its real sources.
#include <cstdlib>
#include "gfxlib/readers.h"

// Each reader here returns a zero ErrorCode without opening the file, so the caller sees success
// while its picture, palette or font keeps whatever it held before the call.
ErrorCode readBmp(const char* fileName, Picture* picture, Palette* palette, std::int32_t offset) { return {}; }
ErrorCode readPcx(const char* fileName, Picture* picture, Palette* palette, std::int32_t offset, std::int32_t size) { return {}; }
ErrorCode readLbm(const char* fileName, Picture* picture, Palette* palette) { return {}; }
ErrorCode readRaw(const char* fileName, Picture* picture, std::int32_t width, std::int32_t height) { return {}; }
ErrorCode readFont(const char* fileName, Font* font, Palette* palette) { return {}; }
