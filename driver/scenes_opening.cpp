// SPDX-License-Identifier: MIT
// Scenes 1 to 3 and the pictures between them.
#include "driver/assets.h"
#include "driver/slots.h"
#include "driver/clock.h"
#include "driver/scene_helpers.h"
#include "driver/scene_motion.h"
#include "driver/scenes.h"
#include "driver/announcements.h"
#include "effects/fades.h"
#include "effects/particles.h"
#include "effects/picture_effects.h"
#include "effects/water.h"
#include "engine3d/camera.h"
#include "engine3d/render.h"
#include "gfxlib/palette.h"
#include "gfxlib/video.h"

using namespace tolvin;

namespace {

// A point on the running tick count, not a duration: a slow start shortens the time the title is
// held.
constexpr std::int32_t titleHeldUntil = 1200;
// Also an absolute tick, so the fade start does not depend on when scene 3 began.
constexpr std::int32_t spinFadeAfter = 3350;

// Scene 1: the knot flies away, turns, the particle picture assembles, the screen goes white.
void playParticleScene() {
    constexpr ObjectSlot object = openingKnotObject;
    clearBackBuffer();
    setPalette(&texturePalettes[openingChromeTexture]);
    // The fade changes this copy, so the texture's own palette stays intact.
    workPalette = texturePalettes[openingChromeTexture];
    setObjectPosition(object, firstKnotStart.x, firstKnotStart.y, firstKnotStart.z);
    // -1 means that no step has been made, and nothing is drawn until the first one. Stepping
    // stops at 127, after 128 steps.
    std::int32_t particleSteps = -1;
    std::int32_t turnX = accumulatorOf(sceneObject(object).angleX);
    std::int32_t turnY = accumulatorOf(sceneObject(object).angleY);
    std::int32_t fadeDelay = 0;
    beginScene(1, FrameClock::restarts);

    // The sync value drives the scene: at 0 the knot flies away, at 1 it waits, from 2 it turns,
    // from 3 the particles move, at 4 the palette fades to white, and 5 ends the loop.
    while (SyncValue.load() <= 4) {
        playFrame(
            [&] {
                // The particles go into the buffer before the knot, so the knot is drawn over
                // them.
                if (particleSteps >= 0) particlesDraw();
                renderScene(&sceneCamera);
                waitRetrace();
                setPalette(&workPalette);
                showFrame();
                // No backdrop covers the old frame here, so the buffer is wiped for the next one
                // as soon as this one is shown.
                clearBackBuffer();
            },
            [&] {
                if (SyncValue.load() == 0) sceneObject(object).posZ += firstKnotFlightStep;
                if (SyncValue.load() > 1) {
                    turnX = turn88(turnX, firstKnotTurnStep);
                    turnY = turn88(turnY, firstKnotTurnStep);
                }
                if (SyncValue.load() > 2 && particleSteps <= 126) {
                    particlesStep();
                    ++particleSteps;
                }
                // A step resets the delay to 0, two ticks bring it back to 2 and the third steps
                // again: one step every three ticks. The delay has filled up long before sync
                // value 4, so the first step comes without a wait.
                if (SyncValue.load() > 3 && fadeDelay > 1) {
                    for (std::uint8_t& component : workPalette.rgb) {
                        if (component <= 62) ++component;
                    }
                    fadeDelay = 0;
                } else if (fadeDelay < 2) {
                    ++fadeDelay;   // only "more than 1" is ever asked, so counting stops there
                }
            },
            [&] {
                sceneObject(object).angleX = angleOf88(turnX);
                sceneObject(object).angleY = angleOf88(turnY);
            });
    }
}

// The title fades in from the white that scene 1 ended on and holds until tick 1200.
void playTitle() {
    // Under a black palette the title is put on screen unseen; the fade then brings up its
    // colours.
    blackPalette();
    copyToBackBuffer(pictures[titlePicture]);
    showFrame();
    fadeFromWhite(&picturePalettes[titlePaletteSlot], 4);
    waitUntilTick(titleHeldUntil);
    clearBackBuffer();
    showFrame();
    setPalette(&picturePalettes[waterPaletteSlot]);
}

// The logo falls into the water (the moment given) in the frame that stamps it.
void playWaterPass(WaterPass* pass, const Picture& logo, Moment falls) {
    do {
        playFrame(
            [&] {
                waterDrop();
                waterUpdateDraw(&pictures[waterBackgroundPicture]);
                // Above 255 the zoomed logo is no longer drawn. The same limit makes waterPassTick
                // order the stamp, so the water takes over where the zoom stops.
                if (pass->logoSize <= 255) zoomMaskDraw(&logo, pass->logoSize);
                // Taken once per pass and kept in a local, because both the stamp and the
                // announcement after showFrame depend on it.
                const bool stamped = waterPassTakeStamp(pass);
                if (stamped) waterStamp(&logo, 96, 36);
                waitRetrace();
                showFrame();
                if (stamped) announceMoment(falls);
            },
            [&] { waterPassTick(pass); },
            [&] {
                // Both drop angles follow one phase, which the ticks advance by a quarter of an
                // angle step.
                WaterDropAngleX = angleOf88(pass->dropPhase);
                WaterDropAngleY = WaterDropAngleX;
            });
    } while (!waterPassDone(*pass));
}

// Scene 2: two logos fall into the water, one after the other.
void playWaterScene() {
    WaterPass pass;
    beginScene(2, FrameClock::restarts);
    playWaterPass(&pass, pictures[firstLogoPicture], Moment::firstLogoFalls);

    // The drop keeps travelling and the water keeps its ripples.
    pass.logoSize = 20;
    // Arms the stamp again: the first pass left the state at 0, from which waterPassTick would not
    // order another. From size 20 the second logo reaches 256 and falls after 236 ticks.
    pass.stampState = -1;
    restartFrameClock();
    announceMoment(Moment::secondLogoAppears);
    playWaterPass(&pass, pictures[secondLogoPicture], Moment::secondLogoFalls);

    clearBackBuffer();
    showFrame();
}

// Scene 3: the gyroscope's stand and rotor spin over a backdrop while the silhouette flies away;
// after tick 3350 everything fades to black.
void playSpinningScene() {
    constexpr ObjectSlot silhouette = silhouetteObject;
    setObjectPosition(silhouette, 0, 0, 6);
    hideObject(openingKnotObject);
    setCameraPosition(&sceneCamera, 0, 0, 0);
    // The turn steps have fractions, so the angles are summed in 8.8 accumulators and written to
    // the objects in the last callback.
    std::int32_t turn0Y = accumulatorOf(sceneObject(gyroscopeStandObject).angleY);
    std::int32_t turn1X = accumulatorOf(sceneObject(gyroscopeRotorObject).angleX);
    std::int32_t turn1Y = accumulatorOf(sceneObject(gyroscopeRotorObject).angleY);
    clearBackBuffer();
    workPalette = texturePalettes[ringMetalTexture];
    setPalette(&texturePalettes[ringMetalTexture]);
    showObject(gyroscopeStandObject);
    showObject(gyroscopeRotorObject);
    std::int32_t fadeDelay = 0;
    std::int32_t fadeSteps = 0;
    bool silhouetteShown = true;
    bool fadeAnnounced = false;
    beginScene(3, FrameClock::restarts);

    do {
        playFrameShownFirst(
            [&] {
                copyToBackBuffer(pictures[spinningBackdropPicture]);
                renderScene(&sceneCamera);
                if (silhouetteShown) {
                    // The silhouette alone, over everything drawn so far: a flat shape nothing covers.
                    hideObject(gyroscopeStandObject);
                    hideObject(gyroscopeRotorObject);
                    showObject(silhouette);
                    renderScene(&sceneCamera);
                    showObject(gyroscopeStandObject);
                    showObject(gyroscopeRotorObject);
                    // Hidden again so that the next frame's first render leaves it out; it must
                    // appear in the second render alone.
                    hideObject(silhouette);
                }
                waitRetrace();
                showFrame();
                setPalette(&workPalette);
                // The first darker palette, set just now, is seen at the next retrace.
                if (fadeSteps > 0 && !fadeAnnounced) {
                    announceMoment(Moment::spinningObjectsFade);
                    fadeAnnounced = true;
                }
            },
            [&] {
                turn0Y = turn88(turn0Y, gyroscopeTurnStep);
                turn1Y = turn88(turn1Y, gyroscopeTurnStep);
                turn1X = turn88(turn1X, rotorSpinStep);
                // After a step the delay needs five ticks to get back to 5, so the palette darkens
                // on every sixth tick. The loop ends after 65 steps, enough to bring any component
                // of up to 63 down to 0.
                if (TickCount.load() > spinFadeAfter && fadeDelay > 4) {
                    for (std::uint8_t& component : workPalette.rgb) {
                        if (component != 0) --component;
                    }
                    ++fadeSteps;
                    fadeDelay = 0;
                } else if (fadeDelay < 5) {
                    ++fadeDelay;   // only "more than 4" is ever asked
                }
                // From depth 6 to 300 at 0.7 per tick takes about 420 ticks. The depth reached
                // here is kept, and scene 5 brings the silhouette back from it.
                SceneObject& flyer = sceneObject(silhouette);
                if (flyer.posZ < 300) {
                    flyer.posZ += 0.7;
                    flyer.angleZ = static_cast<Angle8>(flyer.angleZ - 1);
                } else {
                    // Stops the second render in the draw callback, which would otherwise show the
                    // object again on the next frame.
                    silhouetteShown = false;
                    hideObject(silhouette);
                }
            },
            [&] {
                sceneObject(gyroscopeStandObject).angleY = angleOf88(turn0Y);
                sceneObject(gyroscopeRotorObject).angleX = angleOf88(turn1X);
                sceneObject(gyroscopeRotorObject).angleY = angleOf88(turn1Y);
            });
    } while (fadeSteps <= 64);
}

// The picture of the rotating scenes fades in from black and waits for the music.
void playTransition() {
    // Objects are exchanged for scene 4 while the screen is black. The star is already marked as
    // shown but is not seen until scene 4 starts to render objects.
    hideObject(gyroscopeStandObject);
    hideObject(gyroscopeRotorObject);
    showObject(tumblingStarObject);
    hideObject(silhouetteObject);
    blackPalette();
    copyToBackBuffer(pictures[rotatingPicture]);
    showFrame();
    announceMoment(Moment::rotatingPictureFadesIn);
    fadeFromBlack(&picturePalettes[rotatingPaletteSlot], 4);
    waitUntilSyncAbove(5);
}

}  // namespace

// One tick of a pass. The state goes from -1 (waiting) to 1 (stamp due) to 0 (stamped). Only -1
// can become 1, so the logo is stamped once although its size keeps growing.
void waterPassTick(WaterPass* pass) {
    pass->dropPhase = turn88(pass->dropPhase, 64);
    ++pass->logoSize;
    if (pass->stampState == -1 && pass->logoSize > 255) pass->stampState = 1;
}

// Asking also clears the request, so a second call for the same logo returns false. It belongs in
// the draw callback, where the stamp is made.
bool waterPassTakeStamp(WaterPass* pass) {
    if (pass->stampState != 1) return false;
    pass->stampState = 0;
    return true;
}

// The scenes share one running tick count and sync value, so they have to be played in this order.
void playOpeningScenes() {
    playParticleScene();
    playTitle();
    playWaterScene();
    playSpinningScene();
    playTransition();
}
