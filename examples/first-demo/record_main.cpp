// SPDX-License-Identifier: MIT
// first-demo-record DIR SONG.xm [TICKS]: the same demo on the recorder's virtual clock, over
// the virtual host, with Esc pressed after TICKS ticks (300 by default). Every shown frame goes
// into DIR as frame-NNNNNN.png (its palette the DAC's of that moment) and the music into
// DIR/music.wav; two runs give the same files.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "first_demo.h"
#include "hosts/recorder/recorder.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: first-demo-record DIR SONG.xm [TICKS]\n");
        return 2;
    }
    const long ticks = argc == 4 ? std::strtol(argv[3], nullptr, 10) : 300;
    if (ticks < 1 || ticks > 100000) {
        std::fprintf(stderr, "first-demo-record: TICKS must be 1 to 100000\n");
        return 2;
    }
    tolvin::RecorderOptions options;
    options.framesDir = argv[1];
    options.wavPath = std::string(argv[1]) + "/music.wav";
    options.escAtTick = ticks;
    options.maxTicks = ticks + 100;   // a demo that misses Esc is stopped, with exit code 3
    std::string error;
    if (!tolvin::recorderStart(options, &error)) {
        std::fprintf(stderr, "first-demo-record: %s\n", error.c_str());
        return 2;
    }
    const int code = playFirstDemo(argv[2]);
    // The PNG files are written by worker threads; finishing waits for the last of them.
    if (!tolvin::recorderFinish()) return code ? code : 4;
    return code;
}
