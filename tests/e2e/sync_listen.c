// SPDX-License-Identifier: MIT
/* Records what a PulseAudio source hears (a sink's monitor: the sound as played) as 16-bit
   stereo at 44100 Hz, in blocks of 2 ms. Writes the samples to RAW and, per block, the count of
   frames read so far and the CLOCK_MONOTONIC time the block arrived to STAMPS: the earliest
   arrivals bound when each frame was played. Ends after SECONDS or on SIGTERM.
   Usage: sync_listen SOURCE SECONDS RAW STAMPS */
#include <pulse/error.h>
#include <pulse/simple.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

/* The null sink renders as far ahead as the smallest latency asked of it, and its monitor hands
   the samples on as soon as they are rendered: small blocks keep the earliest arrival within
   2 ms of the moment the sink plays them. */
enum { blockFrames = 88, frameBytes = 4 };

static volatile sig_atomic_t stopAsked = 0;
static void askStop(int signalNumber) {
    (void)signalNumber;
    stopAsked = 1;
}

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + t.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: sync_listen SOURCE SECONDS RAW STAMPS\n");
        return 2;
    }
    const double end = now() + atof(argv[2]);
    FILE* raw = fopen(argv[3], "wb");
    FILE* stamps = fopen(argv[4], "w");
    if (!raw || !stamps) {
        perror("sync_listen");
        return 1;
    }
    const pa_sample_spec format = {PA_SAMPLE_S16LE, 44100, 2};
    const pa_buffer_attr attributes = {(uint32_t)-1, (uint32_t)-1, (uint32_t)-1, (uint32_t)-1,
                                       blockFrames * frameBytes};
    int error = 0;
    pa_simple* stream = pa_simple_new(NULL, "tolvin-sync-listen", PA_STREAM_RECORD, argv[1], "monitor", &format, NULL,
                                      &attributes, &error);
    if (!stream) {
        fprintf(stderr, "sync_listen: cannot record %s: %s\n", argv[1], pa_strerror(error));
        return 1;
    }
    struct sigaction action = {0};
    action.sa_handler = askStop;
    sigaction(SIGTERM, &action, NULL);
    sigaction(SIGINT, &action, NULL);

    static unsigned char block[blockFrames * frameBytes];
    unsigned long long frames = 0;
    while (!stopAsked && now() < end) {
        if (pa_simple_read(stream, block, sizeof block, &error) < 0) {
            if (stopAsked) break;
            fprintf(stderr, "sync_listen: read failed: %s\n", pa_strerror(error));
            return 1;
        }
        const double arrived = now();
        frames += blockFrames;
        if (fwrite(block, sizeof block, 1, raw) != 1) {
            perror("sync_listen: write");
            return 1;
        }
        fprintf(stamps, "%llu %.9f\n", frames, arrived);
    }
    pa_simple_free(stream);
    fclose(raw);
    fclose(stamps);
    return 0;
}
