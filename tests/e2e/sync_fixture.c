// SPDX-License-Identifier: MIT
/* A made-up run with known answers, for sync.sh to check sync_match on before it measures: a
   recorder whose picture steps between dark and bright every 3 s, a song that repeats its
   seconds 2 to 4 over and over after its first 4 s (so a wrong match of the sound is as strong
   as the right one), the sound heard from 0.5 s on
   with a 5 s gap at song time 8 s (a stall), and a screen that shows each step 30 ms after it is
   heard before the stall and 12 ms before it after. Writes recorder.sig, trace.txt, song.wav,
   grab, heard.raw and heard.stamps into FOLDER. Usage: sync_fixture FOLDER */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "sync_signature.h"

enum { rate = 44100, songSeconds = 20, retraceRate = 70 };

static const double heardLead = 0.5;     // the recording starts this long before the song
static const double gapAt = 8.0;         // song time at which the sound stops
static const double gapLength = 5.0;
static const double before = 0.030;      // picture minus sound before the gap
static const double after = -0.012;      // and after it
static const double screenStart = 100.0; // CLOCK_MONOTONIC time of the recording's frame 0

static FILE* create(const char* folder, const char* name) {
    char path[4096];
    snprintf(path, sizeof path, "%s/%s", folder, name);
    FILE* f = fopen(path, "wb");
    if (!f) {
        perror(path);
        exit(1);
    }
    return f;
}

/* The picture at song time s: dark, bright from 3 s, dark from 6 s, and so on. */
static float brightness(double s) {
    return ((long)(s / 3.0)) % 2 ? 200.0f : 40.0f;
}

static void writeSignature(FILE* f, float level) {
    Signature s;
    for (int i = 0; i < sigValues; ++i) s.v[i] = level;
    fwrite(&s, sizeof s, 1, f);
}

static void put16(unsigned char* p, int v) {
    p[0] = (unsigned char)(v & 255);
    p[1] = (unsigned char)((v >> 8) & 255);
}

static void put32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = (unsigned char)(v >> (8 * i));
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: sync_fixture FOLDER\n");
        return 2;
    }
    const char* folder = argv[1];

    FILE* f = create(folder, "recorder.sig");
    for (long r = 0; r < (long)songSeconds * retraceRate; ++r) writeSignature(f, brightness((double)r / retraceRate));
    fclose(f);

    f = create(folder, "trace.txt");
    fprintf(f, "scene 1 tick 0\n");
    for (long frame = 0; frame * 3 < songSeconds * 100; ++frame) fprintf(f, "%ld %ld 0 0 0\n", frame, frame * 3 + 2);
    fclose(f);

    // Four seconds of noise, then its last two over and over.
    const long songFrames = (long)songSeconds * rate, period = 2L * rate;
    short* song = malloc(sizeof(short) * (size_t)songFrames);
    uint32_t seed = 12345;
    for (long i = 0; i < songFrames; ++i) {
        if (i < 2 * period) {
            seed = seed * 1664525u + 1013904223u;
            song[i] = (short)((int)(seed >> 16) - 32768) / 4;
        } else {
            song[i] = song[i - period];
        }
    }
    f = create(folder, "song.wav");
    unsigned char header[44];
    memcpy(header, "RIFF", 4);
    put32(header + 4, (uint32_t)(36 + songFrames * 4));
    memcpy(header + 8, "WAVEfmt ", 8);
    put32(header + 16, 16);
    put16(header + 20, 1);
    put16(header + 22, 2);
    put32(header + 24, rate);
    put32(header + 28, rate * 4);
    put16(header + 32, 4);
    put16(header + 34, 16);
    memcpy(header + 36, "data", 4);
    put32(header + 40, (uint32_t)(songFrames * 4));
    fwrite(header, sizeof header, 1, f);
    for (long i = 0; i < songFrames; ++i) {
        unsigned char frame[4];
        put16(frame, song[i]);
        put16(frame + 2, song[i]);
        fwrite(frame, 4, 1, f);
    }
    fclose(f);

    // What the sink played: silence, the song up to the gap, silence, the rest.
    const long heardFrames = (long)((heardLead + songSeconds + gapLength) * rate);
    f = create(folder, "heard.raw");
    FILE* stamps = create(folder, "heard.stamps");
    for (long i = 0; i < heardFrames; ++i) {
        const double t = (double)i / rate - heardLead;
        const double s = t < gapAt ? t : t < gapAt + gapLength ? -1 : t - gapLength;
        const short v = s >= 0 && s < songSeconds ? song[(long)(s * rate + 0.5) < songFrames ? (long)(s * rate + 0.5) : songFrames - 1] : 0;
        unsigned char frame[4];
        put16(frame, v);
        put16(frame + 2, v);
        fwrite(frame, 4, 1, f);
        // Blocks of 88 frames arrive as they are played, some a little late.
        if ((i + 1) % 88 == 0) fprintf(stamps, "%ld %.9f\n", i + 1, screenStart + (i + 1.0) / rate + (i % 7) * 0.0003);
    }
    fclose(f);
    fclose(stamps);

    // The screen, grabbed every 10 ms from 0.205 s on, shows the latest song time due on it; it
    // stands still from the gap until the song after it is due.
    f = create(folder, "grab");
    for (long k = 0; 0.205 + k * 0.01 < heardLead + songSeconds + gapLength; ++k) {
        const double t = 0.205 + k * 0.01;   // halfway between two 10 ms steps of the picture
        const double u = t - heardLead;
        const double s = u - before < gapAt ? u - before : u - gapLength - after < gapAt ? gapAt : u - gapLength - after;
        const double stamp = screenStart + t;
        fwrite(&stamp, sizeof stamp, 1, f);
        writeSignature(f, brightness(s < 0 ? 0 : s));
    }
    fclose(f);
    free(song);
    return 0;
}
