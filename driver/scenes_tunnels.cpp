// SPDX-License-Identifier: MIT
// Scenes 4 to 7: the rotating and the wobbling picture, the two tunnels.
#include <initializer_list>

#include "driver/assets.h"
#include "driver/slots.h"
#include "driver/clock.h"
#include "driver/scene_helpers.h"
#include "driver/scene_motion.h"
#include "driver/scenes.h"
#include "driver/announcements.h"
#include "effects/picture_effects.h"
#include "effects/tables.h"
#include "engine3d/camera.h"
#include "engine3d/render.h"
#include "gfxlib/palette.h"
#include "gfxlib/video.h"

using namespace tolvin;

namespace {

constexpr std::int32_t rotatingSceneEnds = 6149;      // runs while TickCount <= this
// Up to and including this tick the wobble frame is cleared first; from 6950 on the objects are
// rendered over it instead.
constexpr std::int32_t wobbleClearedUntil = 6949;
// Compared with greater-than: the silhouette is switched on and starts to approach at tick 6951.
constexpr std::int32_t silhouetteReturns = 6950;
constexpr std::int32_t tunnelSceneEnds = 10234;
constexpr std::int32_t radialTunnelEnds = 11334;

// Turns an object by whole angle steps. The cast back to Angle8 wraps the sum, so negative steps
// need no case of their own.
void turnObject(ObjectSlot slot, int dx, int dy, int dz) {
    SceneObject& object = sceneObject(slot);
    object.angleX = static_cast<Angle8>(object.angleX + dx);
    object.angleY = static_cast<Angle8>(object.angleY + dy);
    object.angleZ = static_cast<Angle8>(object.angleZ + dz);
}

// Scene 4.
void playRotatingScene() {
    RotatingPictureScene scene;
    bool starShown = false;
    beginScene(4, FrameClock::restarts);
    while (TickCount.load() <= rotatingSceneEnds) {
        playFrame(
            [&] {
                rotozoomDraw(&pictures[rotatingPicture], backBuffer, scene.zoom,
                             static_cast<Angle8>(scene.turn & 255));
                // Read once per frame: the tick count can move on while drawing, and the
                // announcement must agree with what this frame rendered.
                const bool withStar = TickCount.load() > tumblerAppears;
                if (withStar) renderScene(&sceneCamera);
                waitRetrace();
                showFrame();
                if (withStar && !starShown) announceMoment(Moment::starEntersPicture);
                starShown = starShown || withStar;
            },
            [&] { rotatingPictureTick(&scene); });
    }
}

// Scene 5: the picture wobbles; after tick 6950 the silhouette of scene 3 comes back.
void playWobbleScene() {
    constexpr ObjectSlot silhouette = silhouetteObject;
    setPalette(&picturePalettes[rotatingPaletteSlot]);
    std::int32_t phaseX = 0;
    std::int32_t phaseY = 0;
    // Scene 4 ends with the torus shown, and it would appear again once this scene starts to
    // render objects.
    hideObject(returningTorusObject);
    setCameraPosition(&sceneCamera, 0, 0, 0);
    bool returning = false;
    beginScene(5, FrameClock::restarts);
    // Starts from the depth that scene 3 left the silhouette at, about 300. At 1.0 per tick the
    // way to 5 takes roughly 295 ticks from tick 6951.
    while (sceneObject(silhouette).posZ > 5.0) {
        playFrame(
            [&] {
                if (TickCount.load() <= wobbleClearedUntil) {
                    clearBackBuffer();
                    wobbleDraw(pictures[rotatingPicture].pixels, phaseX, phaseY);
                } else {
                    // Not cleared: the edges the wobble leaves unwritten keep the last frame.
                    wobbleDraw(pictures[rotatingPicture].pixels, phaseX, phaseY);
                    renderScene(&sceneCamera);
                }
                waitRetrace();
                showFrame();
            },
            [&] {
                SceneObject& flyer = sceneObject(silhouette);
                flyer.angleZ = static_cast<Angle8>(flyer.angleZ - 1);
                if (TickCount.load() > silhouetteReturns) {
                    // The flag keeps the announcement to the first tick of the return; the lines
                    // after it run on every tick.
                    if (!returning) announceMoment(Moment::silhouetteReturns);
                    returning = true;
                    showObject(silhouette);
                    flyer.posZ -= 1.0;
                }
                // The phases only index 256-entry tables.
                phaseY = (phaseY + 1) & 0xFFFF;
                // X runs twice as fast as Y. 65536 is a multiple of 256, so the wrap causes no
                // jump in the table lookups.
                phaseX = (phaseX + 2) & 0xFFFF;
            });
    }
}

// Scene 6.
void playTunnelScene() {
    setPalette(&texturePalettes[tunnelChromeTexture]);
    TunnelScene scene;
    std::uint16_t offset = 0;
    for (ObjectSlot slot :
         {openingKnotObject, silhouetteObject, returningTorusObject, panelBackdropObject, textPanelObject}) {
        hideObject(slot);
    }
    showObject(tunnelStarObject);
    setCameraPosition(&sceneCamera, 0, 0, 0);
    setObjectPosition(tunnelStarObject, 0, 0, 500);
    // tunnelDraw takes no table argument, so the shape is chosen here before the first frame.
    // Scene 7 uses the same routine with the radius table.
    CurrentTunnelTable = TunnelDepthTable;
    beginScene(6, FrameClock::restarts);
    while (TickCount.load() <= tunnelSceneEnds) {
        playFrame(
            [&] {
                tunnelDraw(&textures[tunnelWallTexture], backBuffer, offset);
                renderScene(&sceneCamera);
                waitRetrace();
                showFrame();
                // States change after the frame is shown, once for each frame drawn, while the
                // ticks only move the visitor. An object that is swapped in is therefore seen from
                // the next frame on.
                tunnelSceneTransitions(&scene);
            },
            [&] { tunnelSceneTick(&scene); },
            [&] { offset = tunnelSceneOffset(scene); });
    }
    // The scene ends by the clock, so the third visitor may still be in the tunnel and has to be
    // hidden here.
    hideObject(tunnelBrilliantObject);
    clearBackBuffer();
    showFrame();
}

// Scene 7. Its first frame also applies the ticks since scene 6's last frame: frameTick is
// deliberately left as scene 6 left it.
void playRadialTunnelScene() {
    RadialTunnelScene scene;
    std::uint16_t offset = 0;
    setPalette(&texturePalettes[plasmaTexture]);
    hideObject(tunnelStarObject);
    showObject(radialStarObject);
    setCameraPosition(&sceneCamera, 0, 0, 0);
    // The star starts behind the camera and flies forward past it into the tunnel.
    setObjectPosition(radialStarObject, 0, 0, -100);
    CurrentTunnelTable = TunnelRadiusTable;
    beginScene(7, FrameClock::carriesOn);
    while (TickCount.load() <= radialTunnelEnds) {
        playFrame(
            [&] {
                tunnelDraw(&textures[plasmaTexture], backBuffer, offset);
                renderScene(&sceneCamera);
                waitRetrace();
                showFrame();
            },
            [&] { radialTunnelTick(&scene, &sceneObject(radialStarObject)); },
            [&] { offset = radialTunnelOffset(scene); });
    }
}

}  // namespace

