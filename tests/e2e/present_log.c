// SPDX-License-Identifier: MIT
/* Preloaded into tolvin by measure.sh. Notes the time of every presented frame in the file that
   PRESENT_LOG names, and times the program's audio callback: AUDIO_LOG receives one line per
   call (start time, seconds spent, bytes asked for), so late or slow callbacks, which would be
   heard as drop-outs, can be counted from outside the program. */
#define _GNU_SOURCE
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + t.tv_nsec / 1e9;
}

static FILE* openLog(const char* variable) {
    const char* path = getenv(variable);
    FILE* log = fopen(path ? path : "/dev/null", "w");
    return log;
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static void (*real)(SDL_Renderer*);
    static FILE* log;
    if (!real) real = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    if (!log) log = openLog("PRESENT_LOG");
    if (log) fprintf(log, "%.9f\n", now());
    real(renderer);
}

static SDL_AudioCallback programCallback;
static FILE* audioLog;

static void timedCallback(void* userdata, Uint8* stream, int len) {
    const double start = now();
    programCallback(userdata, stream, len);
    if (audioLog) fprintf(audioLog, "%.9f %.9f %d\n", start, now() - start, len);
}

SDL_AudioDeviceID SDL_OpenAudioDevice(const char* device, int iscapture, const SDL_AudioSpec* desired,
                                      SDL_AudioSpec* obtained, int allowed_changes) {
    static SDL_AudioDeviceID (*real)(const char*, int, const SDL_AudioSpec*, SDL_AudioSpec*, int);
    if (!real) {
        real = (SDL_AudioDeviceID(*)(const char*, int, const SDL_AudioSpec*, SDL_AudioSpec*, int))dlsym(
            RTLD_NEXT, "SDL_OpenAudioDevice");
    }
    if (!desired || !desired->callback || iscapture) return real(device, iscapture, desired, obtained, allowed_changes);
    SDL_AudioSpec wrapped = *desired;
    programCallback = desired->callback;
    wrapped.callback = timedCallback;
    if (!audioLog) audioLog = openLog("AUDIO_LOG");
    return real(device, iscapture, &wrapped, obtained, allowed_changes);
}
