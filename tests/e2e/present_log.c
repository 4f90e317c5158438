/* Preloaded into tolvin by measure.sh: notes the time of every presented frame in the file that
   PRESENT_LOG names, so frame pacing can be measured from outside the program. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

void SDL_RenderPresent(void* renderer) {
    static void (*real)(void*);
    static FILE* log;
    if (!real) real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    if (!log) {
        const char* path = getenv("PRESENT_LOG");
        log = fopen(path ? path : "/dev/null", "w");
    }
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (log) fprintf(log, "%lld.%09ld\n", (long long)now.tv_sec, now.tv_nsec);
    real(renderer);
}