// One tick of scene 4: the picture zooms and turns, and after tumblerLeaves the star comes closer,
// is replaced by the torus, and the torus moves away until it rests.
void rotatingPictureTick(RotatingPictureScene* scene) {
    scene->zoom += scene->zoomSpeed;
    // The zoom swings between two limits at 3 per tick. The limit is tested after the step, so it
    // can be overshot by up to 3: 512 becomes 515 before it turns back.
    if (scene->zoom > 512) scene->zoomSpeed = -3;
    if (scene->zoom <= 127) scene->zoomSpeed = 3;
    // The mask also handles backward turning: 1 - 2 = -1 becomes 255.
    scene->turn = (scene->turn + scene->turnSpeed) & 255;
    turnObject(scene->current, 1, 1, 1);
    if (TickCount.load() <= tumblerLeaves || scene->state == tumblerResting) return;

    // The speed doubles as the latch for the announcement: once it is -2, the moment has been
    // announced.
    if (scene->turnSpeed != -2) announceMoment(Moment::starTurnsBack);
    scene->turnSpeed = -2;
    // The three states may follow each other within one tick.
    if (scene->state == tumblerComingCloser) {
        SceneObject& object = sceneObject(scene->current);
        object.posZ -= 1.0;
        if (object.posZ < 0) scene->state = tumblerHandingOver;
    }
    if (scene->state == tumblerHandingOver) {
        // From here the shared turn at the top of the tick acts on the torus. Its depth is not
        // set, so it moves away from wherever it stands.
        scene->current = returningTorusObject;
        hideObject(tumblingStarObject);
        showObject(returningTorusObject);
        scene->state = tumblerGoingAway;
    }
    if (scene->state == tumblerGoingAway) {
        SceneObject& object = sceneObject(scene->current);
        object.posZ += 1.0;
        if (object.posZ >= 56) scene->state = tumblerResting;
    }
}

