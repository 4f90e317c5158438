// SPDX-License-Identifier: MIT
// The real-time host: an SDL2 window that shows the program's 70 Hz retraces on the display's
// own refresh, and key events turned into set-1 scan codes (the timer thread is timer_sdl.cpp).
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "gfxlib/host.h"
#include "gfxlib/program.h"
#include "hosts/keys/key_feed.h"
#include "gfxlib/keyboard.h"
#include "gfxlib/palette.h"
#include "hosts/keys/scancodes.h"
#include "gfxlib/scanout.h"
#include "gfxlib/ticks.h"
#include "gfxlib/video.h"
#include "hosts/sdl/refresh_pacing.h"
#include "hosts/display/retrace_latch.h"
#include "hosts/sdl/tick_phase.h"
#include "sound/audio_host.h"

namespace tolvin {

namespace {

using Clock = std::chrono::steady_clock;

// Presents that wait for the display are timed from a few of them back to back, after the first
// ones, which a driver that lets presents run ahead (up to three) only queues.
constexpr int probePresents = 8;
constexpr int probeQueued = 4;
// Pictures kept for the refreshes to come: a refresh shows one taken up to refreshLeadNs before.
constexpr int keptPictures = 4;

// One retrace's picture as the program left it, through the DAC of that moment.
struct RetracePicture {
    std::int64_t boundary = -1;
    int width = 0;    // 0 in text mode: the display shows black
    int height = 0;
    std::vector<std::uint32_t> argb;
};

struct Display {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0;
    int textureHeight = 0;
    bool ownMode = false;                 // full screen in a display mode picked for its 70 Hz
    RetraceLatch latch;
    RetracePicture pictures[keptPictures];
    int newest = -1;                      // the picture taken last
    std::int64_t shownBoundary = -1;      // the boundary of the picture in the texture
    bool textureShown = false;            // the texture holds a picture (not text mode's black)
    bool outputDirty = false;             // the window wants the picture again (resized, exposed)
    DisplayPacing pacing;
    TickPhase phase;                      // the timer's phase the grid took last
};

Display display;
KeyFeed keys;
std::atomic<bool> quitAsked{false};
const Clock::time_point epoch = Clock::now();

// Times on the steady clock, in nanoseconds from the epoch.
std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - epoch).count();
}

Clock::time_point atNs(std::int64_t t) {
    return epoch + std::chrono::nanoseconds(t);
}

void probeRefresh();

// The display's largest mode at 70 Hz, where it lists one (720 x 400 at 70 Hz is VGA's text
// mode, which many monitors still take).
bool seventyHertzMode(SDL_DisplayMode* found) {
    const int screen = SDL_GetWindowDisplayIndex(display.window);
    if (screen < 0) return false;
    bool any = false;
    for (int i = 0, count = SDL_GetNumDisplayModes(screen); i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(screen, i, &mode) != 0 || mode.refresh_rate <= 0) continue;
        if (!refreshLocksToRetrace(1e9 / mode.refresh_rate)) continue;
        if (!any || mode.w * mode.h > found->w * found->h) *found = mode;
        any = true;
    }
    return any;
}

// Full screen takes a 70 Hz mode where the display has one, so that every retrace is one
// refresh; otherwise the desktop's mode.
void toggleFullScreen() {
    if (!display.window) return;
    if ((SDL_GetWindowFlags(display.window) & SDL_WINDOW_FULLSCREEN) != 0) {
        SDL_SetWindowFullscreen(display.window, 0);
        display.ownMode = false;
    } else {
        SDL_DisplayMode mode;
        display.ownMode = seventyHertzMode(&mode) && SDL_SetWindowDisplayMode(display.window, &mode) == 0 &&
                          SDL_SetWindowFullscreen(display.window, SDL_WINDOW_FULLSCREEN) == 0;
        if (!display.ownMode) SDL_SetWindowFullscreen(display.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    display.outputDirty = true;   // the new size needs the picture again
    probeRefresh();               // and the display may refresh at another rate
}

void handleKey(const SDL_KeyboardEvent& key) {
    const bool pressed = key.type == SDL_KEYDOWN;
    if (pressed && !key.repeat &&
        (key.keysym.scancode == SDL_SCANCODE_F11 ||
         (key.keysym.scancode == SDL_SCANCODE_RETURN && (key.keysym.mod & KMOD_ALT)))) {
        toggleFullScreen();
    }
    std::uint8_t bytes[maxScanBytes];
    keyFeedBytes(&keys, bytes, scanCodeBytes(key.keysym.scancode, pressed, bytes));
}

void pumpEvents() {
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            handleKey(event.key);
            break;
        case SDL_QUIT:   // the window closed, or SIGINT or SIGTERM (SDL turns them into this)
            quitAsked.store(true, std::memory_order_relaxed);
            keyFeedClose(&keys);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                display.outputDirty = true;
            }
            if (event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) probeRefresh();
            break;
        default:
            break;
        }
    }
}

