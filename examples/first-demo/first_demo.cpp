// SPDX-License-Identifier: MIT
#include "first_demo.h"

#include <cstdio>
#include <vector>

#include "effects/plasma.h"
#include "effects/tables.h"
#include "engine3d/engine.h"
#include "engine3d/mesh_object.h"
#include "gfxlib/plexo.h"
#include "sound/sound.h"

using namespace tolvin;

namespace {

// The palette: the plasma's cycle of blues in 0..127 (no red in it), the torus's 64 shades of
// gold from 128, white for the text.
constexpr std::uint8_t torusFirst = 128, torusShades = 64, textColour = 255;
constexpr std::int32_t torusSlot = 0;

Palette demoPalette() {
    Palette palette;
    makeGradient(0, 63, packedColor(0, 4, 20), packedColor(0, 40, 63), &palette);
    makeGradient(64, 127, packedColor(0, 40, 63), packedColor(0, 4, 20), &palette);
    makeGradient(torusFirst, torusFirst + torusShades - 1, packedColor(16, 6, 0), packedColor(63, 56, 24),
                 &palette);
    makeGradient(textColour, textColour, packedColor(63, 63, 63), packedColor(63, 63, 63), &palette);
    return palette;
}

// An 8 x 8 font of the few letters the demo writes, one byte a glyph row (the leftmost pixel in
// the highest bit), unpacked into a Font: one byte a pixel, 0 for the background.
Font demoFont(std::vector<std::uint8_t>* glyphs) {
    static const struct { char letter; std::uint8_t rows[8]; } letters[] = {
        {'H', {0x66, 0x66, 0x66, 0x7E, 0x66, 0x66, 0x66, 0x00}},
        {'E', {0x7E, 0x60, 0x60, 0x7C, 0x60, 0x60, 0x7E, 0x00}},
        {'L', {0x60, 0x60, 0x60, 0x60, 0x60, 0x60, 0x7E, 0x00}},
        {'O', {0x3C, 0x66, 0x66, 0x66, 0x66, 0x66, 0x3C, 0x00}},
        {'T', {0x7E, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x00}},
        {'V', {0x66, 0x66, 0x66, 0x66, 0x66, 0x3C, 0x18, 0x00}},
        {'I', {0x3C, 0x18, 0x18, 0x18, 0x18, 0x18, 0x3C, 0x00}},
        {'N', {0x66, 0x76, 0x7E, 0x7E, 0x6E, 0x66, 0x66, 0x00}},
    };
    glyphs->assign(256 * 8 * 8, 0);
    for (const auto& glyph : letters) {
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const bool set = glyph.rows[y] & (0x80 >> x);
                (*glyphs)[(static_cast<unsigned char>(glyph.letter) * 8 + y) * 8 + x] = set ? 1 : 0;
            }
        }
    }
    Font font;
    font.glyphWidth = 8;
    font.glyphHeight = 8;
    font.glyphs = glyphs->data();
    return font;
}

int failed(const char* what, ErrorCode code) {
    printError(what, code);
    return 1;
}

int soundFailed(const char* what) {
    std::fprintf(stderr, "%s: %s\n", what, soundErrorText(soundLastError()));
    return 1;
}

// One frame of moment tick: the plasma (folded into the palette's first half), the torus, the
// text.
void drawFrame(std::int32_t tick, Camera* camera, const Font& font) {
    plasmaDraw(backBuffer, screenWidth, screenHeight, bytesPerLine, tick);
    for (std::int32_t i = 0; i < screenSize; ++i) backBuffer[i] >>= 1;
    setObjectAngles(torusSlot, static_cast<Angle8>(tick), static_cast<Angle8>(tick / 2), 0);
    renderScene(camera);
    drawText(&font, firstDemoTextX, firstDemoTextY, firstDemoText, textColour);
}

// Everything from the video mode on; the caller closes the sound system.
int playWithSound(const char* songPath) {
    if (!soundSucceeded(soundInit())) return soundFailed("Sound output");
    SoundModule* song = soundLoadModule(songPath);
    if (!song) return soundFailed(songPath);
    // The sound system's timer drives the tick, and with the music it keeps to what is heard.
    if (!soundSucceeded(soundSetTimer(100000, 0, advanceTickCount, nullptr, nullptr))) {
        return soundFailed("Timer");
    }
    if (!soundSucceeded(soundPlayModule(song, 1))) return soundFailed("Playing");

    if (const ErrorCode code = videoInit(mode13h, 0); !succeeded(code)) return failed("Video mode: ", code);
    // The torus: in the middle, lit in gold from the upper left in front.
    ErrorCode code = engineInit(1, 512, 1);
    if (succeeded(code)) code = loadMeshObject(torusSlot, torusMesh(1.0, 0.45, 24, 12));
    if (!succeeded(code)) {
        videoClose();
        return failed("3D engine: ", code);
    }
    setObjectPosition(torusSlot, 0, -0.2, 5);
    setRenderType(torusSlot, 1);
    setShading(torusSlot, 4, torusFirst, torusShades);
    setObjectFlags(torusSlot, objectShown, flagsAssign);
    Camera camera;
    cameraInit(&camera);
    setLight(0, -30, -30, -40, 0, 0, 0);   // the engine's frame: y down, so -30 is above

    buildSineTables();
    std::vector<std::uint8_t> glyphs;
    const Font font = demoFont(&glyphs);
    const Palette palette = demoPalette();
    setPalette(&palette);
    installKeyboard();

    // waitForTicks returns 0 once the window is closed: the loop ends then as on Esc.
    std::int32_t last = TickCount.load();
    while (!keyPressed(scanEsc) && waitForTicks(&last) > 0) {
        drawFrame(last, &camera, font);
        showFrame();
    }

    removeKeyboard();
    engineRelease();
    videoClose();
    return 0;
}

}  // namespace

int playFirstDemo(const char* songPath) {
    soundStartup();
    const int code = playWithSound(songPath);
    soundClose();   // stops the music and the timer, and frees the song
    return code;
}
