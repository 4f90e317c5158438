// SPDX-License-Identifier: MIT
// The set-up screen: a full-screen menu on a terminal, one answer line otherwise.
#include "sound/setup_screen.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string_view>

#include "gfxlib/console.h"
#include "sound/sound_errors.h"

namespace {

// Turns the user's choice of output device, mixing rate and output mode into one shared
// SoundSettings. askForSettings stores the defaults first, then takes the answer from the host,
// from one line of standard input, or from the menu on a terminal. The line and menu paths write
// the settings only when the answer is accepted. The menu loops over drawing, reading a key and
// changing an index while a RawTerminal holds the terminal. What restoring the terminal needs lies
// at namespace scope, where the signal handler and the exit hook can reach it.
constexpr const auto& modes = setupModes;
constexpr int modeCount = static_cast<int>(std::size(modes));
constexpr int rateCount = static_cast<int>(std::size(setupRates));

// Answers 0, 16-bit stereo, for a format that matches no offered mode, so the result can be used
// as an index unchecked.
int modeIndex(const audiohost::Format& format) {
    for (int i = 0; i < modeCount; ++i) {
        if (modes[i].bits == format.bits && modes[i].channels == format.channels) return i;
    }
    return 0;
}

int rateIndex(int rate) {
    for (int i = 0; i < rateCount; ++i) {
        if (setupRates[i] == rate) return i;
    }
    // Index 1 is 44100 Hz, so a rate outside the list opens the menu on the default.
    return 1;
}

// --- the terminal, restored on every way out, signals included ---

termios savedTerminal;
// Set by RawTerminal's constructor. These live outside the object because neither a signal handler
// nor an atexit routine can be passed one, so only one RawTerminal may exist at a time.
int terminalFd = -1;
int screenFd = -1;
// Nonzero while the terminal has something to restore; the type is one a signal handler may read
// and write.
volatile sig_atomic_t terminalRaw = 0;
constexpr int restoredSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// Runs parallel to restoredSignals: entry i holds the action that restoredSignals[i] had before
// the menu.
struct sigaction savedActions[std::size(restoredSignals)];

// Resets the text style, shows the cursor again and leaves the alternate screen, which brings back
// what the terminal showed before the menu.
constexpr char leaveScreen[] = "\033[0m\033[?25h\033[?1049l";

// Only async-signal-safe calls: it also runs from the signal handler.
void restoreTerminal() {
    if (!terminalRaw) return;
    // The destructor, the signal handler and the exit hook all come here; once the flag is down, a
    // later call does nothing.
    terminalRaw = 0;
    tcsetattr(terminalFd, TCSAFLUSH, &savedTerminal);
    // The size less one leaves out the string's closing zero byte. A failed write is ignored,
    // since nothing more could be done about it here.
    [[maybe_unused]] ssize_t written = write(screenFd, leaveScreen, sizeof leaveScreen - 1);
}

void restoreAndReraise(int signalNumber) {
    restoreTerminal();
    // With the default action back in place, raising the signal again ends the process by that
    // signal, so a parent process sees the true cause instead of an ordinary exit.
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

// Holds the terminal in raw mode for a scope. The constructor reports failure through active and
// error instead of throwing, so the caller must check active before drawing.
struct RawTerminal {
    bool active = false;

    RawTerminal(int inputFd, int outputFd, std::string* error) {
        if (tcgetattr(inputFd, &savedTerminal) != 0) {
            *error = std::string("cannot read the terminal settings: ") + std::strerror(errno);
            return;
        }
        termios raw = savedTerminal;
        // Keys one by one, without echo; Ctrl+C still raises SIGINT, which restores first.
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
        // With ICRNL off, Enter arrives as a carriage return, which is why readKey takes both
        // line-end characters. With IXON off, Ctrl+S and Ctrl+Q come in as plain bytes and cannot
        // freeze the screen.
        raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR);
        raw.c_cc[VSUSP] = _POSIX_VDISABLE;   // a stopped menu would leave the terminal raw
        // A read waits without limit for one byte; the short wait that Esc needs is made with poll
        // in byteWaiting.
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        terminalFd = inputFd;
        screenFd = outputFd;
        // exit() from inside a library must not leave the terminal raw either.
        static const bool restoresAtExit = std::atexit(restoreTerminal) == 0;
        if (!restoresAtExit) {
            *error = "cannot register the terminal's restoration";
            return;
        }
        struct sigaction action {};
        action.sa_handler = restoreAndReraise;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(restoredSignals); ++i) {
            sigaction(restoredSignals[i], &action, &savedActions[i]);
        }
        // TCSAFLUSH throws away input typed before the menu appears, so an early Enter does not
        // accept it unseen.
        if (tcsetattr(inputFd, TCSAFLUSH, &raw) != 0) {
            *error = std::string("cannot switch the terminal to raw mode: ") + std::strerror(errno);
            // active is still false here, so the destructor will not put the old signal actions
            // back; it has to happen now.
            restoreSignals();
            return;
        }
        // Raised only after the switch succeeded, so restoreTerminal never applies settings or
        // leaves a screen that was not entered.
        terminalRaw = 1;
        active = true;
        constexpr char enterScreen[] = "\033[?1049h\033[?25l";
        [[maybe_unused]] ssize_t written = write(outputFd, enterScreen, sizeof enterScreen - 1);
    }

