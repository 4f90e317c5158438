// SPDX-License-Identifier: MIT
#include "first_scene.h"

#include <cstring>

#include "effects/fades.h"
#include "engine3d/engine.h"
#include "engine3d/mesh_object.h"
#include "gfxlib/plexo.h"

using namespace tolvin;

namespace {

// The palette: a sky ramp, a ground ramp and the cube's 64 shades.
constexpr int skyFirst = 0, groundFirst = 64, cubeFirst = 128, shades = 64;
constexpr std::int32_t cubeSlot = 0;

Palette scenePalette() {
    Palette palette;
    makeGradient(skyFirst, skyFirst + shades - 1, packedColor(8, 32, 63), packedColor(26, 42, 48), &palette);    // night blue to dusk
    makeGradient(groundFirst, groundFirst + shades - 1, packedColor(8, 26, 10), packedColor(42, 58, 22), &palette);
    makeGradient(cubeFirst, cubeFirst + shades - 1, packedColor(32, 10, 4), packedColor(63, 58, 42), &palette);  // dark red to light gold
    return palette;
}

// 320 x 200: a sky that brightens towards the horizon over a checkered ground.
Picture backdrop() {
    Picture picture;
    picture.width = 320;
    picture.height = 200;
    picture.pixels = new std::uint8_t[320 * 200];
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            std::uint8_t colour;
            if (y < 130) {
                colour = static_cast<std::uint8_t>(skyFirst + y * (shades - 1) / 129);
            } else {
                const int depth = y - 129;   // 1 at the horizon, 70 at the bottom
                const int column = (x - 160) * 8 / depth;
                const int row = 400 / depth;
                const bool light = ((column >> 2) + (row >> 1)) & 1;
                colour = static_cast<std::uint8_t>(groundFirst + (light ? 40 : 16) + depth / 4);
            }
            picture.pixels[y * 320 + x] = colour;
        }
    }
    return picture;
}

}  // namespace

int playFirstScene(std::int32_t untilTick) {
    ErrorCode code = videoInit(mode13h, 0);
    if (code) {
        printError("Video mode: ", code);
        return code;
    }
    code = startTickTimer();
    // One object, at most its 12 triangles a frame, one light; the cube made in memory, its
    // normals worked out by loadMeshObject.
    if (code == 0) code = engineInit(1, 12, 1);
    if (code == 0) code = loadMeshObject(cubeSlot, cubeMesh(1.0));
    if (code) {
        videoClose();
        printError("Start-up: ", code);
        return code;
    }
    installKeyboard();

    // The cube: its corners 1.8 units from its centre, 7 in front of the camera (positions have
    // y up), lit flat from the upper left in front.
    setObjectSize(cubeSlot, 1.8);
    setObjectPosition(cubeSlot, 0, 0.3, 7);
    setRenderType(cubeSlot, 1);
    setShading(cubeSlot, 2, cubeFirst, shades);
    setObjectFlags(cubeSlot, objectShown, 1);
    Camera camera;
    cameraInit(&camera);
    setLight(0, -40, -30, -20, 0, 0, 0);   // the engine's frame: y down, so -30 is above

    const Picture picture = backdrop();
    const Palette palette = scenePalette();
    // turn counts steps of 1/256 of a full turn about y; about x the cube turns a third as fast.
    const auto drawFrame = [&](std::int32_t turn) {
        std::memcpy(backBuffer, picture.pixels, 64000);
        setObjectAngles(cubeSlot, static_cast<Angle8>(turn / 3), static_cast<Angle8>(turn), 0);
        renderScene(&camera);
    };

    // The first frame goes out under a black DAC; the fade then brings its colours in, 2 ticks
    // a step.
    blackPalette();
    drawFrame(0);
    showFrame();
    fadeFromBlack(&palette, 2);

    // The turn is counted in ticks, so it keeps its speed however many frames the machine shows.
    std::int32_t last = TickCount.load();
    std::int32_t turn = 0;
    // waitForTicks gives 0 when the window is closed: the loop ends then too.
    while (!keyPressed(scanEsc) && (untilTick <= 0 || last < untilTick)) {
        const std::int32_t ticks = waitForTicks(&last);
        if (ticks == 0) break;
        turn += 2 * ticks;
        drawFrame(turn);
        showFrame();
    }

    delete[] picture.pixels;
    removeKeyboard();
    stopTickTimer();
    engineRelease();
    videoClose();
    return 0;
}
