// SPDX-License-Identifier: MIT
// Opens a VESA mode of the plexo library and shows a rotating, zooming test picture in it
// until Esc. The simulated card is chosen so that the frames take the path asked for:
//
//   tolvin-vesa-demo [mode] [banked|linear|flip]      (default: 0x101 flip)
//
// banked: a card without linear frame buffer, frames go bank by bank through the 64 KB window.
// linear: video memory for one screen only, frames are copied into the linear frame buffer.
// flip:   room for several screens, the picture is drawn into the hidden page and flipped.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gfxlib/byte_order.h"
#include "gfxlib/plexo.h"
#include "gfxlib/vbe_test_interface.h"

using namespace tolvin;

namespace {

enum class FramePath { banked, linear, flip };

struct Options {
    std::uint16_t mode = 0x101;
    FramePath path = FramePath::flip;
};

void printUsage() {
    std::printf("usage: tolvin-vesa-demo [mode] [banked|linear|flip]\n"
                "  mode: a VESA mode number such as 0x100, 0x101, 0x103 or 0x105 (default 0x101)\n");
}

bool parseOptions(int argc, char** argv, Options* options) {
    if (argc > 3) return false;
    if (argc >= 2) {
        char* end = nullptr;
        const unsigned long mode = std::strtoul(argv[1], &end, 0);
        if (end == argv[1] || *end != '\0' || mode > 0xFFFF) {
            std::printf("Not a mode number: %s\n", argv[1]);
            return false;
        }
        options->mode = std::uint16_t(mode);
    }
    if (argc == 3) {
        if (std::strcmp(argv[2], "banked") == 0) {
            options->path = FramePath::banked;
        } else if (std::strcmp(argv[2], "linear") == 0) {
            options->path = FramePath::linear;
        } else if (std::strcmp(argv[2], "flip") == 0) {
            options->path = FramePath::flip;
        } else {
            std::printf("Not a frame path: %s\n", argv[2]);
            return false;
        }
    }
    return true;
}

// Installs the card that makes videoInit choose the asked path for this mode.
ErrorCode chooseCard(const Options& options) {
    VbeTestCard card;
    if (options.path == FramePath::banked) card.linearFrameBuffer = false;
    if (options.path == FramePath::linear) {
        std::uint8_t info[256];
        const ErrorCode code = vesaGetModeInfo(options.mode, info);
        if (code) return code;
        const std::uint32_t page = std::uint32_t{littleEndian16(info + 16)} * littleEndian16(info + 20);
        card.memoryBytes = (page + 0xFFFF) & ~0xFFFFu;   // one screen, rounded up to 64 KB
    }
    vbeTestUseCard(card);
    return 0;
}

void describeCard() {
    char oem[80];
    vesaOemString(vesaControllerInfo, oem, sizeof oem);
    std::uint16_t modes[64];
    const int count = vesaModeList(vesaControllerInfo, modes, 64);
    std::printf("%s, VBE %d.%d, %d KB of video memory, modes:", oem, vesaControllerInfo[5],
                vesaControllerInfo[4], littleEndian16(vesaControllerInfo + 18) * 64);
    for (int i = 0; i < count; ++i) std::printf(" 0x%03X", modes[i]);
    std::printf("\n");
}

// The library serves one-plane 256-colour modes of up to 1024 lines; say what the card offered.
void explainRefusal(std::uint16_t mode) {
    std::uint8_t info[256];
    if (vesaGetModeInfo(mode, info) != 0) return;
    std::printf("Mode 0x%X of this card: %d x %d, %d bits per pixel in %d plane(s); the library serves "
                "256-colour modes with one plane and at most %d lines.\n",
                unsigned(mode), littleEndian16(info + 18), littleEndian16(info + 20), info[25], info[24],
                maxScreenLines);
}

const char* pathInForce() {
    if (!linearBase) return "banked, copied through the 64 KB window";
    if (pageCount >= 2) return "linear frame buffer, page flipping";
    return "linear frame buffer, copied";
}

// Rings over a checkerboard: the low 7 bits follow the distance from the centre, the top bit
// the board square, so rotation and zoom both show at a glance.
std::vector<std::uint8_t> makeTestPicture() {
    std::vector<std::uint8_t> texture(256 * 256);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const double distance = std::hypot(x - 127.5, y - 127.5);
            const int ring = int(distance * 3.0) & 127;
            const int square = ((x >> 5) ^ (y >> 5)) & 1;
            texture[std::size_t(y) * 256 + x] = std::uint8_t(ring | square << 7);
        }
    }
    return texture;
}