    ~RawTerminal() {
        // The terminal comes first, while the handlers are still installed. When the constructor
        // failed, the flag is down and active is false, so nothing happens here.
        restoreTerminal();
        if (active) restoreSignals();
    }

    static void restoreSignals() {
        for (std::size_t i = 0; i < std::size(restoredSignals); ++i) {
            sigaction(restoredSignals[i], &savedActions[i], nullptr);
        }
    }

    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;
};

// closed stands for the end of input or a failed read and ends the menu; other covers keys without
// a meaning here.
enum class Key { up, down, left, right, enter, escape, other, closed };

// False means end of input or a real error; a read interrupted by a signal is tried again.
bool readByte(int fd, unsigned char* byte) {
    for (;;) {
        const ssize_t got = read(fd, byte, 1);
        if (got == 1) return true;
        if (got < 0 && errno == EINTR) continue;
        return false;
    }
}

bool byteWaiting(int fd) {
    pollfd poller{fd, POLLIN, 0};
    // Waits at most 40 ms, time enough for the rest of an arrow key's sequence to follow its Esc
    // byte. A closed input also counts as waiting, and the read that follows then reports it.
    return poll(&poller, 1, 40) > 0;
}

// Esc alone cancels; Esc followed at once by "[" or "O" starts an arrow key's sequence.
Key readKey(int fd) {
    unsigned char byte;
    if (!readByte(fd, &byte)) return Key::closed;
    if (byte == '\r' || byte == '\n') return Key::enter;
    if (byte != 27) return Key::other;
    if (!byteWaiting(fd)) return Key::escape;
    unsigned char introducer;
    if (!readByte(fd, &introducer)) return Key::closed;
    if (introducer != '[' && introducer != 'O') return Key::other;
    unsigned char final = 0;
    // Parameter bytes are read and dropped until a final byte in 0x40..0x7E, so the tail of a
    // longer sequence is not taken for further keys. Esc [ 1 ; 5 A skips "1;5" and gives up; Esc [
    // 3 ~ ends at "~" and gives other.
    do {
        if (!readByte(fd, &final)) return Key::closed;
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
    // text[cut] is the first byte left out; while it continues a character, the cut moves back to
    // that character's start. For "aé", bytes 61 C3 A9, and width 2, the cut moves from A9 to C3
    // and leaves "a".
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

// Takes a string and not a char because the box-drawing characters are several bytes long. A count
// of zero or less gives an empty text.
std::string repeat(const char* piece, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += piece;
    return out;
}

// Everything but devices is an index: rate into setupRates, mode into modes, field into the three
// rows from the top. wrap keeps them in range, so drawMenu uses them unchecked.
struct Menu {
    std::vector<std::string> devices;   // the host's devices, then "No sound"
    int device = 0;
    int rate = 1;
    int mode = 0;
    int field = 0;
};

constexpr int boxWidth = 60;   // inner width in columns
constexpr int fieldCount = 3;

// Builds the whole picture in memory and then writes it, clearing the screen each time, so no
// state is kept between two drawings.
void drawMenu(int fd, const Menu& menu) {
    winsize size{};
    int columns = 80, lines = 24;
    if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        columns = size.ws_col;
        lines = size.ws_row;
    }
    const int left = std::max(1, (columns - boxWidth - 2) / 2 + 1);
    const int top = std::max(1, (lines - 8) / 2 + 1);
    std::ostringstream screen;
    auto at = [&](int line) { screen << "\033[" << top + line << ';' << left << 'H'; };
    // visibleWidth is given apart from text because bytes and columns differ once text holds
    // arrows or accents; the padding must count columns or the right border shifts.
    auto row = [&](int line, const std::string& text, int visibleWidth, const char* style = "") {
        at(line);
        screen << "\033[0m│" << style << text << "\033[0m" << repeat(" ", boxWidth - visibleWidth) << "│";
    };

    screen << "\033[0m\033[2J";
    const std::string title = " Tolvin sound set-up ";
    // The title takes 21 columns, leaving 39: 19 to the left and, by subtraction, 20 to the right,
    // so an odd rest still fills the box.
    const int titleLeft = (boxWidth - static_cast<int>(title.size())) / 2;
    at(0);
    screen << "┌" << repeat("─", titleLeft) << "\033[1;36m" << title << "\033[0m"
           << repeat("─", boxWidth - titleLeft - static_cast<int>(title.size())) << "┐";
    row(1, "", 0);
    const char* labels[fieldCount] = {"Output device", "Mixing rate", "Output mode"};
    const std::string values[fieldCount] = {
        menu.devices[menu.device],
        std::to_string(setupRates[menu.rate]) + " Hz",
        modes[menu.mode].label,
    };
    const int valueWidth = boxWidth - 24;
    for (int f = 0; f < fieldCount; ++f) {
        // The value gets 32 of the 36 columns. fit counts bytes, which are never fewer than the
        // columns counted here, so the padding below cannot go negative.
        const std::string value = fit(values[f], valueWidth - 4);
        const int valueColumns = textColumns(value);
        const bool selected = f == menu.field;
        std::string label = std::string("  ") + labels[f];
        label += repeat(" ", 20 - static_cast<int>(label.size()));
        at(2 + f);
        // The columns add up to boxWidth: 20 for the label, 3 for the left arrow, 32 for the
        // value, 3 for the right arrow and 2 blanks make 60. Change one of them and the others
        // must follow.
        screen << "\033[0m│" << (selected ? "\033[1m" : "") << label << "\033[0m"
               << (selected ? "\033[7m" : "") << " ◀ " << value << repeat(" ", valueWidth - 4 - valueColumns)
               << " ▶ " << "\033[0m" << repeat(" ", boxWidth - 20 - valueWidth - 2) << "│";
    }
    row(5, "", 0);
    const std::string help = "  ↑↓ field   ←→ change   Enter start   Esc quit";
    row(6, help, textColumns(help), "\033[2m");
    at(7);
    screen << "└" << repeat("─", boxWidth) << "┘";
    const std::string text = screen.str();
    std::size_t done = 0;
    // write may take only part of the text, so the rest is sent from where it stopped. An error
    // other than an interruption gives up this drawing without a report.
    while (done < text.size()) {
        const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return;
        done += static_cast<std::size_t>(wrote);
    }
}

// The remainder of a negative number is negative in C++, hence the added count: wrap(-1, 3) is (-1
// + 3) % 3 = 2, and wrap(3, 3) is 0. count must be above zero.
int wrap(int value, int count) { return (value % count + count) % count; }

// The cases follow the row order of labels in drawMenu. The device list holds at least "No sound",
// so its count is never zero.
void changeField(Menu* menu, int step) {
    switch (menu->field) {
        case 0: menu->device = wrap(menu->device + step, static_cast<int>(menu->devices.size())); break;
        case 1: menu->rate = wrap(menu->rate + step, rateCount); break;
        default: menu->mode = wrap(menu->mode + step, modeCount); break;
    }
}

}  // namespace

