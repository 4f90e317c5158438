// SPDX-License-Identifier: MIT
// Start-up in its fixed order of stages, one progress line each, and the two ways out.
#include <cstdlib>
#include <cstring>
#include <new>

#include "driver/assets.h"
#include "driver/slots.h"
#include "driver/catalogue.h"
#include "driver/clock.h"
#include "driver/demo.h"
#include "driver/object_setup.h"
#include "driver/timeline.h"
#include "effects/fades.h"
#include "effects/particles.h"
#include "effects/tables.h"
#include "effects/water.h"
#include "engine3d/engine.h"
#include "gfxlib/host.h"
#include "gfxlib/plexo.h"
#include "sound/sound.h"

using namespace tolvin;

namespace {

constexpr const char* dataFile = "data.dat";
constexpr const char* musicFile = "tolvin.xm";

// Becomes true only once both the graphics mode and the keyboard hook are in place, so
// fatalSoundError can tell whether it has them to undo.
bool keyboardInstalled = false;

[[noreturn]] void endProgram(int code) {
    consoleFlush();
    host::exitProcess(code);
}

// Every progress label is 38 bytes and has no line end: "ok." or the error follows it.
void progress(const char* label) {
    consolePrint(label);
    consoleFlush();
}

// The end of a stage goes out at once, so that nothing printed is lost if the next one fails.
void stageDone(const char* text) {
    consolePrint(text);
    consoleFlush();
}

// A false result from the setup screen covers two cases, told apart by soundLastError: non-zero is
// a configuration error, zero means the user left. Both end with exit code 0.
void setUpSound() {
    soundStartup();
    if (!soundSetupScreen()) {
        consolePrint(soundLastError() != 0 ? "Config error.\n" : "Bye !\n");
        soundClose();
        endProgram(0);
    }
}

// Reads the entries in catalogue order, which matters where several pictures fill one palette,
// since the last one read stays. The first failure ends the program with that entry's own prefix
// and its error code as exit code.
void loadPictures() {
    consoleClear();
    consolePrint("Tolvin --> mAnDRiL's oPeNiNg\n");
    progress(" \376 Loading textures...................");
    for (const PictureEntry& entry : pictureCatalogue) {
        const ErrorCode code = readPictureEntry(dataFile, entry);
        if (code != 0) {
            printError(entry.errorPrefix, code);
            soundClose();
            endProgram(code);
        }
    }
    stageDone("ok.\n");
}

[[noreturn]] void outOfMemory(const char* message) {
    consolePrint(message);
    soundClose();
    endProgram(0);
}

// The nothrow form returns null instead of throwing, so failure takes the same console exit as the
// engine's. The elements start uninitialised; whoever uses a block must fill it first.
template <class T>
T* allocate(std::size_t count) {
    T* block = new (std::nothrow) T[count];
    if (!block) outOfMemory(" error : No enough memory. \n");
    return block;
}

void allocateMemory() {
    progress(" \376 Allocating memory .................");
    if (engineInit(objectSlotCount, 3100, 1) == errNoMemory) outOfMemory(" error : No enough memory");
    textPanelPixels = allocate<std::uint8_t>(65536);
    // 65536 bytes because the bump map looks up row * 256 + column with both clamped to 0..255, so
    // the highest offset is 255 * 256 + 255 = 65535.
    LightMap.pixels = allocate<std::uint8_t>(65536);
    // One entry per screen pixel, 320 * 200 = 64000, in each of the two tunnel tables.
    TunnelDepthTable = allocate<std::int32_t>(64000);
    TunnelRadiusTable = allocate<std::int32_t>(64000);
    std::memset(textPanelPixels, 0, 64000);
    // Entry 6 read its palette into workPalette; the first scene starts it from black.
    std::memset(workPalette.rgb, 0, sizeof workPalette.rgb);
    stageDone("ok.\n");
}

// Needs the object table that engineInit made, so a failure here also releases the engine before
// closing sound.
void loadObjects() {
    progress(" \376 Loading 3D objects.................");
    for (const ObjectEntry& entry : objectCatalogue) {
        const ErrorCode code = loadObject(dataFile, entry.slot, entry.offset);
        if (code != 0) {
            printError(" error : ", code);
            engineRelease();
            soundClose();
            endProgram(code);
        }
    }
    stageDone("ok.\n");
}

void startSound() {
    progress(" \376 Initialize MIDAS Sound System......");
    if (!soundInit()) fatalSoundError();
    stageDone("ok.\n");
    progress(" \376 Loading module.....................");
    musicModule = soundLoadModule(musicFile);
    if (!musicModule) fatalSoundError();
    stageDone("ok.\n");
}

// Fills the blocks from allocateMemory and takes the particle plate from loadPictures, so it must
// follow both. particlesInit refuses a plate that is too large for its place on screen or for the
// particle array.
void precalculate() {
    progress(" \376 Some precalculations...............");
    buildWobbleTable();
    buildSineTables();
    buildLightMap(&LightMap);
    buildTunnelTable(1, TunnelDepthTable);
    buildTunnelTable(0, TunnelRadiusTable);
    const ErrorCode code = particlesInit(&pictures[particlePlatePicture]);
    if (code != 0) {
        printError(" error : ", code);
        soundClose();
        endProgram(code);
    }
    sizeSceneObjects();
    stageDone("ok.\n\n");
}

// Runs after the timer and the music have started, so zeroing the counters here discards the ticks
// counted during start-up and the timeline begins at 0.
void setUpScene() {
    setUpSceneObjects();
    std::memset(WaterField, 0, sizeof WaterField);
    SyncValue.store(0);
    TickCount.store(0);
    frameTick = 0;
}

}  // namespace

