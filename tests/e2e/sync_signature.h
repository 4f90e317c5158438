// SPDX-License-Identifier: MIT
/* The picture's signature shared by the recorder's frames and the grabbed screen: the mean red,
   green and blue of each cell of a 16 x 10 grid over the 320 x 200 picture. Scaling by nearest
   neighbour keeps the means, so a frame of the recorder and the same frame on the screen have
   nearly the same signature, and a cut moves it far. */
#ifndef TOLVIN_SYNC_SIGNATURE_H
#define TOLVIN_SYNC_SIGNATURE_H

#include <math.h>
#include <stdint.h>

enum { sigColumns = 16, sigRows = 10, sigValues = sigColumns * sigRows * 3 };

typedef struct {
    float v[sigValues];
} Signature;

/* pixel(context, x, y) gives 0xRRGGBB of a picture of width x height; the cells split it evenly. */
static inline void signatureOf(Signature* s, int width, int height,
                               uint32_t (*pixel)(const void*, int, int), const void* context) {
    for (int cy = 0; cy < sigRows; ++cy) {
        const int y0 = cy * height / sigRows, y1 = (cy + 1) * height / sigRows;
        for (int cx = 0; cx < sigColumns; ++cx) {
            const int x0 = cx * width / sigColumns, x1 = (cx + 1) * width / sigColumns;
            double r = 0, g = 0, b = 0;
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) {
                    const uint32_t p = pixel(context, x, y);
                    r += (p >> 16) & 255;
                    g += (p >> 8) & 255;
                    b += p & 255;
                }
            }
            const double n = (double)(x1 - x0) * (y1 - y0);
            float* cell = s->v + (cy * sigColumns + cx) * 3;
            cell[0] = (float)(r / n);
            cell[1] = (float)(g / n);
            cell[2] = (float)(b / n);
        }
    }
}

/* Mean absolute difference of two signatures, 0..255. */
static inline double signatureDistance(const Signature* a, const Signature* b) {
    double sum = 0;
    for (int i = 0; i < sigValues; ++i) sum += fabs((double)a->v[i] - b->v[i]);
    return sum / sigValues;
}

#endif
