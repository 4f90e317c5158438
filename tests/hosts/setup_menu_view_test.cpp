// SPDX-License-Identifier: MIT
// The set-up menu on a pseudo-terminal: keys typed on the master side, the screen read back
// from it, the terminal's settings compared before and after.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "hosts/terminal/setup_menu_view.h"
#include "sound/setup_menu.h"

using namespace tolvin;

namespace {

struct MenuRun {
    int result = -2;
    SetupChoice choice;
    std::string error;
    std::string screen;
    termios before{}, after{};
};

// Reads what the menu drew, waiting up to timeoutMs for more.
bool drain(int master, std::string* screen, int timeoutMs) {
    pollfd poller{master, POLLIN, 0};
    if (poll(&poller, 1, timeoutMs) <= 0) return false;
    char buffer[4096];
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) return false;
    screen->append(buffer, static_cast<std::size_t>(got));
    return true;
}

// The menu on a 100 x 30 terminal of kind term; between keys and more, what happens.
MenuRun runMenu(const char* term, const std::string& keys, const std::string& more = "",
                void (*between)(int master, int slave) = nullptr) {
    MenuRun run;
    setenv("TERM", term, 1);
    int master = -1, slave = -1;
    winsize size{};
    size.ws_row = 30;
    size.ws_col = 100;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return run;
    tcgetattr(slave, &run.before);
    std::atomic<bool> done{false};
    SetupMenu menu = setupMenuFor({"Speakers", "Headphones"}, audiohost::Format{}, 0);
    std::thread shown([&] {
        run.result = runTerminalMenu(slave, slave, &menu, &run.error);
        run.choice = setupMenuChoice(menu);
        done = true;
    });
    // Type only once the menu shows: switching to raw mode drops keys typed before it.
    for (int waited = 0; run.screen.empty() && !done && waited < 5000; waited += 10) {
        drain(master, &run.screen, 10);
    }
    [[maybe_unused]] ssize_t wrote = write(master, keys.data(), keys.size());
    if (between) {
        for (int waited = 0; waited < 200; waited += 10) drain(master, &run.screen, 10);
        between(master, slave);
        for (int waited = 0; waited < 200; waited += 10) drain(master, &run.screen, 10);
        wrote = write(master, more.data(), more.size());
    }
    for (int waited = 0; !done && waited < 5000; waited += 10) drain(master, &run.screen, 10);
    if (!done) {
        ADD_FAILURE() << "the menu did not return; cancelling it";
        wrote = write(master, "\033", 1);
    }
    shown.join();
    while (drain(master, &run.screen, 50)) {
    }
    tcgetattr(slave, &run.after);
    close(slave);
    close(master);
    return run;
}

TEST(TerminalMenu, ArrowsChangeTheFieldsAndEnterAccepts) {
    // Right on the device, down, right twice on the rate, down, left on the mode (wraps).
    const MenuRun run = runMenu("xterm", "\033[C\033[B\033[C\033[C\033[B\033[D\r");
    ASSERT_EQ(run.result, 1) << run.error;
    EXPECT_EQ(run.choice.device, 1);
    EXPECT_EQ(run.choice.format.rate, 22050);
    EXPECT_EQ(run.choice.format.bits, 8);
    EXPECT_EQ(run.choice.format.channels, 1);
    EXPECT_NE(run.screen.find("Tolvin sound set-up"), std::string::npos);
    EXPECT_NE(run.screen.find("Headphones"), std::string::npos);
    EXPECT_NE(run.screen.find("Esc"), std::string::npos);
    EXPECT_NE(run.after.c_lflag & ICANON, 0u);
    EXPECT_NE(run.after.c_lflag & ECHO, 0u);
}

// The sequences come from the terminal database: another TERM, other bytes.
TEST(TerminalMenu, DrawsWithTheSequencesOfItsTerm) {
    const MenuRun xterm = runMenu("xterm", "\033");
    EXPECT_NE(xterm.screen.find("\033[?1049h"), std::string::npos);   // xterm's alternate screen
    EXPECT_NE(xterm.screen.find("\033[?1049l"), std::string::npos);   // left again
    const MenuRun vt100 = runMenu("vt100", "\033");
    EXPECT_EQ(vt100.result, 0) << vt100.error;
    EXPECT_EQ(vt100.screen.find("\033[?1049h"), std::string::npos);   // vt100 has none
    EXPECT_NE(vt100.screen.find("Tolvin sound set-up"), std::string::npos);
}

TEST(TerminalMenu, EscCancelsAndRestoresTheTerminal) {
    const MenuRun run = runMenu("xterm", "\033");
    EXPECT_EQ(run.result, 0);
    EXPECT_TRUE(run.error.empty());
    EXPECT_EQ(run.after.c_lflag, run.before.c_lflag);
    EXPECT_EQ(run.after.c_iflag, run.before.c_iflag);
}

TEST(TerminalMenu, ARedrawFollowsAChangeOfSize) {
    const MenuRun run = runMenu("xterm", "", "\033", [](int master, int) {
        winsize size{};
        size.ws_row = 40;
        size.ws_col = 140;
        ioctl(master, TIOCSWINSZ, &size);   // the kernel sends SIGWINCH to the terminal's group
        raise(SIGWINCH);                    // and the test's own process may not be in it
    });
    EXPECT_EQ(run.result, 0) << run.error;
    // The box's top line at the new size: row (40 - 8) / 2, column (140 - 62) / 2, 1-based.
    EXPECT_NE(run.screen.find("\033[17;40H"), std::string::npos);
}

TEST(TerminalMenu, ATerminalThatCannotShowItIsRefusedUntouched) {
    for (const char* term : {"dumb", "no-such-terminal-kind"}) {
        const MenuRun run = runMenu(term, "");
        EXPECT_EQ(run.result, -1) << term;
        EXPECT_NE(run.error.find("TERM="), std::string::npos) << run.error;
        EXPECT_EQ(run.after.c_lflag, run.before.c_lflag) << term;
    }
}

TEST(TerminalMenu, ADescriptorThatIsNoTerminalCannotBeDriven) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    SetupMenu menu = setupMenuFor({}, audiohost::Format{}, -1);
    std::string error;
    EXPECT_EQ(runTerminalMenu(fds[0], fds[1], &menu, &error), -1);
    EXPECT_NE(error.find("terminal"), std::string::npos) << error;
    close(fds[0]);
    close(fds[1]);
}

}  // namespace
