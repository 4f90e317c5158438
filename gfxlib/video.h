// Video modes, the back buffer and its presentation; the screen geometry all drawing code reads.
#pragma once

#include <cstdint>

#include "gfxlib/types.h"

constexpr std::int32_t modeText = 3;
constexpr std::int32_t mode13h = 19;
constexpr int maxScreenLines = 1024;

extern std::int32_t currentMode;    // 3 in text mode, else the mode number (VESA linear: + 0x4000)
extern std::int32_t screenWidth;
extern std::int32_t screenHeight;
extern std::int32_t bytesPerLine;
extern std::int32_t screenSize;     // bytesPerLine x screenHeight
extern std::uint8_t* backBuffer;    // the frame every drawing operation writes into
extern std::uint8_t* screenBase;    // first byte of visible video memory
extern std::int32_t clipLeft, clipTop, clipRight, clipBottom;   // inclusive
extern std::int32_t centerX, centerY;
extern std::int32_t rowOffset[maxScreenLines];
extern void (*showFrame)();
extern const float libraryVersion;

ErrorCode videoInit(std::int32_t mode, std::uint8_t verbose);
void videoClose();
void waitRetrace();
void showFrameMode13h();
void setBiosMode(std::uint8_t mode);

// What the display scans out: the visible page of video memory, read through the DAC.
struct ScanoutView {
    const std::uint8_t* pixels = nullptr;   // nullptr while in text mode
    int width = 0;
    int height = 0;
    int pitch = 0;
};
ScanoutView visibleScreen();

// Video memory of the display adapter (mode 13h uses its first 64000 bytes at 0xA0000), zeroed
// when first asked for; nullptr while the machine has no memory for it.
std::uint8_t* videoMemory();
std::uint32_t videoMemorySize();
