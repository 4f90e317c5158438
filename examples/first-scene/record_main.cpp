// SPDX-License-Identifier: MIT
// first-scene-record DIR [TICKS]: the same scene on the recorder's virtual clock, over the
// virtual host, for TICKS ticks (400 by default); every shown frame goes into DIR as
// frame-NNNNNN.png, an indexed PNG with the DAC of that moment as its palette.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "first_scene.h"
#include "hosts/recorder/recorder.h"

using namespace tolvin;

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: first-scene-record DIR [TICKS]\n");
        return 2;
    }
    RecorderOptions options;
    options.framesDir = argv[1];
    const long ticks = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 400;
    if (ticks < 1 || ticks > 100000) {
        std::fprintf(stderr, "first-scene-record: TICKS must be 1 to 100000\n");
        return 2;
    }
    std::string error;
    if (!recorderStart(options, &error)) {
        std::fprintf(stderr, "first-scene-record: %s\n", error.c_str());
        return 2;
    }
    const int code = playFirstScene(static_cast<std::int32_t>(ticks));
    // The PNG files are written by worker threads; finishing waits for the last of them.
    if (!recorderFinish()) return code ? code : 4;
    return code;
}
