// SPDX-License-Identifier: MIT
// first-demo SONG.xm: the demo in a window, over the SDL2 host, until Esc (or the window is
// closed).
#include <cstdio>

#include "first_demo.h"
#include "gfxlib/program.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: first-demo SONG.xm\n");
        return 2;
    }
    tolvin::setProgramIdentity("first-demo", "First demo", 960, 720);
    return playFirstDemo(argv[1]);
}
