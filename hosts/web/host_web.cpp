// SPDX-License-Identifier: MIT
// The web host: the page's canvas scanned out like a 70 Hz CRT, the browser's key events
// turned into set-1 scan codes, and the 100 Hz timer on the browser's clock. The page has one
// thread: every busy wait of the demo sleeps here (asyncify unwinds the demo's stack to the
// browser and rewinds it when the sleep is over), and key events, the sound output's requests
// and the timer are served between those sleeps, as interrupts would be.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "gfxlib/host.h"
#include "gfxlib/program.h"
#include "gfxlib/palette.h"
#include "gfxlib/scanout.h"
#include "gfxlib/ticks.h"
#include "gfxlib/video.h"
#include "hosts/keys/key_feed.h"
#include "hosts/keys/scancodes.h"
#include "hosts/web/key_codes.h"
#include "hosts/web/page_bridge.h"
#include "hosts/web/web_clock.h"
#include "hosts/web/web_host.h"
#include "sound/audio_host.h"

namespace tolvin {

namespace {

struct Display {
    bool open = false;
    bool frameDirty = false;          // showFrame put a frame up since the last scan-out
    std::uint32_t presentedDac = 0;   // dacGeneration() at the last scan-out
    std::int64_t lastBoundary = -1;
    std::vector<std::uint32_t> pixels;   // the scan-out in the canvas's RGBA byte order
};

struct Timer {
    TickSchedule schedule;
    void (*routine)() = nullptr;
};

// What the page shows about the run (and the browser test reads): frames shown, the tick of
// the last one, the clock and the music.
enum StatusField { framesShown, lastFrameTick, tickCount, syncValue, framesMixed, marksSent, statusFields };

Display display;
KeyFeed keys;
Timer timer;
std::int32_t status[statusFields];
char keyName[32];

void runTimer() {
    for (int due = tickScheduleDue(&timer.schedule, webNowNs()); due > 0 && timer.routine; --due) {
        timer.routine();
    }
}

// The DAC's colours as canvas pixels: R, G, B, A in memory, that is 0xAABBGGRR as a word.
void dacToCanvasColours(std::uint32_t colours[256]) {
    dacToArgb(dacTable, colours);
    for (int i = 0; i < 256; ++i) {
        const std::uint32_t c = colours[i];
        colours[i] = (c & 0xFF00FF00u) | (c >> 16 & 0xFFu) | (c & 0xFFu) << 16;
    }
}

// One scan-out: the visible page through the DAC in force now.
void present(bool newFrame) {
    display.frameDirty = false;
    display.presentedDac = dacGeneration();
    const ScanoutView view = visibleScreen();
    if (!display.open || !view.pixels || view.width <= 0 || view.height <= 0) return;
    display.pixels.resize(static_cast<std::size_t>(view.width) * static_cast<std::size_t>(view.height));
    std::uint32_t colours[256];
    dacToCanvasColours(colours);
    // The scan-out maps each index through the table as a whole word, whatever its byte order.
    scanoutToArgb(view, colours, display.pixels.data(), view.width * 4);
    tolvin_page_display_show(reinterpret_cast<const std::uint8_t*>(display.pixels.data()), view.width,
                             view.height, newFrame ? 1 : 0);
}

// At each retrace boundary passed, scan out again if the frame or the DAC changed (the fades
// change only the DAC).
void scanOutIfDue(std::int64_t now) {
    const std::int64_t boundary = retraceIndex(now);
    if (boundary == display.lastBoundary) return;
    display.lastBoundary = boundary;
    if (display.frameDirty || display.presentedDac != dacGeneration()) present(display.frameDirty);
}

// Gives the page to the browser until `until` on the monotonic clock.
void sleepUntil(std::int64_t until) {
    const std::int64_t ahead = until - webNowNs();
    if (ahead <= 0) return;
    tolvin_page_sleep(static_cast<int>((ahead + 999999) / 1000000));
}

// The next moment something is due: the next retrace boundary, or the next tick before it.
std::int64_t nextEvent(std::int64_t now) {
    std::int64_t next = retraceTime(retraceIndex(now) + 1);
    if (timer.schedule.running) next = std::min(next, timer.schedule.nextNs);
    return next;
}

// What every wait serves before it sleeps: the timer and the sound output.
void serve() {
    runTimer();
    webAudioPump();
}

}  // namespace

std::int64_t webNowNs() {
    return static_cast<std::int64_t>(emscripten_get_now() * 1e6);
}

bool host::displayOpen(int width, int height) {
    if (display.open) return true;
    if (!tolvin_page_display_open(width, height)) {
        std::fprintf(stderr, "%s: the page cannot draw a %d x %d picture\n", programName(), width, height);
        return false;
    }
    display.open = true;
    display.frameDirty = true;
    display.lastBoundary = -1;
    return true;
}

void host::displayClose() {
    if (display.open) tolvin_page_display_close();
    display = Display{};
}

void host::frameShown() {
    // showFrame follows a retrace wait, so this frame goes out at the boundary just passed.
    display.lastBoundary = retraceIndex(webNowNs());
    present(true);
    ++status[framesShown];
    status[lastFrameTick] = TickCount.load(std::memory_order_relaxed);
}

void host::waitRetrace() {
    const std::int64_t target = retraceTime(retraceIndex(webNowNs()) + 1);
    for (;;) {
        serve();
        const std::int64_t now = webNowNs();
        if (now >= target) break;
        sleepUntil(std::min(target, nextEvent(now)));
    }
    runTimer();
    scanOutIfDue(webNowNs());
}

void host::idle() {
    serve();
    const std::int64_t now = webNowNs();
    scanOutIfDue(now);
    sleepUntil(nextEvent(now));
    runTimer();
}

void host::keySource(bool on) {
    keyFeedSwitch(&keys, on);
}

bool host::startTimer(std::uint64_t periodNanoseconds, void (*routine)()) {
    if (timer.schedule.running || !routine || periodNanoseconds == 0) return false;
    timer.routine = routine;
    tickScheduleStart(&timer.schedule, static_cast<std::int64_t>(periodNanoseconds), webNowNs());
    return true;
}

bool host::timerRunning() {
    return timer.schedule.running;
}

// The page ends the program through its Esc; closing the tab ends it all.
bool host::quitRequested() {
    return false;
}

void host::stopTimer() {
    tickScheduleStop(&timer.schedule);
    timer.routine = nullptr;
}

[[noreturn]] void host::exitProcess(int code) {
    host::stopTimer();
    audiohost::close();
    host::displayClose();
    std::fflush(stdout);
    std::exit(code);
}

// --- called by the page between the demo's waits ---

extern "C" {

// The page writes a KeyboardEvent.code here before it calls tolvin_key.
EMSCRIPTEN_KEEPALIVE char* tolvin_key_name() {
    return keyName;
}

EMSCRIPTEN_KEEPALIVE void tolvin_key(int pressed) {
    keyName[sizeof keyName - 1] = '\0';
    std::uint8_t bytes[maxScanBytes];
    keyFeedBytes(&keys, bytes, scanCodeBytes(usageForKeyCode(keyName), pressed != 0, bytes));
}

// The page is being closed: Esc goes down, as when the desktop window closes.
EMSCRIPTEN_KEEPALIVE void tolvin_close() {
    keyFeedClose(&keys);
}

EMSCRIPTEN_KEEPALIVE const std::int32_t* tolvin_status() {
    status[tickCount] = TickCount.load(std::memory_order_relaxed);
    status[syncValue] = SyncValue.load(std::memory_order_relaxed);
    status[framesMixed] = static_cast<std::int32_t>(webAudioFramesMixed());
    status[marksSent] = static_cast<std::int32_t>(webAudioMarksSent());
    return status;
}

}  // extern "C"

}  // namespace tolvin
