// SPDX-License-Identifier: MIT
// The web host: the page's canvas scanned out like a 70 Hz CRT, the browser's key events
// turned into set-1 scan codes, and the 100 Hz timer on the browser's clock. The page has one
// thread: every busy wait of the demo sleeps here (asyncify unwinds the demo's stack to the
// browser and rewinds it when the sleep is over), and key events, the sound output's requests
// and the timer are served between those sleeps, as interrupts would be. A sleep lasts until
// something is due that the program can see: a retrace boundary when it waits for one (the
// ticks that fall due meanwhile run as it wakes), else the next tick.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gfxlib/host.h"
#include "gfxlib/program.h"
#include "gfxlib/palette.h"
#include "gfxlib/scanout.h"
#include "gfxlib/ticks.h"
#include "gfxlib/video.h"
#include "hosts/display/retrace_latch.h"
#include "hosts/keys/key_feed.h"
#include "hosts/keys/scancodes.h"
#include "hosts/web/key_codes.h"
#include "hosts/web/page_bridge.h"
#include "hosts/web/page_status.h"
#include "hosts/web/web_clock.h"
#include "hosts/web/web_host.h"
#include "sound/audio_host.h"

namespace tolvin {

namespace {

struct Display {
    bool open = false;
    RetraceLatch latch;                  // when the next picture is taken
    std::vector<std::uint32_t> pixels;   // the scan-out in the canvas's RGBA byte order
};

struct Timer {
    TickSchedule schedule;
    void (*routine)() = nullptr;
};

Display display;
KeyFeed keys;
Timer timer;
PageStatus status;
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
    const ScanoutView view = visibleScreen();
    if (!view.pixels || view.width <= 0 || view.height <= 0) return;
    display.pixels.resize(static_cast<std::size_t>(view.width) * static_cast<std::size_t>(view.height));
    std::uint32_t colours[256];
    dacToCanvasColours(colours);
    // The scan-out maps each index through the table as a whole word, whatever its byte order.
    scanoutToArgb(view, colours, display.pixels.data(), view.width * 4);
    tolvin_page_display_show(reinterpret_cast<const std::uint8_t*>(display.pixels.data()), view.width,
                             view.height, newFrame ? 1 : 0);
}

// The start of a wait: the program has done what it does at this retrace, so the retrace's
// picture goes out if the frame or the DAC changed (the fades change only the DAC). A frame
// and the palette set after it, before the program waits, go out together.
void takeDuePicture() {
    if (!display.open) return;
    const bool newFrame = display.latch.frameDirty;
    if (latchAtWait(&display.latch, retraceIndex(webNowNs()), dacGeneration())) present(newFrame);
}

// Gives the page to the browser until `until` on the monotonic clock.
void sleepUntil(std::int64_t until) {
    const std::int64_t ahead = until - webNowNs();
    if (ahead <= 0) return;
    tolvin_page_sleep(static_cast<int>((ahead + 999999) / 1000000));
}

// The next moment an idle program can see something new: its next tick (it changes nothing on
// the screen while it sleeps, so a retrace boundary alone brings it nothing), or without a
// timer the next boundary.
std::int64_t nextEvent(std::int64_t now) {
    if (timer.schedule.running) return timer.schedule.nextNs;
    return retraceTime(retraceIndex(now) + 1);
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
    display.latch = RetraceLatch{};
    return true;
}

void host::displayClose() {
    if (display.open) tolvin_page_display_close();
    display = Display{};
}

void host::frameShown() {
    // The frame goes out with whatever else the program does before it next waits.
    latchFrameShown(&display.latch);
    ++status.framesShown;
    status.lastFrameTick = TickCount.load(std::memory_order_relaxed);
}

void host::waitRetrace() {
    takeDuePicture();
    const std::int64_t target = retraceTime(retraceIndex(webNowNs()) + 1);
    for (;;) {
        serve();
        if (webNowNs() >= target) break;
        sleepUntil(target);
    }
    runTimer();
}

void host::idle() {
    takeDuePicture();
    serve();
    sleepUntil(nextEvent(webNowNs()));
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

EMSCRIPTEN_KEEPALIVE const PageStatus* tolvin_status() {
    status.tick = TickCount.load(std::memory_order_relaxed);
    status.sync = SyncValue.load(std::memory_order_relaxed);
    status.framesMixed = static_cast<std::int32_t>(webAudioFramesMixed());
    status.marksSent = static_cast<std::int32_t>(webAudioMarksSent());
    return &status;
}

// Where each field of tolvin_status's block lies: "name:offset" in bytes, one after another
// with a space between.
EMSCRIPTEN_KEEPALIVE const char* tolvin_status_layout() {
    static const std::string layout = [] {
        std::string text;
        for (const PageStatusField& field : pageStatusFields) {
            if (!text.empty()) text += ' ';
            text += std::string(field.name) + ':' + std::to_string(field.offset);
        }
        return text;
    }();
    return layout.c_str();
}

}  // extern "C"

}  // namespace tolvin
