// SPDX-License-Identifier: MIT
// A program written against the plain names, from every library and both host contracts, as
// programs were before the libraries had a namespace: it must go on building. Compiled with
// TOLVIN_NO_GLOBAL_NAMES defined, it must not: the switch hides the plain names.
#include <type_traits>

#include "effects/plasma.h"
#include "engine3d/engine.h"
#include "engine3d/mesh_object.h"
#include "gfxlib/plexo.h"
#include "hosts/recorder/recorder.h"
#include "sound/audio_host.h"
#include "sound/sound.h"

static_assert(std::is_same_v<Picture, tolvin::Picture>, "the plain name is the library's");

int firstFrame(const char* song) {
    if (!succeeded(videoInit(mode13h, 0)) || !soundSucceeded(soundInit())) return 1;
    Camera camera;
    cameraInit(&camera);
    const Mesh3D cube = cubeMesh(1.0);
    if (engineInit(1, 12, 1) != 0 || loadMeshObject(0, cube) != 0) return 1;
    plasmaDraw(backBuffer, screenWidth, screenHeight, bytesPerLine, 0);
    renderScene(&camera);
    SoundModule* module = soundLoadModule(song);
    if (host::quitRequested() || keyPressed(scanEsc)) return 0;
    audiohost::Format format{};
    (void)audiohost::formatSupported(format);
    (void)recorderFramesShown();
    return module ? 0 : 1;
}
