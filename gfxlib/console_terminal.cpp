// SPDX-License-Identifier: MIT
// The console's terminal, as the host tells of it: apart from the printing, so that a tool that
// only prints links no host.
#include "gfxlib/console.h"

#include <cstdio>

#include "gfxlib/host.h"

namespace tolvin {

bool consoleIsTerminal(int fd) {
    return host::streamIsTerminal(fd);
}

void consoleClear() {
    if (consoleIsTerminal(1)) {
        std::fputs("\033[H\033[2J", stdout);
        std::fflush(stdout);
    }
}

void consoleWaitKey() {
    consoleFlush();
    host::waitKey();
}

}  // namespace tolvin