// Two colour ramps that rise and fall, so the rings have no hard edge.
void loadColours() {
    Palette palette;
    makeGradient(0, 63, 0x000410, 0x103F3F, &palette);     // dark red to pale yellow
    makeGradient(64, 127, 0x103F3F, 0x000410, &palette);
    makeGradient(128, 191, 0x100400, 0x3F3F10, &palette);  // deep blue to light cyan
    makeGradient(192, 255, 0x3F3F10, 0x100400, &palette);
    setPalette(&palette);
}

// Rotates and zooms the test picture over the whole screen, walking it in 16.16 fixed point.
// The walk wraps around the 256 x 256 picture, so the coordinates are unsigned.
void drawFrame(const std::vector<std::uint8_t>& texture, double seconds) {
    const double angle = seconds * 0.6;
    const double texelsPerPixel = 256.0 / screenWidth * (1.3 + 0.9 * std::sin(seconds * 0.8));
    const auto fixed = [](double value) { return std::uint32_t(std::int32_t(value * 65536.0)); };
    const std::uint32_t stepU = fixed(std::cos(angle) * texelsPerPixel);
    const std::uint32_t stepV = fixed(std::sin(angle) * texelsPerPixel);
    // Start so that the screen centre samples the picture centre.
    std::uint32_t rowU = fixed(128.0) - stepU * std::uint32_t(centerX) + stepV * std::uint32_t(centerY);
    std::uint32_t rowV = fixed(128.0) - stepV * std::uint32_t(centerX) - stepU * std::uint32_t(centerY);
    for (int y = 0; y < screenHeight; ++y) {
        std::uint8_t* line = backBuffer + rowOffset[y];
        std::uint32_t u = rowU;
        std::uint32_t v = rowV;
        for (int x = 0; x < screenWidth; ++x) {
            line[x] = texture[(v >> 8 & 0xFF00) | (u >> 16 & 0xFF)];
            u += stepU;
            v += stepV;
        }
        rowU -= stepV;
        rowV += stepU;
    }
    // A frame along the clip rectangle shows that the picture fills the whole mode.
    for (int x = clipLeft; x <= clipRight; ++x) {
        backBuffer[rowOffset[clipTop] + x] = 63;
        backBuffer[rowOffset[clipBottom] + x] = 63;
    }
    for (int y = clipTop; y <= clipBottom; ++y) {
        backBuffer[rowOffset[y] + clipLeft] = 63;
        backBuffer[rowOffset[y] + clipRight] = 63;
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, &options)) {
        printUsage();
        return 1;
    }
    ErrorCode code = chooseCard(options);
    if (code == 0) code = videoInit(options.mode, 0);
    if (code) {
        printError("VESA initialization error : ", code);
        explainRefusal(options.mode);
        return code;
    }
    const std::int32_t mode = currentMode;
    const std::int32_t width = screenWidth;
    const std::int32_t height = screenHeight;
    const std::int32_t pitch = bytesPerLine;
    const char* path = pathInForce();

    const std::vector<std::uint8_t> texture = makeTestPicture();
    loadColours();
    installKeyboard();
    const auto start = std::chrono::steady_clock::now();
    double seconds = 0.0;
    long frames = 0;
    while (lastScanCode != scanEsc) {
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        drawFrame(texture, seconds);
        // A flip waits for the retrace itself; the copying paths wait here.
        if (pageCount < 2 || !linearBase) waitRetrace();
        showFrame();
        ++frames;
    }
    removeKeyboard();
    videoClose();

    describeCard();
    std::printf("Mode 0x%X: %d x %d, %d bytes per line, %s.\n", unsigned(mode), width, height, pitch, path);
    std::printf("%ld frames in %.1f s (%.1f frames per second).\n", frames, seconds,
                seconds > 0.0 ? double(frames) / seconds : 0.0);
    return 0;
}