void runDemo() {
    setUpSound();
    loadPictures();
    allocateMemory();
    loadObjects();
    startSound();
    precalculate();

    // The fades wait on TickCount, so the timer must be running before the first scene.
    if (!soundSetTimer(100000, 0, onTimerTick, nullptr, nullptr)) {
        consolePrint("Setting timer ");
        fatalSoundError();
    }
    focalLength = 256;

    // Graphics mode comes after every loading stage, so their progress lines and errors go to the
    // text console. The keyboard is hooked only once this succeeds, leaving nothing to unhook on
    // failure.
    const ErrorCode videoCode = videoInit(mode13h, 0);
    if (videoCode != 0) {
        printError("Mode 13h initialization error : ", videoCode);
        soundClose();
        endProgram(videoCode);
    }
    installKeyboard();
    keyboardInstalled = true;
    // From here Esc can arrive; the fades leave the demo on it, as the frame loops do.
    setFadeEscape(exitDemo);

    musicPlayHandle = soundPlayModule(musicModule, 1);
    if (!musicPlayHandle) fatalSoundError();
    if (!soundSetSyncHandler(musicPlayHandle, onMusicSync)) {
        consolePrint("Setting synchro callback ");
        fatalSoundError();
    }

    setUpScene();
    playTimeline();
}

void exitDemo() {
    videoClose();
    // The || stops at the first call that fails, so the remaining ones are skipped and the error
    // printed is that call's.
    if (!soundStopModule(musicPlayHandle) || !soundFreeModule(musicModule) || !soundRemoveTimer()) {
        removeKeyboard();
        consolePrintf("error: %s\n", soundErrorText(soundLastError()));
        soundClose();
        endProgram(255);
    }
    soundClose();
    removeKeyboard();
    consolePrint("eXiT tO heLL........\n\n");
    consolePrint("Credits :\n");
    consolePrint(" \376 Code         : rUnDeL\n");
    consolePrint(" \376 Music        : DORNBEK\n");
    consolePrint(" \376 Sound System : MIDAS by Sahara Surfers\n\n");
    endProgram(0);
}

void fatalSoundError() {
    // Never leave the keyboard hooked or the screen in graphics mode.
    if (keyboardInstalled) {
        removeKeyboard();
        videoClose();
    }
    // The error text is fetched before soundClose, while the sound system is still open.
    consolePrintf("error: %s\n", soundErrorText(soundLastError()));
    soundClose();
    endProgram(255);
}