SoundSettings defaultSoundSettings(int deviceCount) {
    SoundSettings settings;
    settings.device = deviceCount > 0 ? 0 : -1;
    settings.format = audiohost::Format{};
    return settings;
}

namespace {

// One of the three choices of an answer line, and the word that made it.
struct Choice {
    bool made = false;
    int value = 0;
    // A view into the answer line, kept for the contradiction message; it is valid only as long as
    // that line is.
    std::string_view word;
};

bool isSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// A device number as the README writes it: decimal, without a sign or leading zeros.
int deviceNumber(std::string_view word) {
    // Six digits at most keep the number below 1000000, so the sum cannot overflow. "0" passes,
    // "01" does not.
    if (word.empty() || word.size() > 6 || (word.size() > 1 && word[0] == '0')) return -1;
    int number = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return -1;
        number = number * 10 + (c - '0');
    }
    return number;
}

std::string quotedPiece(std::string_view text, std::size_t width) {
    std::string quoted(1, '"');
    // The few bytes beyond width let fit see that the text goes on and whether the cut would split
    // a character, without copying a long line whole.
    quoted += fit(std::string(text.substr(0, width + 4)), width);
    quoted += '"';
    return quoted;
}

std::string notUnderstood(std::string_view line, const std::string& why) {
    return "Set-up answer " + quotedPiece(line, 60) + " not understood: " + why;
}

}  // namespace