// The largest 4:3 rectangle that fits the output, centred. A 400-line mode of its own is VGA's
// timing, which the monitor itself shows at 4:3: the picture fills it.
SDL_Rect pictureRect(int outputWidth, int outputHeight) {
    if (display.ownMode && outputHeight == 400) return {0, 0, outputWidth, outputHeight};
    int w = outputWidth;
    int h = outputWidth * 3 / 4;
    if (h > outputHeight) {
        h = outputHeight;
        w = outputHeight * 4 / 3;
    }
    return {(outputWidth - w) / 2, (outputHeight - h) / 2, w, h};
}

bool ensureTexture(int width, int height) {
    if (display.texture && display.textureWidth == width && display.textureHeight == height) return true;
    if (display.texture) SDL_DestroyTexture(display.texture);
    display.texture = SDL_CreateTexture(display.renderer, SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_STREAMING, width, height);
    display.textureWidth = display.texture ? width : 0;
    display.textureHeight = display.texture ? height : 0;
    return display.texture != nullptr;
}

// Takes the visible page through the DAC in force now as boundary's picture.
void takePicture(std::int64_t boundary) {
    display.newest = (display.newest + 1) % keptPictures;
    RetracePicture& picture = display.pictures[display.newest];
    const ScanoutView view = visibleScreen();
    picture.boundary = boundary;
    picture.width = 0;
    picture.height = 0;
    if (!view.pixels || view.width <= 0 || view.height <= 0) return;
    picture.width = view.width;
    picture.height = view.height;
    picture.argb.resize(static_cast<std::size_t>(view.width) * static_cast<std::size_t>(view.height));
    std::uint32_t colours[256];
    dacToArgb(dacTable, colours);
    scanoutToArgb(view, colours, picture.argb.data(), view.width * 4);
}

// The latest picture taken for boundary or one before it.
const RetracePicture* pictureFor(std::int64_t boundary) {
    const RetracePicture* found = nullptr;
    for (const RetracePicture& picture : display.pictures) {
        if (picture.boundary < 0 || picture.boundary > boundary) continue;
        if (!found || picture.boundary > found->boundary) found = &picture;
    }
    return found;
}

// One present: picture into the texture first, or (nullptr) the one it holds again.
void present(const RetracePicture* picture) {
    if (!display.renderer) return;
    if (picture) {
        display.shownBoundary = picture->boundary;
        display.textureShown = picture->width > 0 && ensureTexture(picture->width, picture->height) &&
                               SDL_UpdateTexture(display.texture, nullptr, picture->argb.data(), picture->width * 4) == 0;
    }
    SDL_SetRenderDrawColor(display.renderer, 0, 0, 0, 255);
    SDL_RenderClear(display.renderer);
    if (display.textureShown) {
        int outputWidth = 0;
        int outputHeight = 0;
        SDL_GetRendererOutputSize(display.renderer, &outputWidth, &outputHeight);
        const SDL_Rect rect = pictureRect(outputWidth, outputHeight);
        SDL_Rect source{0, 0, display.textureWidth, display.textureHeight};
        SDL_RenderCopy(display.renderer, display.texture, &source, &rect);
    }
    SDL_RenderPresent(display.renderer);
    display.outputDirty = false;
}

