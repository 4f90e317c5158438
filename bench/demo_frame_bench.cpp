// SPDX-License-Identifier: MIT
// The demo's own heaviest frame: the camera flight's temple from data.dat, drawn over its
// backdrop from the tick of the flight at which the most polygons face the camera. The scene
// is rebuilt with the demo's own catalogue, object set-up and camera path at start, so the
// benchmark follows the data and the path when they change.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "bench/drawing_threads_argument.h"
#include "driver/assets.h"
#include "driver/catalogue.h"
#include "driver/object_setup.h"
#include "driver/scene_helpers.h"
#include "driver/scenes.h"
#include "effects/tables.h"
#include "engine3d/engine.h"
#include "tests/engine3d/screen_geometry.h"

using namespace tolvin;

namespace {

// What the camera flight (scene 8) shows: the temple's two objects over picture 0.
constexpr ObjectSlot flightObjects[] = {flightPlainObject, flightColonnadeObject};
constexpr std::int32_t flightBackdrop = 0;

std::vector<std::uint8_t> frame(64000);

const std::string dataFile = std::string(TOLVIN_BUILD_DIR) + "/data.dat";

// The engine started and the demo's objects loaded and set up, as the demo does at start.
bool loadDemoObjects(std::string* error) {
    const std::string& data = dataFile;
    if (engineInit(objectSlotCount, 3100, 1) != 0) {
        *error = "the engine did not start";
        return false;
    }
    for (const ObjectEntry& entry : objectCatalogue) {
        if (loadObject(data.c_str(), entry.slot, entry.offset) != 0) {
            *error = data + ": an object did not load";
            return false;
        }
    }
    buildSineTables();
    focalLength = 256;
    sizeSceneObjects();
    setUpSceneObjects();
    for (std::int32_t slot = 0; slot < objectSlotCount; ++slot) hideObject(slot);
    for (std::int32_t slot : flightObjects) showObject(slot);
    return true;
}

bool loadDemoData(std::string* error) {
    for (const PictureEntry& entry : pictureCatalogue) {
        if (readPictureEntry(dataFile.c_str(), entry) != 0) {
            *error = dataFile + ": a picture did not read (build the data first)";
            return false;
        }
    }
    return loadDemoObjects(error);
}

void placeCamera(const CameraFlight& flight) {
    setCameraPosition(&sceneCamera, flight.x, flight.y, flight.z);
    setCameraAngles(&sceneCamera, cameraFlightAngleByte(flight.angleX), cameraFlightAngleByte(flight.angleY),
                    cameraFlightAngleByte(flight.angleZ));
}

void drawFlightFrame() {
    std::memcpy(backBuffer, pictures[flightBackdrop].pixels, framePixels);
    renderScene(&sceneCamera);
}

// Pixels that polygons wrote: drawn once over each of two different fills, a pixel that
// differs from its fill in either was covered.
long coveredPixels() {
    std::vector<std::uint8_t> over[2];
    for (int pass = 0; pass < 2; ++pass) {
        std::memset(backBuffer, pass == 0 ? 0x00 : 0xFF, framePixels);
        renderScene(&sceneCamera);
        over[pass].assign(backBuffer, backBuffer + framePixels);
    }
    long covered = 0;
    for (int i = 0; i < framePixels; ++i) covered += over[0][i] != 0x00 || over[1][i] != 0xFF;
    return covered;
}

// The flight tick by tick, as the scene steps it: the camera of the frame with the most
// polygons drawn, and its tick.
CameraFlight heaviestFlightCamera(std::int32_t* heaviestTick) {
    CameraFlight flight, heaviest;
    cameraFlightStart(&flight);
    std::int32_t most = -1;
    for (std::int32_t tick = 0; !cameraFlightDone(flight); ++tick) {
        placeCamera(flight);
        renderScene(&sceneCamera);
        if (drawCount > most) {
            most = drawCount;
            heaviest = flight;
            *heaviestTick = tick;
        }
        cameraFlightTick(&flight);
    }
    return heaviest;
}

void heaviestDemoFrame(benchmark::State& state) {
    kob::useMode13hGeometry(frame.data());
    std::string error;
    if (!loadDemoData(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::int32_t heaviestTick = 0;
    placeCamera(heaviestFlightCamera(&heaviestTick));
    const DrawingThreadsArgument threads(state);

    for (auto _ : state) {
        drawFlightFrame();
        benchmark::ClobberMemory();
    }
    state.counters["polygons_drawn"] = drawCount;
    const auto covered = static_cast<double>(coveredPixels());
    state.counters["pixels_drawn"] = covered;
    // The whole frame (objects turned, sorted, filled, and the backdrop copied) per pixel drawn.
    state.counters["ns_per_pixel"] = benchmark::Counter(static_cast<double>(state.iterations()) * covered,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["flight_tick"] = heaviestTick;
    engineRelease();
}

// The same frame as the first the engine draws after its start and the objects' loading, as
// the flight's heaviest frame is in the demo: what it costs to reach memory no frame has
// touched yet. Only the frame is timed.
void heaviestDemoFrameFirstDrawn(benchmark::State& state) {
    kob::useMode13hGeometry(frame.data());
    std::string error;
    if (!loadDemoData(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::int32_t heaviestTick = 0;
    const CameraFlight heaviest = heaviestFlightCamera(&heaviestTick);
    for (auto _ : state) {
        engineRelease();
        if (!loadDemoObjects(&error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        cameraInit(&sceneCamera);
        placeCamera(heaviest);
        const auto start = std::chrono::steady_clock::now();
        drawFlightFrame();
        benchmark::ClobberMemory();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["polygons_drawn"] = drawCount;
    engineRelease();
}
BENCHMARK(heaviestDemoFrameFirstDrawn)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(200);
// Timed by the clock on the wall: with threads, the caller's own time is only its share.
BENCHMARK(heaviestDemoFrame)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
