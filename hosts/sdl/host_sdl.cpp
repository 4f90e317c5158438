// SPDX-License-Identifier: MIT
// The real-time host: an SDL2 window that scans out like a 70 Hz CRT, key events turned into
// set-1 scan codes (the timer thread is timer_sdl.cpp).
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "gfxlib/host.h"
#include "hosts/keys/key_feed.h"
#include "gfxlib/keyboard.h"
#include "gfxlib/palette.h"
#include "hosts/keys/scancodes.h"
#include "gfxlib/scanout.h"
#include "gfxlib/video.h"
#include "sound/audio_host.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int startWidth = 960;
constexpr int startHeight = 720;

struct Display {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0;
    int textureHeight = 0;
    bool frameDirty = false;              // showFrame put a frame up since the last scan-out
    std::uint32_t presentedDac = 0;       // dacGeneration() at the last scan-out
    std::int64_t lastBoundary = -1;
    bool scanOutPending = false;          // a retrace passed with something new to show
};

Display display;
KeyFeed keys;
const Clock::time_point epoch = Clock::now();

// The retrace grid on the steady clock, counted from the epoch.
std::int64_t boundaryIndex(Clock::time_point t) {
    return retraceIndex(std::chrono::duration_cast<std::chrono::nanoseconds>(t - epoch).count());
}

Clock::time_point boundaryTime(std::int64_t index) {
    return epoch + std::chrono::nanoseconds(retraceTime(index));
}

void toggleFullScreen() {
    if (!display.window) return;
    const bool full = (SDL_GetWindowFlags(display.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(display.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    display.frameDirty = true;   // the new size needs a new scan-out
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
        case SDL_QUIT:
            keyFeedClose(&keys);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                display.frameDirty = true;
            }
            break;
        default:
            break;
        }
    }
}

// The largest 4:3 rectangle that fits the output, centred.
SDL_Rect pictureRect(int outputWidth, int outputHeight) {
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

// One scan-out: the visible page through the DAC in force now.
void present() {
    if (!display.renderer) return;
    const ScanoutView view = visibleScreen();
    SDL_SetRenderDrawColor(display.renderer, 0, 0, 0, 255);
    SDL_RenderClear(display.renderer);
    if (view.pixels && view.width > 0 && view.height > 0 && ensureTexture(view.width, view.height)) {
        std::uint32_t colours[256];
        dacToArgb(dacTable, colours);
        void* target = nullptr;
        int targetPitch = 0;
        if (SDL_LockTexture(display.texture, nullptr, &target, &targetPitch) == 0) {
            scanoutToArgb(view, colours, target, targetPitch);
            SDL_UnlockTexture(display.texture);
            int outputWidth = 0;
            int outputHeight = 0;
            SDL_GetRendererOutputSize(display.renderer, &outputWidth, &outputHeight);
            const SDL_Rect rect = pictureRect(outputWidth, outputHeight);
            SDL_RenderCopy(display.renderer, display.texture, nullptr, &rect);
        }
    }
    SDL_RenderPresent(display.renderer);
    display.frameDirty = false;
    display.presentedDac = dacGeneration();
    display.scanOutPending = false;
}

// At each retrace boundary passed, a scan-out is due if the frame or the DAC changed.
void noteBoundary(Clock::time_point now) {
    const std::int64_t boundary = boundaryIndex(now);
    if (boundary == display.lastBoundary) return;
    display.lastBoundary = boundary;
    if (display.frameDirty || display.presentedDac != dacGeneration()) display.scanOutPending = true;
}

void scanOutIfPending() {
    if (display.scanOutPending) present();
}

}  // namespace

bool host::displayOpen(int width, int height) {
    if (display.window) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "tolvin: cannot open a display: %s\n", SDL_GetError());
        return false;
    }
    // With no window system SDL falls back to drivers that show nothing; only take them when
    // asked for by name (SDL_VIDEODRIVER).
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(asked && SDL_strcasecmp(asked, driver) == 0)) {
        std::fprintf(stderr, "tolvin: cannot open a display: no window system found (is DISPLAY set?)\n");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    display.window = SDL_CreateWindow("Tolvin", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      startWidth, startHeight, SDL_WINDOW_RESIZABLE);
    if (display.window) {
        display.renderer = SDL_CreateRenderer(display.window, -1, SDL_RENDERER_ACCELERATED);
        if (!display.renderer) display.renderer = SDL_CreateRenderer(display.window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!display.renderer || !ensureTexture(width, height)) {
        std::fprintf(stderr, "tolvin: cannot open a %d x %d window: %s\n", width, height, SDL_GetError());
        host::displayClose();
        return false;
    }
    SDL_ShowCursor(SDL_DISABLE);
    display.frameDirty = true;
    display.lastBoundary = -1;
    return true;
}

void host::displayClose() {
    if (display.texture) SDL_DestroyTexture(display.texture);
    if (display.renderer) SDL_DestroyRenderer(display.renderer);
    if (display.window) SDL_DestroyWindow(display.window);
    const bool wasOpen = display.window != nullptr;
    display = Display{};
    if (wasOpen || SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void host::frameShown() {
    // showFrame follows a retrace wait, so this frame goes out at the boundary just passed.
    display.lastBoundary = boundaryIndex(Clock::now());
    present();
}

// A retrace wait is often followed at once by showFrame, so what the retrace has due waits for
// it: a new palette and the new frame of the same retrace go out in one present. Anything else
// the program does first, and every other wait, sends the due scan-out on its own.
void host::waitRetrace() {
    scanOutIfPending();
    const Clock::time_point target = boundaryTime(boundaryIndex(Clock::now()) + 1);
    for (;;) {
        pumpEvents();
        const Clock::time_point now = Clock::now();
        if (now >= target) break;
        // Short naps keep the keys flowing while the display is waited for.
        std::this_thread::sleep_until(std::min(target, now + std::chrono::milliseconds(4)));
    }
    noteBoundary(Clock::now());
}

void host::idle() {
    pumpEvents();
    const Clock::time_point now = Clock::now();
    noteBoundary(now);
    scanOutIfPending();
    const Clock::time_point boundary = boundaryTime(boundaryIndex(now) + 1);
    std::this_thread::sleep_until(std::min(boundary, now + std::chrono::milliseconds(1)));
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
