// SPDX-License-Identifier: MIT
// Scenes 8 to 14: the camera flight, the three single-object scenes, the white flash, the text
// panel, the sliding object and the bump-mapped picture; the program ends here.
#include <cstring>
#include <initializer_list>

#include "driver/assets.h"
#include "driver/slots.h"
#include "driver/clock.h"
#include "driver/demo.h"
#include "driver/finale_tables.h"
#include "driver/scene_helpers.h"
#include "driver/scenes.h"
#include "driver/announcements.h"
#include "effects/picture_effects.h"
#include "effects/tables.h"
#include "engine3d/camera.h"
#include "engine3d/render.h"
#include "gfxlib/palette.h"
#include "gfxlib/video.h"
#include "sound/sound.h"

using namespace tolvin;

namespace {

// Ticks are compared with a strict greater-than in textPanelNextLine, and the remainder is carried
// over: a count of 401 moves to the next line and leaves 1, so no time is lost between lines.
constexpr std::int32_t textLineTicks = 400;
constexpr std::uint8_t textColour = 191;
// The light phases are bytes that step once per tick, so 1024 ticks make four full circles of 256.
constexpr std::int32_t bumpSceneTicks = 1024;

// Frame drawing shared by scenes 8 to 11. The backdrop is copied first because it also wipes the
// previous frame; the objects are then drawn on top of it.
void drawOverBackdrop() {
    copyToBackBuffer(pictures[flightBackdropPicture]);
    renderScene(&sceneCamera);
    waitRetrace();
    showFrame();
}

// Scene 8.
void playCameraFlight() {
    CameraFlight flight;
    // Scene 7 leaves the radial star shown, and renderScene would go on drawing it in the flight.
    hideObject(radialStarObject);
    hideObject(openingKnotObject);
    cameraFlightStart(&flight);
    setCameraPosition(&sceneCamera, flight.x, flight.y, flight.z);
    setCameraAngles(&sceneCamera, 0, 0, 0);
    clearBackBuffer();
    showFrame();
    // The palette is switched once a cleared frame is on screen, so the last tunnel picture is not
    // seen in the wrong colours.
    setPalette(&texturePalettes[stoneTexture]);
    showObject(flightPlainObject);
    showObject(flightColonnadeObject);
    beginScene(8, FrameClock::restarts);
    do {
        // The tick callback moves only the flight record. The camera gets the result in the last
        // callback, where the 16.16 angles are cut down to bytes.
        playFrame(drawOverBackdrop, [&] { cameraFlightTick(&flight); },
                  [&] {
                      setCameraPosition(&sceneCamera, flight.x, flight.y, flight.z);
                      setCameraAngles(&sceneCamera, cameraFlightAngleByte(flight.angleX),
                                      cameraFlightAngleByte(flight.angleY),
                                      cameraFlightAngleByte(flight.angleZ));
                  });
    } while (!cameraFlightDone(flight));
}

// Scenes 9 and 10: the gimbal sinks into view while the camera moves in, then turns and drifts
// closer.
void playSinkingScenes() {
    constexpr ObjectSlot slot = gimbalObject;
    showObject(slot);
    setCameraPosition(&sceneCamera, 2, 8, 37);
    setCameraAngles(&sceneCamera, 12, 0, 0);
    // A latch: the tick that finds the gimbal at 3.1 or lower sets it, and the camera starts to
    // move in that same tick.
    bool sunk = false;
    beginScene(9, FrameClock::restarts);
    // From 37 to 117 at 0.27 per tick takes 297 ticks after the sinking, in which the camera also
    // drops by about 5.9.
    while (sceneCamera.posZ < 117) {
        playFrame(drawOverBackdrop, [&] {
            SceneObject& object = sceneObject(slot);
            if (object.posY > 3.1 && !sunk) {
                object.posY -= 0.025;
            } else {
                sunk = true;
            }
            if (sunk) {
                sceneCamera.posZ += 0.27;
                sceneCamera.posY -= 0.02;
            }
            // Reached on the 12th camera tick (37 + 12 * 0.27 = 40.24). From then on the gimbal
            // gets the same depth step as the camera, so the depth between them stays constant.
            if (sceneCamera.posZ > 40) {
                object.posZ += 0.27;
                object.posY -= 0.01;
            }
        });
    }

    hideObject(flightPlainObject);
    hideObject(flightColonnadeObject);
    std::int32_t ticksTurned = 0;
    bool closing = false;
    beginScene(10, FrameClock::restarts);
    // Gimbal and camera carry on from where scene 9 left them. The loop needs a gimbal depth above
    // 119 at this point, or the scene would end before its first frame.
    while (sceneObject(slot).posZ > 119) {
        playFrame(drawOverBackdrop, [&] {
            SceneObject& object = sceneObject(slot);
            // The gimbal turns for 640 ticks, two and a half turns of 256 steps, before it starts
            // to drift closer.
            if (ticksTurned > 639) {
                if (!closing) announceMoment(Moment::gimbalComesCloser);
                closing = true;
                object.posZ -= 0.04;
            } else {
                --object.angleY;
                ++ticksTurned;   // it no longer matters once past 639
            }
        });
    }
}

// Scene 11: the band rises out of the ground, spins, and at sync value 32 rises out of view.
void playRisingScene() {
    constexpr ObjectSlot slot = risingBandObject;
    hideObject(gimbalObject);
    setCameraPosition(&sceneCamera, 0, 0, 0);
    setCameraAngles(&sceneCamera, 0, 0, 0);
    showObjectTwoSided(slot);
    // A byte angle cannot hold half steps, so X and Z are kept as 8.8 accumulators. Adding 128 is
    // half an angle step, so a full turn takes 512 ticks.
    std::int32_t turnX = accumulatorOf(sceneObject(slot).angleX);
    std::int32_t turnZ = accumulatorOf(sceneObject(slot).angleZ);
    beginScene(11, FrameClock::restarts);
    while (SyncValue.load() <= 47) {
        playFrame(
            drawOverBackdrop,
            [&] {
                SceneObject& object = sceneObject(slot);
                // Spinning waits until the band has reached height 0; until then the tick only
                // lifts it.
                if (object.posY < 0) {
                    object.posY += 0.25;
                } else {
                    turnX = turn88(turnX, 128);
                    turnZ = turn88(turnZ, 128);
                    ++object.angleY;
                }
                // This comes on top of the branch above: a band still below 0 at that moment would
                // rise by 0.25 + 0.35 = 0.6 per tick.
                if (SyncValue.load() > 31) object.posY += 0.35;
            },
            [&] {
                sceneObject(slot).angleX = angleOf88(turnX);
                sceneObject(slot).angleZ = angleOf88(turnZ);
            });
    }
}

// With all 256 colours at full white, the picture on screen turns white whatever its pixels are.
// The buffer can then be cleared unseen, and setting the next palette ends the flash.
void playWhiteFlash() {
    hideObject(risingBandObject);
    for (int i = 0; i < 256; ++i) setColor(static_cast<std::uint8_t>(i), 63, 63, 63);
    clearBackBuffer();
    showFrame();
    setPalette(&texturePalettes[ringMetalTexture]);
}

// Builds the panel for one line. The full copy of the plain texture comes first because it erases
// the previous line. The index is used unchecked, so the caller asks textPanelShowsText before.
void stampTextLine(std::int32_t line) {
    const TextLineRect& rect = textLineRects[line];
    std::memcpy(textPanelPixels, textures[panelTexture].pixels, 65536);
    stampRect(&pictures[letterSheetPicture], textPanelPixels, rect.x1, rect.y1, rect.x2, rect.y2, rect.dx, rect.dy,
              textColour);
}

// Scene 12: the panel shows the 22 lines one after the other in front of the large turning
// object, then the camera flies through.
void playTextPanelScene() {
    // The camera is not placed here: it still stands at the origin, with level angles, from scene
    // 11, and the loop below counts on that start.
    for (ObjectSlot slot : {openingKnotObject, silhouetteObject, returningTorusObject}) hideObject(slot);
    showObject(panelBackdropObject);
    showObject(textPanelObject);
    // The texture is set once. Later lines reach the object through the bytes of this buffer,
    // which must stay allocated while the panel can be drawn.
    setTexture(textPanelObject, textPanelPixels);
    setObjectPosition(panelBackdropObject, 0, 0, 450);
    setObjectPosition(textPanelObject, 0, 0, 60);
    TextPanelScene scene;
    beginScene(12, FrameClock::restarts);
    // Nothing else writes the panel, so a panel that holds its line already would be copied and
    // stamped to the same bytes: it is stamped when its line changes.
    std::int32_t stampedLine = -1;
    std::int32_t announcedLine = 0;   // line 1 comes with the scene
    while (sceneCamera.posZ < 200) {
        // The panel is redrawn before the frame's tick wait, so the wait hides its cost.
        if (textPanelShowsText(scene) && scene.line != stampedLine) {
            stampTextLine(scene.line);
            stampedLine = scene.line;
        }
        playFrame(
            [&] {
                renderScene(&sceneCamera);
                waitRetrace();
                showFrame();
                // Announced after showFrame, so the announcement does not run ahead of the
                // picture. Lines count from 0 here and from 1 in the announcement.
                if (scene.line != announcedLine) {
                    if (textPanelShowsText(scene)) {
                        announceTextLine(scene.line + 1);
                    } else {
                        announceMoment(Moment::cameraFliesThrough);
                    }
                    announcedLine = scene.line;
                }
            },
            [&] {
                SceneObject& backdrop = sceneObject(panelBackdropObject);
                ++backdrop.angleX;
                --backdrop.angleY;
                // With the text over, the camera covers the 200 units to the end of the scene in
                // 200 ticks, passing the panel at depth 60 on the way.
                if (!textPanelShowsText(scene)) sceneCamera.posZ += 1.0;
                textPanelTick(&scene);
            },
            [&] {
                // The line changes after the frame's ticks are counted; the new text is then
                // stamped at the top of the next loop pass.
                textPanelNextLine(&scene);
                sceneObject(textPanelObject).angleX = angleOf88(scene.panelTurnX);
                sceneObject(textPanelObject).angleZ = angleOf88(scene.panelTurnZ);
            });
    }
}

// Scene 13: the ship slides to the centre, turns there, and leaves at sync value 96.
void playSlidingScene() {
    constexpr ObjectSlot slot = slidingShipObject;
    clearBackBuffer();
    showFrame();
    setPalette(&texturePalettes[goldChromeTexture]);
    for (ObjectSlot hidden : {openingKnotObject, panelBackdropObject, textPanelObject}) hideObject(hidden);
    showObject(slot);
    // Scene 12 ends with the camera at depth 200 or more, so it has to be brought back.
    setCameraPosition(&sceneCamera, 0, 0, 0);
    std::int32_t turnY = accumulatorOf(sceneObject(slot).angleY);
    beginScene(13, FrameClock::restarts);
    while (sceneObject(slot).posX > -40) {
        playFrame(
            [] {
                clearBackBuffer();
                renderScene(&sceneCamera);
                waitRetrace();
                showFrame();
            },
            [&] {
                SceneObject& object = sceneObject(slot);
                // The ship stops by itself once posX is no longer above 0, and the turn goes on
                // while it waits there.
                if (object.posX > 0) object.posX -= 0.1;
                turnY = turn88(turnY, 128);
                // Added to the slide above: a ship still right of the centre would move 0.2 per
                // tick. From the centre to -40 takes about 400 ticks.
                if (SyncValue.load() > 95) object.posX -= 0.1;
            },
            [&] { sceneObject(slot).angleY = angleOf88(turnY); });
    }
}

// Scene 14: a light circles over the bump map while the music fades; then the end.
[[noreturn]] void playBumpScene() {
    clearBackBuffer();
    showFrame();
    // Black through magenta to white.
    for (int i = 0; i < 192; ++i) {
        // Red and blue rise together: index 96 gives 31 and index 191 gives 62. The next loop
        // starts at 63 and raises green from 0 to 63, which ends in white at index 255.
        const auto v = static_cast<std::uint8_t>(i * 63 / 192);
        setColor(static_cast<std::uint8_t>(i), v, 0, v);
    }
    for (int i = 192; i < 256; ++i) {
        setColor(static_cast<std::uint8_t>(i), 63, static_cast<std::uint8_t>(i - 192), 63);
    }
    // Bytes on purpose: they wrap from 255 to 0, so the table index needs no mask.
    std::uint8_t lightPhaseX = 2;
    std::uint8_t lightPhaseY = 2;
    // Computed here as well as in the last callback, so that the first frame has a light position.
    // X takes half the table value and Y a quarter, around the point 160, 100.
    std::int32_t lightX = (CosineTable[lightPhaseX] >> 1) + 160;
    std::int32_t lightY = (SineTable[lightPhaseY] >> 2) + 100;
    std::int32_t musicVolume = 64 * 256;   // 8.8
    beginScene(14, FrameClock::restarts);
    // Read after beginScene, which restarts the frame clock. The scene's length is thus measured
    // from its own start and not from a fixed tick.
    const std::int32_t start = frameTick;
    while (TickCount.load() < start + bumpSceneTicks) {
        playFrame(
            [&] {
                bumpDraw(&pictures[bumpHeightMapPicture], &LightMap, lightX, lightY);
                waitRetrace();
                showFrame();
            },
            [&] {
                ++lightPhaseX;
                ++lightPhaseY;
                // 16 is a sixteenth of a volume level. The start value 16384 is a multiple of 16,
                // so the fade lands exactly on 0 and does not go negative.
                if (SyncValue.load() > 111 && musicVolume > 0) musicVolume -= 16;
            },
            [&] {
                lightX = (CosineTable[lightPhaseX] >> 1) + 160;
                lightY = (SineTable[lightPhaseY] >> 2) + 100;
                soundSetMusicVolume(musicPlayHandle, musicVolume >> 8);
            });
    }
    // The panel buffer and the light map are released here because nothing is drawn any more.
    // exitDemo must not return, since this function is declared noreturn.
    delete[] textPanelPixels;
    textPanelPixels = nullptr;
    delete[] LightMap.pixels;
    LightMap.pixels = nullptr;
    exitDemo();
}

// Sets the change per tick that leads from the current key to the next. Angles are 16.16: a change
// of 10 over 4 frames gives 655360 / 4 = 163840, or 2.5 angle steps per tick. The plain difference
// is used, so going from 250 to 10 turns back through 240 steps. Each key except the last needs a
// frame count above 0.
void computeSegmentSteps(CameraFlight* flight) {
    const CameraKey& from = cameraPath[flight->segment];
    if (flight->segment + 1 >= cameraKeyCount) {
        // The last key has no next one: the camera rests there.
        flight->stepX = flight->stepY = flight->stepZ = 0;
        flight->stepAngleX = flight->stepAngleY = flight->stepAngleZ = 0;
        return;
    }
    const CameraKey& to = cameraPath[flight->segment + 1];
    const double n = from.frames;
    flight->stepX = (to.x - from.x) / n;
    flight->stepY = (to.y - from.y) / n;
    flight->stepZ = (to.z - from.z) / n;
    flight->stepAngleX = (to.angleX - from.angleX) * 65536 / from.frames;
    flight->stepAngleY = (to.angleY - from.angleY) * 65536 / from.frames;
    flight->stepAngleZ = (to.angleZ - from.angleZ) * 65536 / from.frames;
}

// Loads the key's exact values instead of trusting the summed steps, so rounding errors end at
// each key. The key must be below cameraKeyCount.
void enterKey(CameraFlight* flight, std::int32_t key) {
    const CameraKey& k = cameraPath[key];
    flight->segment = key;
    flight->tick = 0;
    flight->x = k.x;
    flight->y = k.y;
    flight->z = k.z;
    flight->angleX = k.angleX * 65536;
    flight->angleY = k.angleY * 65536;
    flight->angleZ = k.angleZ * 65536;
    computeSegmentSteps(flight);
}

}  // namespace

