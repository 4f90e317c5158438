// SPDX-License-Identifier: MIT
/* Signatures of the recorder's retraces: reads 320 x 200 RGB frames (ffmpeg's rawvideo rgb24)
   on standard input and writes one Signature per frame to standard output. */
#include <stdio.h>

#include "sync_signature.h"

enum { width = 320, height = 200 };

static uint32_t rgbPixel(const void* context, int x, int y) {
    const unsigned char* p = (const unsigned char*)context + (y * width + x) * 3;
    return (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
}

int main(void) {
    static unsigned char frame[width * height * 3];
    long frames = 0;
    while (fread(frame, sizeof frame, 1, stdin) == 1) {
        Signature s;
        signatureOf(&s, width, height, rgbPixel, frame);
        if (fwrite(&s, sizeof s, 1, stdout) != 1) {
            perror("sync_frames: write");
            return 1;
        }
        ++frames;
    }
    if (frames == 0) {
        fprintf(stderr, "sync_frames: no frames on standard input\n");
        return 1;
    }
    return 0;
}