// Moves the visitors through their states. An even state waits for its departure tick, an odd one
// for the object to reach the exit depth. The tests are separate ifs in state order, so a late
// frame can pass through several states in one call.
void tunnelSceneTransitions(TunnelScene* scene) {
    // Looks up the current object at the time of the call, so current must be changed together
    // with the state that follows.
    const auto leftTheTunnel = [&] { return sceneObject(scene->current).posZ <= tunnelExitDepth; };
    if (scene->state == firstVisitorIn && TickCount.load() > firstVisitorDeparts) {
        scene->state = firstVisitorLeaves;
        announceMoment(Moment::firstVisitorLeaves);
    }
    if (scene->state == firstVisitorLeaves && leftTheTunnel()) {
        hideObject(tunnelStarObject);
        scene->current = tunnelKnotObject;
        showObject(tunnelKnotObject);
        scene->state = secondVisitorIn;
    }
    if (scene->state == secondVisitorIn && TickCount.load() > secondVisitorDeparts) {
        scene->state = secondVisitorLeaves;
        announceMoment(Moment::secondVisitorLeaves);
    }
    if (scene->state == secondVisitorLeaves && leftTheTunnel()) {
        hideObject(tunnelKnotObject);
        scene->current = tunnelBrilliantObject;
        showObject(tunnelBrilliantObject);
        // The third visitor is placed at its starting depth when it takes over; the second one
        // enters from the depth it already has.
        setObjectPosition(tunnelBrilliantObject, 0, 0, 500);
        scene->state = thirdVisitorIn;
    }
    if (scene->state == thirdVisitorIn && TickCount.load() > thirdVisitorDeparts) {
        scene->state = thirdVisitorLeaves;
    }
    if (scene->state == thirdVisitorLeaves && leftTheTunnel()) {
        hideObject(tunnelBrilliantObject);
        scene->state = tunnelEmpty;
    }
}

// One tick of scene 6. The tunnel offset advances by 257, which adds 1 to each of its two bytes.
// This happens before the return below, so the tunnel keeps moving when it is empty.
void tunnelSceneTick(TunnelScene* scene) {
    // Only bits 8..23 reach the tunnel, so the accumulator is kept to 24 bits.
    scene->offsetAccumulator = (scene->offsetAccumulator + 257 * 256) & 0xFFFFFF;
    if (scene->state == tunnelEmpty) return;

    SceneObject& object = sceneObject(scene->current);
    // Even states fly in and rest at tunnelRestDepth; odd states fly on out past the viewer.
    const double stopDepth = scene->state % 2 == 0 ? tunnelRestDepth : tunnelExitDepth;
    // The stop depth depends on whether the state's number is even or odd, so a new state must
    // keep that pattern. At the exit depth the object stands still until tunnelSceneTransitions
    // sees it there.
    if (object.posZ > stopDepth) object.posZ -= 1.0;
    switch (scene->state) {
        case firstVisitorIn:
        case firstVisitorLeaves: turnObject(scene->current, 1, -1, -1); break;
        case secondVisitorIn:
        case secondVisitorLeaves: turnObject(scene->current, 1, 0, -1); break;
        case thirdVisitorIn: turnObject(scene->current, 0, -1, 1); break;
        case thirdVisitorLeaves: turnObject(scene->current, 0, -1, 0); break;
        case tunnelEmpty: break;
    }
}

// Drops the low 8 bits of the accumulator: 65792 after one tick gives 257.
std::uint16_t tunnelSceneOffset(const TunnelScene& scene) {
    return static_cast<std::uint16_t>((scene.offsetAccumulator >> 8) & 0xFFFF);
}

// One tick of scene 7: the star flies from depth -100 to 60 in 160 ticks, then tilts until angleX
// is 64, and then the tunnel starts to move. This needs an angleX that starts at 64 or below.
void radialTunnelTick(RadialTunnelScene* scene, SceneObject* object) {
    if (object->angleX == 64 && scene->offsetAccumulator == 0) scene->direction = 1;
    // Forward and backward steps have the same size, so the accumulator comes back to exactly 0.
    // The test above then sends it forward again, and it does not go below 0.
    if (scene->offsetAccumulator > radialTunnelTurnBack) scene->direction = 2;
    if (object->posZ < 60) {
        object->posZ += 1.0;
    } else if (object->angleX <= 63) {
        ++object->angleX;
    }
    if (scene->direction == 1) {
        --object->angleZ;
        scene->offsetAccumulator += 257 * 256;
    } else if (scene->direction == 2) {
        ++object->angleZ;
        scene->offsetAccumulator -= 257 * 256;
    }
}

// Same conversion as in scene 6. The accumulator has no mask here because the turning back keeps
// it in range.
std::uint16_t radialTunnelOffset(const RadialTunnelScene& scene) {
    return static_cast<std::uint16_t>((scene.offsetAccumulator >> 8) & 0xFFFF);
}

// Scene 7 continues from the frame tick that scene 6 leaves, so nothing that restarts the frame
// clock may come between the two.
void playTunnelScenes() {
    playRotatingScene();
    playWobbleScene();
    playTunnelScene();
    playRadialTunnelScene();
}