// Must run before the first cameraFlightTick. The angle steps still come from keys 0 and 1, and
// entering key 1 then sets its exact angles.
void cameraFlightStart(CameraFlight* flight) {
    enterKey(flight, 0);
    // The flight starts from key 0's position with level angles, whatever key 0 holds.
    flight->angleX = flight->angleY = flight->angleZ = 0;
}

// Moves the flight by one tick. With 4 frames and x going from 0 to 8, ticks 1 to 3 give 2, 4 and
// 6, and tick 4 enters the next key at 8.
void cameraFlightTick(CameraFlight* flight) {
    // A frame that spans the end of the flight runs on to key 25 and stays there.
    if (flight->segment == cameraKeyCount - 1) return;
    ++flight->tick;
    if (cameraPath[flight->segment].frames > flight->tick) {
        flight->x += flight->stepX;
        flight->y += flight->stepY;
        flight->z += flight->stepZ;
        flight->angleX += flight->stepAngleX;
        flight->angleY += flight->stepAngleY;
        flight->angleZ += flight->stepAngleZ;
    } else {
        enterKey(flight, flight->segment + 1);
    }
}

// Tests for "at or past" the key because one frame can apply several ticks and run beyond it
// before the loop asks.
bool cameraFlightDone(const CameraFlight& flight) {
    return flight.segment >= cameraFlightLastKey;
}

