// SPDX-License-Identifier: MIT
#include "hosts/terminal/setup_menu_view.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hosts/terminal/raw_terminal.h"

#if TOLVIN_TERMINFO
#include <term.h>   // defines macros such as lines and columns: none of those names below
#endif

namespace tolvin {

namespace {

// What the menu writes, from the terminal database: a terminal without cursor addressing or a
// way to clear cannot show it; the rest (the alternate screen, a hidden cursor, bold, reverse
// and dim text) is used where the terminal has it.
struct Capabilities {
    std::string enterScreen, leaveScreen, clearAll, plain, strong, reversed, faint;
    std::string moveTemplate;   // cup, with its two parameters still to fill in
};

#if TOLVIN_TERMINFO
std::string capability(const char* name) {
    char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
    return value;
}

bool readCapabilities(int outputFd, Capabilities* caps, std::string* error) {
    const char* term = std::getenv("TERM");
    if (!term || !*term) {
        *error = "TERM is not set, so the terminal's kind is not known";
        return false;
    }
    int status = 0;
    if (setupterm(term, outputFd, &status) != 0) {   // OK, in curses.h, is 0
        *error = status == -1 ? "the terminal database cannot be found"
                              : "the terminal database does not know TERM=" + std::string(term);
        return false;
    }
    caps->moveTemplate = capability("cup");
    caps->clearAll = capability("clear");
    caps->enterScreen = capability("smcup") + capability("civis");
    caps->leaveScreen = capability("sgr0") + capability("cnorm") + capability("rmcup");
    caps->plain = capability("sgr0");
    caps->strong = capability("bold");
    caps->reversed = capability("rev");
    caps->faint = capability("dim");
    const bool usable = !caps->moveTemplate.empty() && !caps->clearAll.empty();
    del_curterm(cur_term);
    if (!usable) {
        *error = "TERM=" + std::string(term) + " has no cursor addressing or no way to clear the screen";
    }
    return usable;
}

std::string moveTo(const Capabilities& caps, int row, int column) {
    return tiparm(caps.moveTemplate.c_str(), row, column);
}
#else
bool readCapabilities(int, Capabilities*, std::string* error) {
    *error = "this build has no terminal database";
    return false;
}

std::string moveTo(const Capabilities&, int, int) { return {}; }
#endif

// A change of the terminal's size, whichever thread the signal reaches, wakes the wait for a
// key through a pipe of its own.
int resizePipe[2] = {-1, -1};
void noteResize(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t wrote = write(resizePipe[1], &byte, 1);
}

enum class Input { key, resized, closed };

// Waits for a byte, timeoutMs at most (-1: for as long as it takes), or for a change of size.
Input nextByte(int fd, unsigned char* byte, int timeoutMs = -1) {
    for (;;) {
        pollfd pollers[2] = {{fd, POLLIN, 0}, {resizePipe[0], POLLIN, 0}};
        const int ready = poll(pollers, 2, timeoutMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return Input::closed;   // nothing within the timeout, or no terminal
        if (pollers[1].revents & POLLIN) {
            char drained[64];
            while (read(resizePipe[0], drained, sizeof drained) > 0) {
            }
            return Input::resized;
        }
        const ssize_t got = read(fd, byte, 1);
        if (got == 1) return Input::key;
        if (got < 0 && errno == EINTR) continue;
        return Input::closed;
    }
}

enum class Key { up, down, left, right, enter, escape, other, resized, closed };

// Esc alone cancels; Esc followed at once by "[" or "O" starts an arrow key's sequence.
Key readKey(int fd) {
    unsigned char byte = 0;
    const Input first = nextByte(fd, &byte);
    if (first == Input::resized) return Key::resized;
    if (first == Input::closed) return Key::closed;
    if (byte == '\r' || byte == '\n') return Key::enter;
    if (byte != 27) return Key::other;
    unsigned char introducer = 0;
    if (nextByte(fd, &introducer, 40) != Input::key) return Key::escape;
    if (introducer != '[' && introducer != 'O') return Key::other;
    unsigned char final = 0;
    do {
        if (nextByte(fd, &final, 200) != Input::key) return Key::other;
    } while (final < 0x40 || final > 0x7E);
    switch (final) {
        case 'A': return Key::up;
        case 'B': return Key::down;
        case 'C': return Key::right;
        case 'D': return Key::left;
        default: return Key::other;
    }
}

// Cuts a UTF-8 text to at most width bytes without splitting a character.
std::string fit(const std::string& text, std::size_t width) {
    if (text.size() <= width) return text;
    std::size_t cut = width;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

// Terminal columns of a UTF-8 text: continuation bytes take none.
int textColumns(const std::string& text) {
    int count = 0;
    for (unsigned char c : text) count += (c & 0xC0) != 0x80;
    return count;
}

std::string repeat(const char* piece, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += piece;
    return out;
}

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

// The menu's box, centred on a screen of the terminal's present size.
void drawMenu(int fd, const Capabilities& caps, const SetupMenu& menu) {
    constexpr int boxWidth = SetupMenuTexts::boxWidth;
    constexpr int labelWidth = SetupMenuTexts::labelWidth;
    const SetupMenuTexts texts = setupMenuTexts(menu);
    winsize size{};
    int screenCols = 80, screenRows = 24;
    if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        screenCols = size.ws_col;
        screenRows = size.ws_row;
    }
    const int left = std::max(0, (screenCols - boxWidth - 2) / 2);
    const int top = std::max(0, (screenRows - 8) / 2);
    std::string screen = caps.plain + caps.clearAll;
    auto at = [&](int line) { screen += moveTo(caps, top + line, left); };
    auto row = [&](int line, const std::string& text, const std::string& style) {
        at(line);
        screen += caps.plain + "│" + style + text + caps.plain;
        screen += repeat(" ", boxWidth - textColumns(text)) + "│";
    };

    const std::string title = " " + texts.title + " ";
    const int titleLeft = (boxWidth - textColumns(title)) / 2;
    at(0);
    screen += "┌" + repeat("─", titleLeft) + caps.strong + title + caps.plain +
              repeat("─", boxWidth - titleLeft - textColumns(title)) + "┐";
    row(1, "", "");
    const int valueWidth = boxWidth - labelWidth - 4;
    for (int f = 0; f < 3; ++f) {
        const SetupMenuRow& field = texts.rows[f];
        const std::string value = fit(field.value, static_cast<std::size_t>(valueWidth - 4));
        std::string label = "  " + field.label;
        label += repeat(" ", labelWidth - textColumns(label));
        at(2 + f);
        screen += caps.plain + "│" + (field.selected ? caps.strong : "") + label + caps.plain +
                  (field.selected ? caps.reversed : "") + " ◀ " + value +
                  repeat(" ", valueWidth - 4 - textColumns(value)) + " ▶ " + caps.plain +
                  repeat(" ", boxWidth - labelWidth - valueWidth - 2) + "│";
    }
    row(5, "", "");
    row(6, "  " + texts.help, caps.faint);
    at(7);
    screen += "└" + repeat("─", boxWidth) + "┘";
    writeAll(fd, screen);
}

// The size handler and its pipe for as long as the menu is up, the handler before it back
// afterwards.
struct ResizeWatch {
    struct sigaction before {};
    bool active = false;
    ResizeWatch() {
        if (pipe2(resizePipe, O_NONBLOCK | O_CLOEXEC) != 0) return;
        struct sigaction action {};
        action.sa_handler = noteResize;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGWINCH, &action, &before);
        active = true;
    }
    ~ResizeWatch() {
        if (!active) return;
        sigaction(SIGWINCH, &before, nullptr);
        close(resizePipe[0]);
        close(resizePipe[1]);
        resizePipe[0] = resizePipe[1] = -1;
    }
    ResizeWatch(const ResizeWatch&) = delete;
    ResizeWatch& operator=(const ResizeWatch&) = delete;
};

}  // namespace

int runTerminalMenu(int inputFd, int outputFd, SetupMenu* menu, std::string* error) {
    if (!isatty(inputFd) || !isatty(outputFd)) {
        *error = "the set-up screen needs a terminal for its keys and its screen";
        return -1;
    }
    Capabilities caps;
    if (!readCapabilities(outputFd, &caps, error)) return -1;
    const ResizeWatch watch;
    if (!watch.active) {
        *error = std::string("cannot watch the terminal's size: ") + std::strerror(errno);
        return -1;
    }
    const RawTerminal terminal(inputFd, outputFd, caps.enterScreen, caps.leaveScreen, error);
    if (!terminal.active) return -1;
    for (;;) {
        drawMenu(outputFd, caps, *menu);
        SetupOutcome outcome = SetupOutcome::open;
        switch (readKey(inputFd)) {
            case Key::up: outcome = setupMenuPress(menu, SetupKey::up); break;
            case Key::down: outcome = setupMenuPress(menu, SetupKey::down); break;
            case Key::left: outcome = setupMenuPress(menu, SetupKey::left); break;
            case Key::right: outcome = setupMenuPress(menu, SetupKey::right); break;
            case Key::enter: outcome = setupMenuPress(menu, SetupKey::enter); break;
            case Key::escape: outcome = setupMenuPress(menu, SetupKey::escape); break;
            case Key::resized: break;   // drawn again at the new size
            case Key::other: break;
            case Key::closed:
                *error = "the terminal closed during the set-up screen";
                return -1;
        }
        if (outcome == SetupOutcome::accepted) return 1;
        if (outcome == SetupOutcome::cancelled) return 0;
    }
}

}  // namespace tolvin