// Whether presents wait for the display, and its refresh: a few presents back to back of the
// picture already up.
void probeRefresh() {
    if (!display.renderer) return;
    SDL_RenderSetVSync(display.renderer, 1);
    std::int64_t returns[probePresents];
    for (std::int64_t& back : returns) {
        present(nullptr);
        back = nowNs();
    }
    SDL_DisplayMode mode;
    const int screen = SDL_GetWindowDisplayIndex(display.window);
    const int reportedHz = screen >= 0 && SDL_GetCurrentDisplayMode(screen, &mode) == 0 ? mode.refresh_rate : 0;
    const double period = probedRefreshPeriod(returns + probeQueued, probePresents - probeQueued, reportedHz);
    pacingFollow(&display.pacing, period, returns[probePresents - 1], nowNs());
    // With no refresh to pace on, presents that are held back (to a virtual X server's pace)
    // would only hold the program up.
    SDL_RenderSetVSync(display.renderer, display.pacing.vsync ? 1 : 0);
}

// A free-running grid takes the phase the timer's ticks tell, each time they settle on a new one
// (at a later wait, if it would take back the boundary just passed).
void followTickPhase() {
    if (display.pacing.locked) {
        display.phase.settled = false;
        return;
    }
    TickPhase settled;
    if (!timerTickPhase(&settled)) return;
    const std::int64_t epochNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(epoch.time_since_epoch()).count();
    settled.boundaryNs -= epochNs;
    settled.sharedNs -= epochNs;
    if (display.phase.settled && settled.boundaryNs == display.phase.boundaryNs) return;
    if (gridOnPhase(&display.pacing.grid, settled.boundaryNs, nowNs())) display.phase = settled;
}

// The tick that boundary shares its instant with, or -1 (none, or a grid not on the ticks).
std::int32_t sharedTick(std::int64_t boundary) {
    if (!display.phase.settled) return -1;
    return tickSharingBoundary(display.phase, gridTime(display.pacing.grid, boundary));
}

// A boundary's shared tick counts from this long before the boundary's time (a tick from a
// count the program has set afresh counts for nothing sooner).
constexpr std::int64_t sharedTickEarlyNs = 2'000'000;

// Whether boundary has been reached at now: its time has come, or, a little before, the tick it
// shares its instant with has (which the timer delivers within a wake-up of that instant).
bool boundaryReached(std::int64_t boundary, std::int64_t now) {
    const std::int64_t at = gridTime(display.pacing.grid, boundary);
    if (now >= at) return true;
    const std::int32_t tick = sharedTick(boundary);
    return tick >= 0 && now >= at - sharedTickEarlyNs && TickCount.load(std::memory_order_relaxed) - tick >= 0;
}

// The last boundary reached at now.
std::int64_t boundaryPassed(std::int64_t now) {
    const std::int64_t last = gridIndex(display.pacing.grid, now);
    return boundaryReached(last + 1, now) ? last + 1 : last;
}

// The start of a wait: the program has done what it does at this instant, so the retrace's
// picture is taken if it is due.
void takeDuePicture() {
    if (!display.renderer) return;
    const std::int64_t boundary = boundaryPassed(nowNs());
    if (latchAtWait(&display.latch, boundary, dacGeneration())) takePicture(boundary);
}

// Every pass of a wait: the display gets the picture its next refresh shows.
void serveRefresh() {
    if (!display.renderer) return;
    const std::int64_t now = nowNs();
    if (!display.pacing.vsync) {
        // With no refresh to wait for, each picture goes out as it is taken.
        const RetracePicture* newest = display.newest >= 0 ? &display.pictures[display.newest] : nullptr;
        if (newest && newest->boundary != display.shownBoundary) {
            present(newest);
        } else if (display.outputDirty) {
            present(nullptr);
        }
        return;
    }
    const std::int64_t due = pacingDue(&display.pacing, now);
    if (due < 0) return;
    const RetracePicture* picture = pictureFor(retraceShownAt(display.pacing.grid, due));
    const bool changed = picture && picture->boundary != display.shownBoundary;
    if (!changed && !display.outputDirty) return;
    present(changed ? picture : nullptr);
    pacingPresented(&display.pacing, now, nowNs());
}

