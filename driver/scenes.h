// SPDX-License-Identifier: MIT
// The fourteen scenes in three groups, and the per-tick steps whose bookkeeping is subtle
// enough to be checked on its own.
#pragma once

#include <cstdint>

#include "driver/slots.h"
#include "engine3d/objects.h"

// Scenes 1 to 3: the object with the particle picture, the title, the water with the falling
// logos, the spinning objects, and the fade-in of the rotating scenes' picture.
void playOpeningScenes();
// Scenes 4 to 7: rotating picture, wobbling picture, the two tunnels.
void playTunnelScenes();
// Scenes 8 to 14: camera flight to the bump-mapped picture; ends the program.
[[noreturn]] void playFinaleScenes();

// Scene 2, one pass: a logo shrinks into view while the size grows from 20 to 255, is stamped
// into the water once in the frame after it disappears, and the pass runs on until 511.
struct WaterPass {
    std::int32_t logoSize = 20;
    std::int32_t dropPhase = 0;     // 8.8 angle of the drop point, shared by both passes
    std::int32_t stampState = -1;   // -1 waiting, 1 stamp in this frame, 0 done
};
void waterPassTick(WaterPass* pass);
// True in the one frame that must stamp the logo; the stamp is then spent.
bool waterPassTakeStamp(WaterPass* pass);
inline bool waterPassDone(const WaterPass& pass) { return pass.logoSize > 511; }

// Scene 4: the picture turns and zooms while the star tumbles, flies at the viewer and hands
// over to the torus, which flies away to depth 56. The star is drawn after tumblerAppears and
// sets off after tumblerLeaves.
constexpr std::int32_t tumblerAppears = 4349;
constexpr std::int32_t tumblerLeaves = 5250;
enum TumblerState : std::uint8_t {
    tumblerResting = 0,       // turning in place
    tumblerComingCloser = 1,  // the star flies at the viewer
    tumblerHandingOver = 2,   // the torus takes its place
    tumblerGoingAway = 3,     // the torus flies back to depth 56, then rests
};
struct RotatingPictureScene {
    std::int32_t zoom = 256;
    std::int32_t zoomSpeed = 9;
    std::int32_t turn = 0;          // only its low byte reaches the picture
    std::int32_t turnSpeed = 2;
    TumblerState state = tumblerComingCloser;
    ObjectSlot current = tumblingStarObject;
};
void rotatingPictureTick(RotatingPictureScene* scene);

// Scene 6: three objects visit the tunnel one after the other. Each visitor flies in and rests
// (an even state), then leaves (the odd state after it) once TickCount is past its departure;
// the tunnel is empty after the third.
constexpr std::int32_t firstVisitorDeparts = 8235;
constexpr std::int32_t secondVisitorDeparts = 9535;
constexpr std::int32_t thirdVisitorDeparts = 10235;
enum TunnelVisit : std::uint8_t {
    firstVisitorIn = 0,
    firstVisitorLeaves = 1,
    secondVisitorIn = 2,
    secondVisitorLeaves = 3,
    thirdVisitorIn = 4,
    thirdVisitorLeaves = 5,
    tunnelEmpty = 6,
};
struct TunnelScene {
    std::int32_t offsetAccumulator = 0;   // 8.8 form of the tunnel offset
    TunnelVisit state = firstVisitorIn;
    ObjectSlot current = tunnelStarObject;   // the visitor in the tunnel
};
// Once per frame, before the ticks: departures and hand-overs.
void tunnelSceneTransitions(TunnelScene* scene);
void tunnelSceneTick(TunnelScene* scene);
std::uint16_t tunnelSceneOffset(const TunnelScene& scene);

// Scene 7: the radial pattern runs forward, back to exactly its start, and forward again while
// the object spins.
struct RadialTunnelScene {
    std::int32_t direction = 0;           // 0 still, 1 forward, 2 backward
    std::int32_t offsetAccumulator = 0;   // 8.8; moves by 257 x 256 a tick, so it returns to 0
};
constexpr std::int32_t radialTunnelTurnBack = 32896000;
void radialTunnelTick(RadialTunnelScene* scene, tolvin::SceneObject* object);
std::uint16_t radialTunnelOffset(const RadialTunnelScene& scene);

// Scene 8: the camera between two keys of cameraPath, angles in 16.16.
struct CameraFlight {
    std::int32_t segment = 0;
    std::int32_t tick = 0;
    double x = 0, y = 0, z = 0;
    double stepX = 0, stepY = 0, stepZ = 0;
    std::int32_t angleX = 0, angleY = 0, angleZ = 0;
    std::int32_t stepAngleX = 0, stepAngleY = 0, stepAngleZ = 0;
};
void cameraFlightStart(CameraFlight* flight);
void cameraFlightTick(CameraFlight* flight);
bool cameraFlightDone(const CameraFlight& flight);
std::uint8_t cameraFlightAngleByte(std::int32_t angle1616);

// Scene 12: which line the panel shows, and the panel's own turn.
struct TextPanelScene {
    std::int32_t ticksOnLine = 0;   // K
    std::int32_t line = 0;          // L; 22 once the last line has had its time
    std::int32_t panelTurnX = 0;    // 8.8 accumulators of the panel
    std::int32_t panelTurnZ = 0;
};
// The panel's part of a tick: its turn and the time on the current line.
void textPanelTick(TextPanelScene* scene);
// Once per frame, after the ticks: the line advances at most once per frame.
void textPanelNextLine(TextPanelScene* scene);
inline bool textPanelShowsText(const TextPanelScene& scene) { return scene.line <= 21; }