// Sorts each word into one of three choices and builds the settings only after the last word, so a
// line with one bad word changes nothing.
SetupAnswer parseSetupAnswer(std::string_view line, int deviceCount) {
    SetupAnswer answer;
    Choice device, rate, mode;
    std::size_t at = 0;
    while (at < line.size()) {
        if (isSeparator(line[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < line.size() && !isSeparator(line[end])) ++end;
        const std::string_view word = line.substr(at, end - at);
        at = end;

        Choice* choice = nullptr;
        int value = 0;
        const auto modeWord = std::find_if(std::begin(modes), std::end(modes),
                                           [&](const SetupMode& m) { return word == m.word; });
        const auto rateWord = std::find_if(std::begin(setupRates), std::end(setupRates),
                                           [&](int r) { return word == std::to_string(r); });
        // Rates are tested before device numbers, so 48000 is a rate however many devices there
        // are.
        const int number = deviceNumber(word);
        if (word == "nosound") {
            choice = &device;
            value = -1;
        } else if (modeWord != std::end(modes)) {
            choice = &mode;
            // The choice holds an index into modes, while a rate's choice holds the rate itself in
            // Hz and a device's its number or -1.
            value = static_cast<int>(modeWord - std::begin(modes));
        } else if (rateWord != std::end(setupRates)) {
            choice = &rate;
            value = *rateWord;
        } else if (number >= 0 && number < deviceCount) {
            choice = &device;
            value = number;
        } else {
            const std::string devicesPart = deviceCount == 0
                ? "there is no sound device; give nosound, "
                : "give nosound or a device 0.." + std::to_string(deviceCount - 1) + ", ";
            answer.error = notUnderstood(line, "at " + quotedPiece(word, 20) + ": " + devicesPart +
                                                   "a rate (48000 44100 32000 22050 11025), a mode "
                                                   "(16s 16m 8s 8m), or an empty line for the defaults");
            return answer;
        }
        // The same word twice says the same thing; two different ones for a choice contradict.
        if (choice->made && choice->value != value) {
            answer.error = notUnderstood(line, quotedPiece(choice->word, 20) + " and " + quotedPiece(word, 20) +
                                                   " contradict each other");
            return answer;
        }
        *choice = {true, value, word};
    }

    // Choices not made keep their defaults: with one device, "22050 8m" gives device 0 at 22050
    // Hz, 8 bits, 1 channel.
    answer.settings = defaultSoundSettings(deviceCount);
    if (device.made) answer.settings.device = device.value;
    if (rate.made) answer.settings.format.rate = rate.value;
    if (mode.made) {
        answer.settings.format.bits = modes[mode.value].bits;
        answer.settings.format.channels = modes[mode.value].channels;
    }
    answer.understood = true;
    return answer;
}

int readSetupAnswer(std::FILE* in, int deviceCount, SoundSettings* settings, std::string* error) {
    std::string line;
    bool any = false;
    for (;;) {
        // Cleared before each read, so the value tested after a failure does not come from an
        // earlier call.
        errno = 0;
        const int c = std::fgetc(in);
        if (c == EOF) {
            if (!std::ferror(in)) break;   // the end of the input
            if (errno == EINTR) {          // a signal came; the line is still to be read
                std::clearerr(in);
                continue;
            }
            *error = std::string("Cannot read the set-up answer: ") + std::strerror(errno);
            return -1;
        }
        // Tells an empty line, which accepts the defaults, from an input that ends before its
        // first byte, which cancels. A last line without a line end still counts as an answer.
        any = true;
        // Tested before the length, so a line of exactly maxSetupAnswerBytes is still accepted
        // when its line end follows.
        if (c == '\n') break;
        // Every word counts, so a line is never cut; one too long for any answer is refused.
        if (line.size() == maxSetupAnswerBytes) {
            *error = "Set-up answer longer than " + std::to_string(maxSetupAnswerBytes) + " bytes";
            return -1;
        }
        line.push_back(static_cast<char>(c));
    }
    if (!any) return 0;
    // A line ended by carriage return and newline loses both, so an error message does not quote
    // the carriage return.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    SetupAnswer answer = parseSetupAnswer(line, deviceCount);
    if (!answer.understood) {
        *error = std::move(answer.error);
        return -1;
    }
    *settings = answer.settings;
    return 1;
}

int runSetupMenu(int inputFd, int outputFd, const std::vector<std::string>& devices,
                 SoundSettings* settings, std::string* error) {
    Menu menu;
    menu.devices = devices;
    menu.devices.push_back("No sound");
    const int deviceChoices = static_cast<int>(menu.devices.size());
    // "No sound" sits after the last device. With two devices, 0 and 1 are kept, and -1 or an
    // index no longer in the list selects entry 2.
    menu.device = settings->device >= 0 && settings->device < deviceChoices - 1 ? settings->device
                                                                                 : deviceChoices - 1;
    menu.rate = rateIndex(settings->format.rate);
    menu.mode = modeIndex(settings->format);

    // Lives until the function returns, so each return below restores the terminal through the
    // destructor.
    RawTerminal terminal(inputFd, outputFd, error);
    if (!terminal.active) return -1;
    for (;;) {
        drawMenu(outputFd, menu);
        switch (readKey(inputFd)) {
            case Key::up: menu.field = wrap(menu.field - 1, fieldCount); break;
            case Key::down: menu.field = wrap(menu.field + 1, fieldCount); break;
            case Key::left: changeField(&menu, -1); break;
            case Key::right: changeField(&menu, +1); break;
            case Key::enter:
                // The reverse of the mapping above: the last entry becomes -1 again. Settings are
                // written only here, so leaving with Esc or on an error keeps the caller's values.
                settings->device = menu.device == deviceChoices - 1 ? -1 : menu.device;
                settings->format.rate = setupRates[menu.rate];
                settings->format.bits = modes[menu.mode].bits;
                settings->format.channels = modes[menu.mode].channels;
                return 1;
            case Key::escape: return 0;
            case Key::closed:
                *error = "the terminal closed during the set-up screen";
                return -1;
            case Key::other: break;
        }
    }
}

int askForSettings() {
    // Cancelling and failing both return 0; with the old error cleared, one that is set afterwards
    // marks a failure.
    clearSoundError();
    const std::vector<std::string> devices = audiohost::deviceNames();
    const int deviceCount = static_cast<int>(devices.size());
    SoundSettings* settings = soundSettings();
    *settings = defaultSoundSettings(deviceCount);

    // 1 accepts and -1 cancels without asking the user; other values go on to the line or the
    // menu.
    const int scripted = audiohost::scriptedSetup();
    if (scripted == 1) return 1;
    if (scripted == -1) return 0;

    std::string error;
    if (!consoleIsTerminal(STDIN_FILENO)) {
        const int answer = readSetupAnswer(stdin, deviceCount, settings, &error);
        if (answer < 0) setSoundError(soundErrSetupAnswer, error);
        return answer == 1 ? 1 : 0;
    }
    // When standard output is redirected, the menu is drawn on standard error if that is a
    // terminal, and the redirected output stays free of screen codes.
    const int screen = consoleIsTerminal(STDOUT_FILENO)   ? STDOUT_FILENO
                       : consoleIsTerminal(STDERR_FILENO) ? STDERR_FILENO
                                                          : -1;
    if (screen < 0) {
        setSoundError(soundErrTerminal, "The set-up screen needs a terminal to draw on");
        return 0;
    }
    // The menu writes straight to the descriptor, past stdio's buffer; text still waiting there
    // would otherwise appear later, in the middle of the menu.
    std::fflush(stdout);
    const int answer = runSetupMenu(STDIN_FILENO, screen, devices, settings, &error);
    if (answer < 0) setSoundError(soundErrTerminal, "The set-up screen cannot drive this terminal: " + error);
    return answer == 1 ? 1 : 0;
}

SoundSettings* soundSettings() {
    // The settings belong to the set-up screen that chooses them; playback reads them.
    static SoundSettings settings;
    // Each call returns the address of the same object, so a change made through one pointer is
    // seen by all its users.
    return &settings;
}