// When a wait must wake up next for the display: the time to issue the next refresh's present.
std::int64_t nextServiceTime(std::int64_t now) {
    if (!display.renderer || !display.pacing.vsync) return now + 4'000'000;
    return pacingNextIssue(display.pacing, now);
}

}  // namespace

bool host::displayOpen(int width, int height) {
    if (display.window) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "%s: cannot open a display: %s\n", programName(), SDL_GetError());
        return false;
    }
    // With no window system SDL falls back to drivers that show nothing; only take them when
    // asked for by name (SDL_VIDEODRIVER).
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(asked && SDL_strcasecmp(asked, driver) == 0)) {
        std::fprintf(stderr, "%s: cannot open a display: no window system found (is DISPLAY set?)\n", programName());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    display.window = SDL_CreateWindow(programWindowTitle(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      programWindowWidth(), programWindowHeight(), SDL_WINDOW_RESIZABLE);
    if (display.window) {
        // Vsync where the renderer offers it; whether presents really wait is probed below.
        display.renderer =
            SDL_CreateRenderer(display.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!display.renderer) display.renderer = SDL_CreateRenderer(display.window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!display.renderer || !ensureTexture(width, height)) {
        std::fprintf(stderr, "%s: cannot open a %d x %d window: %s\n", programName(), width, height, SDL_GetError());
        host::displayClose();
        return false;
    }
    SDL_ShowCursor(SDL_DISABLE);
    probeRefresh();
    return true;
}

void host::displayClose() {
    if (display.texture) SDL_DestroyTexture(display.texture);
    if (display.renderer) SDL_DestroyRenderer(display.renderer);
    if (display.window) SDL_DestroyWindow(display.window);
    const bool wasOpen = display.window != nullptr;
    // The program's retraces go on without the window, on the steady clock.
    DisplayPacing pacing = display.pacing;
    pacingFollow(&pacing, 0, 0, nowNs());
    display = Display{};
    display.pacing = pacing;
    if (wasOpen || SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void host::frameShown() {
    // The frame goes out with whatever else the program does before it next waits.
    latchFrameShown(&display.latch);
}

void host::waitRetrace() {
    followTickPhase();
    takeDuePicture();
    const std::int64_t next = boundaryPassed(nowNs()) + 1;
    // A boundary that shares its instant with a tick is reached with that tick, which comes
    // within a timer wake-up of the boundary's time: a little longer is waited for it.
    constexpr std::int64_t sharedTickWaitNs = 2'000'000;
    for (;;) {
        pumpEvents();
        // Asked afresh each time: a grid locked to the display follows its corrections.
        const std::int64_t target = gridTime(display.pacing.grid, next);
        const std::int64_t now = nowNs();
        const std::int32_t tick = sharedTick(next);
        if (boundaryReached(next, now) && (tick < 0 || TickCount.load(std::memory_order_relaxed) - tick >= 0 ||
                                            now >= target + sharedTickWaitNs)) {
            break;
        }
        serveRefresh();
        // Short naps keep the keys flowing while the display is waited for; a shared tick is
        // looked for every 0.1 ms from shortly before the boundary.
        const std::int64_t lookFrom = target - sharedTickEarlyNs;
        const std::int64_t wake = tick < 0 ? target : now >= lookFrom ? now + 100'000 : lookFrom;
        std::this_thread::sleep_until(atNs(std::min({wake, now + 4'000'000, nextServiceTime(now)})));
    }
}

void host::idle() {
    pumpEvents();
    followTickPhase();
    takeDuePicture();
    serveRefresh();
    const std::int64_t now = nowNs();
    const std::int64_t boundary = gridTime(display.pacing.grid, gridIndex(display.pacing.grid, now) + 1);
    std::this_thread::sleep_until(atNs(std::min({boundary, now + 1'000'000, nextServiceTime(now)})));
}

bool host::quitRequested() {
    pumpEvents();
    return quitAsked.load(std::memory_order_relaxed);
}

void host::keySource(bool on) {
    keyFeedSwitch(&keys, on);
}

[[noreturn]] void host::exitProcess(int code) {
    host::stopTimer();
    audiohost::close();
    host::displayClose();
    SDL_Quit();
    std::fflush(stdout);
    std::exit(code);
}

}  // namespace tolvin
