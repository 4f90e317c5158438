// SPDX-License-Identifier: MIT
// The terminal of the desktop hosts (the real-time program and the recorder): whether a
// standard stream is one, a key waited for on it, and the set-up menu shown on it.
#include <unistd.h>

#include <cerrno>
#include <string>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "gfxlib/host.h"
#include "hosts/terminal/raw_terminal.h"
#include "hosts/terminal/setup_menu_view.h"
#include "sound/audio_host.h"

namespace tolvin {

// Compiled to WebAssembly and run under Node, the C library takes every standard stream for a
// terminal, a file or a pipe too, so Node's own test decides there; in a browser (no Node) the
// C library's answer stands.
bool host::streamIsTerminal(int fd) {
#ifdef __EMSCRIPTEN__
    const int node = EM_ASM_INT({
        if (typeof process !== "object" || !process.versions || !process.versions.node) return -1;
        return require("tty").isatty($0) ? 1 : 0;
    }, fd);
    if (node >= 0) return node == 1;
#endif
    return isatty(fd) != 0;
}

void host::waitKey() {
    std::string error;
    // Not a terminal (a pipe, a file): the next byte, or the end of input, is the key.
    const RawTerminal terminal(STDIN_FILENO, STDOUT_FILENO, "", "", &error);
    char key = 0;
    while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
    }
}

int audiohost::showSetupMenu(SetupMenu* menu, std::string* error) {
    // The screen is standard output, or standard error when the output goes to a file.
    const int screen = isatty(STDOUT_FILENO) ? STDOUT_FILENO : isatty(STDERR_FILENO) ? STDERR_FILENO : -1;
    if (screen < 0) {
        *error = "The set-up screen needs a terminal to draw on";
        return -1;
    }
    std::string why;
    const int answer = runTerminalMenu(STDIN_FILENO, screen, menu, &why);
    if (answer < 0) *error = "The set-up screen cannot drive this terminal: " + why;
    return answer;
}

}  // namespace tolvin
