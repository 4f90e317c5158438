// SPDX-License-Identifier: MIT
/* Grabs a window's picture 100 times a second and writes, per grab, the CLOCK_MONOTONIC time at
   the middle of the grab and the picture's Signature. The picture is the largest 4:3 rectangle
   centred in the window, as the real program draws it. Ends after SECONDS or on SIGTERM.
   Usage: sync_grab WINDOW_ID SECONDS OUTPUT */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

#include "sync_signature.h"

static volatile sig_atomic_t stopAsked = 0;
static void askStop(int signalNumber) {
    (void)signalNumber;
    stopAsked = 1;
}

static double seconds(const struct timespec* t) {
    return (double)t->tv_sec + t->tv_nsec / 1e9;
}

typedef struct {
    XImage* image;
    int width, height;
} Grab;

/* The grid is laid over the screen's own pixels: each cell takes every pixel that falls in it. */
static uint32_t screenPixel(const void* context, int x, int y) {
    const Grab* g = (const Grab*)context;
    const unsigned char* row = (const unsigned char*)g->image->data + (long)y * g->image->bytes_per_line;
    return ((const uint32_t*)(const void*)row)[x] & 0xFFFFFF;
}

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: sync_grab WINDOW_ID SECONDS OUTPUT\n");
        return 2;
    }
    const Window window = (Window)strtoul(argv[1], NULL, 0);
    const double duration = atof(argv[2]);
    FILE* out = fopen(argv[3], "wb");
    if (!out) {
        perror(argv[3]);
        return 1;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "sync_grab: cannot open the display\n");
        return 1;
    }
    if (!XShmQueryExtension(display)) {
        fprintf(stderr, "sync_grab: the X server has no MIT-SHM\n");
        return 1;
    }
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) {
        fprintf(stderr, "sync_grab: no window %s\n", argv[1]);
        return 1;
    }
    int rootX = 0, rootY = 0;
    Window child;
    const Window root = DefaultRootWindow(display);
    XTranslateCoordinates(display, window, root, 0, 0, &rootX, &rootY, &child);
    int w = attributes.width, h = attributes.width * 3 / 4;
    if (h > attributes.height) {
        h = attributes.height;
        w = attributes.height * 4 / 3;
    }
    const int x = rootX + (attributes.width - w) / 2, y = rootY + (attributes.height - h) / 2;

    XShmSegmentInfo shm;
    Grab grab = {XShmCreateImage(display, DefaultVisual(display, DefaultScreen(display)),
                                 (unsigned)DefaultDepth(display, DefaultScreen(display)), ZPixmap, NULL, &shm,
                                 (unsigned)w, (unsigned)h),
                 w, h};
    if (!grab.image || grab.image->bits_per_pixel != 32) {
        fprintf(stderr, "sync_grab: needs a 24-bit screen of 32-bit pixels\n");
        return 1;
    }
    shm.shmid = shmget(IPC_PRIVATE, (size_t)grab.image->bytes_per_line * h, IPC_CREAT | 0600);
    shm.shmaddr = grab.image->data = shmat(shm.shmid, NULL, 0);
    shm.readOnly = False;
    shmctl(shm.shmid, IPC_RMID, NULL);   // gone once both sides detach, whatever ends us
    if (shm.shmaddr == (void*)-1 || !XShmAttach(display, &shm)) {
        fprintf(stderr, "sync_grab: cannot share memory with the X server\n");
        return 1;
    }
    XSync(display, False);

    struct sigaction action = {0};
    action.sa_handler = askStop;
    sigaction(SIGTERM, &action, NULL);
    sigaction(SIGINT, &action, NULL);

    struct timespec next, before, after;
    clock_gettime(CLOCK_MONOTONIC, &next);
    const double end = seconds(&next) + duration;
    long grabs = 0;
    while (!stopAsked) {
        clock_gettime(CLOCK_MONOTONIC, &before);
        if (seconds(&before) >= end) break;
        if (!XShmGetImage(display, root, grab.image, x, y, AllPlanes)) {
            fprintf(stderr, "sync_grab: the grab failed\n");
            break;
        }
        clock_gettime(CLOCK_MONOTONIC, &after);
        const double stamp = (seconds(&before) + seconds(&after)) / 2;
        Signature s;
        signatureOf(&s, w, h, screenPixel, &grab);
        if (fwrite(&stamp, sizeof stamp, 1, out) != 1 || fwrite(&s, sizeof s, 1, out) != 1) {
            perror("sync_grab: write");
            return 1;
        }
        ++grabs;
        next.tv_nsec += 10000000;
        if (next.tv_nsec >= 1000000000) {
            next.tv_nsec -= 1000000000;
            ++next.tv_sec;
        }
        // A grab that ran late starts the next one at once rather than catching up in a burst.
        if (seconds(&next) < seconds(&after)) next = after;
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, NULL) == EINTR && !stopAsked) {
        }
    }
    XShmDetach(display, &shm);
    shmdt(shm.shmaddr);
    XCloseDisplay(display);
    fclose(out);
    fprintf(stderr, "sync_grab: %ld grabs\n", grabs);
    return 0;
}
