// SPDX-License-Identifier: MIT
#include "hosts/terminal/raw_terminal.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace tolvin {

namespace {

// One raw terminal at a time: what the signal handler and exit() put back.
termios savedSettings;
int savedFd = -1;
int screenFd = -1;
char leaveBytes[256];
std::size_t leaveLength = 0;
volatile sig_atomic_t raw = 0;

constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction savedActions[std::size(endingSignals)];

// Only async-signal-safe calls: it also runs from the signal handler.
void restoreTerminal() {
    if (!raw) return;
    raw = 0;
    tcsetattr(savedFd, TCSAFLUSH, &savedSettings);
    if (leaveLength > 0) {
        [[maybe_unused]] const ssize_t written = write(screenFd, leaveBytes, leaveLength);
    }
}

void restoreSignals() {
    for (std::size_t i = 0; i < std::size(endingSignals); ++i) {
        sigaction(endingSignals[i], &savedActions[i], nullptr);
    }
}

// The terminal first, then the signal as it would have come: the program ends as it would have.
void restoreAndReraise(int signalNumber) {
    restoreTerminal();
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

}  // namespace

RawTerminal::RawTerminal(int inputFd, int outputFd, std::string enterSequence, std::string leaveSequence,
                         std::string* error) {
    if (raw) {
        *error = "the terminal is already in raw mode";
        return;
    }
    if (tcgetattr(inputFd, &savedSettings) != 0) {
        *error = std::string("cannot read the terminal settings: ") + std::strerror(errno);
        return;
    }
    if (leaveSequence.size() > sizeof leaveBytes) leaveSequence.resize(sizeof leaveBytes);
    termios settings = savedSettings;
    // Keys one by one, without echo; Ctrl+C still raises SIGINT, which restores first.
    settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    settings.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR);
    settings.c_cc[VSUSP] = _POSIX_VDISABLE;   // a stopped program would leave the terminal raw
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    savedFd = inputFd;
    screenFd = outputFd;
    std::memcpy(leaveBytes, leaveSequence.data(), leaveSequence.size());
    leaveLength = leaveSequence.size();
    // exit() from inside a library must not leave the terminal raw either.
    static const bool restoresAtExit = std::atexit(restoreTerminal) == 0;
    if (!restoresAtExit) {
        *error = "cannot register the terminal's restoration";
        return;
    }
    struct sigaction action {};
    action.sa_handler = restoreAndReraise;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(endingSignals); ++i) {
        sigaction(endingSignals[i], &action, &savedActions[i]);
    }
    if (tcsetattr(inputFd, TCSAFLUSH, &settings) != 0) {
        *error = std::string("cannot switch the terminal to raw mode: ") + std::strerror(errno);
        restoreSignals();
        return;
    }
    raw = 1;
    active = true;
    std::size_t done = 0;
    while (done < enterSequence.size()) {
        const ssize_t wrote = write(outputFd, enterSequence.data() + done, enterSequence.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) break;
        done += static_cast<std::size_t>(wrote);
    }
}

RawTerminal::~RawTerminal() {
    restoreTerminal();
    if (active) restoreSignals();
}

}  // namespace tolvin