// Drops the 16 fraction bits and wraps to a byte: 163840 gives 2, and -65536 gives 255.
std::uint8_t cameraFlightAngleByte(std::int32_t angle1616) {
    return static_cast<std::uint8_t>((angle1616 >> 16) & 255);
}

// Turns the panel half an angle step per tick, X forwards and Z backwards, and counts the time on
// the line. The count is used up in textPanelNextLine.
void textPanelTick(TextPanelScene* scene) {
    scene->panelTurnX = turn88(scene->panelTurnX, 128);
    scene->panelTurnZ = turn88(scene->panelTurnZ, -128);
    ++scene->ticksOnLine;
}

// Moves on by at most one line per call. textLineCount itself is the state after the last line;
// the clamp holds it there, because the ticks keep counting while the camera flies through.
void textPanelNextLine(TextPanelScene* scene) {
    if (scene->ticksOnLine > textLineTicks) {
        scene->ticksOnLine -= textLineTicks;
        ++scene->line;
        if (scene->line > textLineCount - 1) scene->line = textLineCount;
    }
}

// The order is fixed: scenes take over camera, palette and object positions from the ones before,
// and playBumpScene does not return.
void playFinaleScenes() {
    playCameraFlight();
    playSinkingScenes();
    playRisingScene();
    playWhiteFlash();
    playTextPanelScene();
    playSlidingScene();
    playBumpScene();
}
