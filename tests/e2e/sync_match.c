// SPDX-License-Identifier: MIT
/* Picture minus sound at the demo's sharp events, from one run of the real program.

   The events come from the recorder: every retrace where the picture's mean brightness crosses
   one of the levels 16, 32, .. 240 quickly and cleanly (a cut, the steep part of a fade) or
   flashes past one for a few retraces, at song time retrace / 70 s (the recorder's song starts
   at tick 0, its retrace 0). For each event the grab of the real program gives the moment the
   same crossing appears on the screen, and the recording of what the sink played gives the
   moment that song time was heard: the recorder's WAV from that song time on is matched to the
   recording by cross-correlation, following the song from event to event (a stall of the
   program only ever delays the sound). With --no-sound there is nothing to hear: each event is
   measured against the tick-driven events around it, so a mark that comes early or late shows
   against the ticks. Last, every blink on the screen (a retrace or two brighter or darker than
   both sides) that the recorder does not show near the same song time is listed.

   Usage: sync_match RECORDER_SIGNATURES TRACE WAV GRAB HEARD_RAW HEARD_STAMPS STALLS FROM TO
                     LIMIT_MS [--no-sound]
   GRAB "-" lists the events and stops. Prints one line per event and exits 1 when an event is
   missed or off by more than LIMIT_MS, or a blink is listed. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "sync_signature.h"

enum { rate = 44100, decimate = 10, maxEvents = 400 };

static const double retraceRate = 70.0;
static const double cleanSpan = 0.3;      // seconds the brightness stays on each side of a crossing
static const double eventSpacing = 0.4;   // seconds between two events at the least
static const double snippetSeconds = 0.4; // the song matched from each event's song time on
/* An event within 2.5 s of a sync mark counts as the mark's: the fades and cuts that a mark
   starts run their course on the ticks from the moment the mark is seen. The others are the
   ticks' own, and without sound they are what the marks are measured against. */
static const int markReach = 250;

static void* readWhole(const char* path, long* size) {
    FILE* f = fopen(path, "rb");
    if (!f) {
        perror(path);
        exit(2);
    }
    fseek(f, 0, SEEK_END);
    *size = ftell(f);
    fseek(f, 0, SEEK_SET);
    void* data = malloc((size_t)*size + 1);
    if (!data || fread(data, 1, (size_t)*size, f) != (size_t)*size) {
        fprintf(stderr, "sync_match: cannot read %s\n", path);
        exit(2);
    }
    fclose(f);
    return data;
}

static double meanOf(const Signature* s) {
    double sum = 0;
    for (int i = 0; i < sigValues; ++i) sum += s->v[i];
    return sum / sigValues;
}

/* 16-bit stereo to mono floats. */
static float* monoOf(const unsigned char* bytes, long frames) {
    float* mono = malloc(sizeof(float) * (size_t)(frames > 0 ? frames : 1));
    for (long i = 0; i < frames; ++i) {
        const short left = (short)(bytes[4 * i] | bytes[4 * i + 1] << 8);
        const short right = (short)(bytes[4 * i + 2] | bytes[4 * i + 3] << 8);
        mono[i] = (left + right) / 65536.0f;
    }
    return mono;
}

static float* decimated(const float* x, long n, long* out) {
    *out = n / decimate;
    float* d = malloc(sizeof(float) * (size_t)(*out > 0 ? *out : 1));
    for (long i = 0; i < *out; ++i) {
        float sum = 0;
        for (int k = 0; k < decimate; ++k) sum += x[i * decimate + k];
        d[i] = sum / decimate;
    }
    return d;
}

/* Normalised correlation of a[0..n) with b[0..n). */
static double correlation(const float* a, const float* b, long n) {
    double ab = 0, aa = 0, bb = 0;
    for (long i = 0; i < n; ++i) {
        ab += (double)a[i] * b[i];
        aa += (double)a[i] * a[i];
        bb += (double)b[i] * b[i];
    }
    return aa > 0 && bb > 0 ? ab / sqrt(aa * bb) : 0;
}

typedef struct {
    long retrace;
    double level;
    int rising;
    double song;      // seconds
    int tick, sync;
    int ticksSinceMark; // since SyncValue last changed, at the event
    double hold;        // seconds the picture stays past the level: a flash holds less than cleanSpan
} Event;

typedef struct {
    double* stamp;
    double* mean;
    Signature* sig;
    long n;
} Grab;

typedef struct {
    const Signature* sig;
    long n;
} Retraces;

/* How unlike the screen around grab i is to the recorder's pictures around retrace r, on one
   side: the closest pair among the grabs and retraces of that side, within 0.1 s. The real
   program shows its frames at other moments of the animation than the recorder, and draws fewer
   of them when busy: the closest pair still looks alike at the right place. */
static double unlikeness(const Grab* g, long i, const Retraces* r, long n, int after) {
    double best = 1e9;
    for (long a = after ? i : i - 10; a < (after ? i + 10 : i); ++a) {
        if (a < 0 || a >= g->n) continue;
        for (long b = after ? n : n - 7; b < (after ? n + 7 : n); ++b) {
            if (b < 0 || b >= r->n) continue;
            const double d = signatureDistance(&g->sig[a], &r->sig[b]);
            if (d < best) best = d;
        }
    }
    return best;
}

/* A crossing on the screen counts when both sides look like the recorder's (the same event seen
   measures 0 to 5 here; another one at the same brightness 17 and more). */
static const double maxUnlikeness = 12;

/* The brightness crosses level between samples i - 1 and i and stays on its sides for `before`
   samples before and `after` samples from i; beyond the `near` samples next to the crossing, by
   margin. */
static int cleanCrossing(const double* m, long n, long i, double level, int rising, long before, long after,
                         long near, double margin) {
    if (i - before < 0 || i + after > n) return 0;
    for (long k = i - before; k < i + after; ++k) {
        const double clear = k >= i - near && k < i + near ? 0 : margin;
        const int later = k >= i;
        const double v = rising == later ? m[k] - level : level - m[k];   // on the side it should be
        if (v <= clear) return 0;
    }
    return 1;
}

/* A spike at sample i: one to `longest` samples all brighter, or all darker, by 60 than the
   samples on both sides of them. Its length, or 0. */
static long spikeAt(const double* m, long n, long i, long longest) {
    for (long length = 1; length <= longest && i + length < n; ++length) {
        const double before = m[i - 1], after = m[i + length];
        int up = 1, down = 1;
        for (long k = i; k < i + length; ++k) {
            up &= m[k] > before + 60 && m[k] > after + 60;
            down &= m[k] < before - 60 && m[k] < after - 60;
        }
        if (up || down) return length;
    }
    return 0;
}

/* The recorder's events keep clear of their level beyond the three retraces next to them, so
   that the real program's frames, taken at other moments of the animation, cross it at the same
   place. */
static const double eventMargin = 3;

/* The grab's crossing nearest to time expected within window seconds, or -1. */
static long findOnScreen(const Grab* g, const Retraces* r, const Event* e, double expected, double window) {
    long best = -1;
    double bestGap = window;
    for (long i = 1; i < g->n; ++i) {
        const double t = (g->stamp[i - 1] + g->stamp[i]) / 2;
        if (fabs(t - expected) > bestGap) continue;
        // The grab runs at 100 per second; a flash's last grab may fall on its way out.
        const long hold = e->hold < cleanSpan ? (long)(e->hold * 100) - 2 : (long)(cleanSpan * 100);
        if (!cleanCrossing(g->mean, g->n, i, e->level, e->rising, (long)(cleanSpan * 100), hold < 1 ? 1 : hold, 0, 0)) {
            continue;
        }
        if (unlikeness(g, i, r, e->retrace, 0) > maxUnlikeness || unlikeness(g, i, r, e->retrace, 1) > maxUnlikeness) {
            continue;
        }
        best = i;
        bestGap = fabs(t - expected);
    }
    return best;
}

/* When the sink played each frame of the recording, from the arrival of its blocks: a block
   arrives once its last frame is played, and the earliest arrival among the next half second's
   blocks, counted back to the frame, bounds it best. Blocks before the frame do not count: the
   recording may have paused between them and it. */
typedef struct {
    unsigned long long* frames;  // frames read up to the end of each block
    double* arrived;
    long n;
} Arrivals;

static Arrivals arrivalsOf(const char* path) {
    FILE* f = fopen(path, "r");
    if (!f) {
        perror(path);
        exit(2);
    }
    Arrivals a = {NULL, NULL, 0};
    long capacity = 0;
    unsigned long long frames;
    double t;
    while (fscanf(f, "%llu %lf", &frames, &t) == 2) {
        if (a.n == capacity) {
            capacity = capacity ? 2 * capacity : 4096;
            a.frames = realloc(a.frames, sizeof *a.frames * (size_t)capacity);
            a.arrived = realloc(a.arrived, sizeof *a.arrived * (size_t)capacity);
        }
        a.frames[a.n] = frames;
        a.arrived[a.n++] = t;
    }
    fclose(f);
    if (a.n == 0) {
        fprintf(stderr, "sync_match: %s holds no blocks\n", path);
        exit(2);
    }
    return a;
}

static double playedAt(const Arrivals* a, long frame) {
    long lo = 0, hi = a->n - 1;
    while (lo < hi) {   // the first block that ends after the frame
        const long mid = (lo + hi) / 2;
        if (a->frames[mid] > (unsigned long long)frame) hi = mid; else lo = mid + 1;
    }
    double best = 1e300;
    for (long i = lo; i < a->n && a->frames[i] <= (unsigned long long)frame + rate / 2; ++i) {
        const double t = a->arrived[i] - (double)(a->frames[i] - (unsigned long long)frame) / rate;
        if (t < best) best = t;
    }
    return best;
}

typedef struct {
    float* song;       // the recorder's WAV, mono, and decimated
    long songFrames;
    float* songLow;
    long songLowFrames;
    float* heard;      // the recording
    long heardFrames;
    float* heardLow;
    long heardLowFrames;
    Arrivals arrivals; // when the recording's frames were played
} Sound;

/* The recording's frame, from `from` to `to`, that best matches `frames` of the song from `at`,
   sample by sample. */
static long bestMatch(const Sound* s, long at, long frames, long from, long to, double* strength) {
    if (from < 0) from = 0;
    if (to > s->heardFrames - frames) to = s->heardFrames - frames;
    if (at + frames > s->songFrames) return -1;
    long best = -1;
    double bestValue = -2;
    for (long h = from; h <= to; ++h) {
        const double v = correlation(s->song + at, s->heard + h, frames);
        if (v > bestValue) {
            bestValue = v;
            best = h;
        }
    }
    *strength = bestValue;
    return best;
}

/* The recording's frame where song frame `at` is heard, matching `seconds` of the song from
   there at lags (recording minus song, in frames) lagFrom to lagTo. Over a wide span the search
   goes first through the song and the recording averaged over 10 frames; following the song,
   the earliest strong match wins there: a stall only ever delays the sound, and a passage the
   song repeats comes later. The first match takes the strongest instead. -1 when nothing
   matches. */
static long hear(const Sound* s, long at, double seconds, long lagFrom, long lagTo, int earliest, double* strength) {
    const long full = (long)(seconds * rate);
    const long close = rate / 20;   // 50 ms: searched sample by sample
    if (lagTo - lagFrom <= 2 * close) return bestMatch(s, at, full, at + lagFrom, at + lagTo, strength);
    const long n = full / decimate;
    const long a = at / decimate;
    if (a + n > s->songLowFrames) return -1;
    const float* snippet = s->songLow + a;
    long from = (lagFrom + at) / decimate, to = (lagTo + at) / decimate;
    if (from < 0) from = 0;
    if (to > s->heardLowFrames - n) to = s->heardLowFrames - n;
    if (to < from) return -1;
    double* c = malloc(sizeof(double) * (size_t)(to - from + 1));
    double top = 0;
    for (long k = from; k <= to; ++k) {
        c[k - from] = correlation(snippet, s->heardLow + k, n);
        if (c[k - from] > top) top = c[k - from];
    }
    long pick = -1;
    if (top >= 0.5) {
        for (long k = from; k <= to && pick < 0; ++k) {
            if (c[k - from] >= (earliest ? 0.9 * top : top)) pick = k;
        }
        // Music correlates with itself a beat or a pitch period away: the match is the best
        // within 0.1 s of the earliest strong one.
        const long reach = (long)(0.1 * rate) / decimate;
        for (long k = pick; pick >= 0 && k <= to && k <= pick + reach; ++k) {
            if (c[k - from] > c[pick - from]) pick = k;
        }
    }
    free(c);
    if (pick < 0) return -1;
    // The averaged match is only near: sample by sample around it.
    return bestMatch(s, at, full, pick * decimate - close, pick * decimate + close, strength);
}

static int compareDoubles(const void* a, const void* b) {
    const double x = *(const double*)a, y = *(const double*)b;
    return (x > y) - (x < y);
}

int main(int argc, char** argv) {
    if (argc < 11) {
        fprintf(stderr, "usage: sync_match RECORDER_SIGNATURES TRACE WAV GRAB HEARD_RAW HEARD_STAMPS STALLS FROM TO "
                        "LIMIT_MS [--no-sound]\n");
        return 2;
    }
    const double from = atof(argv[8]), to = atof(argv[9]), limit = atof(argv[10]) / 1000;
    const int noSound = argc > 11 && strcmp(argv[11], "--no-sound") == 0;

    // The recorder's brightness per retrace, and its SyncValue per tick from the trace.
    long size;
    Signature* recorded = readWhole(argv[1], &size);
    const long retraces = size / (long)sizeof(Signature);
    double* m = malloc(sizeof(double) * (size_t)retraces);
    for (long i = 0; i < retraces; ++i) m[i] = meanOf(&recorded[i]);
    const int maxTick = (int)(retraces * 100 / retraceRate) + 2;
    int* syncAt = calloc((size_t)maxTick + 1, sizeof(int));
    int* changedAt = malloc(sizeof(int) * (size_t)(maxTick + 1));
    {
        FILE* f = fopen(argv[2], "r");
        if (!f) {
            perror(argv[2]);
            return 2;
        }
        char line[256];
        int lastTick = 0, lastSync = 0, lastChange = 0;
        while (fgets(line, sizeof line, f)) {
            long frame;
            int tick, sync;
            if (sscanf(line, "%ld %d %d", &frame, &tick, &sync) != 3 || tick > maxTick) continue;
            const int previousChange = lastChange;
            if (sync != lastSync) lastChange = tick;
            for (int k = lastTick; k <= tick; ++k) {
                syncAt[k] = k < tick ? lastSync : sync;
                changedAt[k] = k < tick ? previousChange : lastChange;
            }
            lastTick = tick;
            lastSync = sync;
        }
        for (int k = lastTick; k <= maxTick; ++k) syncAt[k] = lastSync, changedAt[k] = lastChange;
        fclose(f);
    }

    Event events[maxEvents];
    int count = 0;
    const long span = (long)(cleanSpan * retraceRate);
    for (long i = (long)(from * retraceRate); i < (long)(to * retraceRate) && i < retraces && count < maxEvents; ++i) {
        if (i < 1) continue;
        // Fast: a change of a few levels across the crossing, so a frame's worth of error in
        // brightness moves it by less than a retrace.
        if (i + 1 >= retraces || i < 2 || fabs(m[i + 1] - m[i - 2]) < 3) continue;
        // A level the picture holds past wins over one it only flashes past.
        int found = 0;
        for (int pass = 0; pass < 2 * 15 && !found; ++pass) {
            const int l = pass % 15 + 1, flashes = pass >= 15;
            const double level = 16.0 * l;
            const int rising = m[i] > m[i - 1];
            if (!((m[i - 1] - level) * (m[i] - level) < 0)) continue;
            // A cut or a fade holds past the level; a flash, a big step, holds a few retraces.
            long hold = 0;
            while (hold < span && cleanCrossing(m, retraces, i, level, rising, span, hold + 1, 3, eventMargin)) ++hold;
            const int flash = hold >= 2 && hold < span && fabs(m[i] - m[i - 1]) >= 64;
            if (flashes ? !flash : hold < span) continue;
            if (count > 0 && (i - events[count - 1].retrace) < eventSpacing * retraceRate) continue;
            Event* e = &events[count++];
            e->retrace = i;
            e->level = level;
            e->rising = rising;
            e->song = i / retraceRate;
            e->tick = (int)(i * 100 / retraceRate);
            e->sync = syncAt[e->tick];
            e->ticksSinceMark = e->tick - changedAt[e->tick];
            e->hold = (double)hold / retraceRate;
            found = 1;
        }
    }
    if (count == 0) {
        fprintf(stderr, "sync_match: no events between %.1f and %.1f s\n", from, to);
        return 2;
    }

    // GRAB "-" lists the events alone.
    if (strcmp(argv[4], "-") == 0) {
        for (int k = 0; k < count; ++k) {
            printf("%8.3f %6d %5d %s %3.0f%s\n", events[k].song, events[k].tick, events[k].sync,
                   events[k].hold < cleanSpan ? "flash" : events[k].rising ? "up" : "down", events[k].level, events[k].ticksSinceMark < markReach ? " mark" : "");
        }
        return 0;
    }

    // The grab.
    unsigned char* grabBytes = readWhole(argv[4], &size);
    const long record = (long)(sizeof(double) + sizeof(Signature));
    Grab grab = {NULL, NULL, NULL, size / record};
    grab.sig = malloc(sizeof(Signature) * (size_t)(grab.n + 1));
    grab.stamp = malloc(sizeof(double) * (size_t)(grab.n + 1));
    grab.mean = malloc(sizeof(double) * (size_t)(grab.n + 1));
    for (long i = 0; i < grab.n; ++i) {
        memcpy(&grab.stamp[i], grabBytes + i * record, sizeof(double));
        memcpy(&grab.sig[i], grabBytes + i * record + sizeof(double), sizeof(Signature));
        grab.mean[i] = meanOf(&grab.sig[i]);
    }
    if (grab.n < 100) {
        fprintf(stderr, "sync_match: the grab holds %ld pictures only\n", grab.n);
        return 2;
    }

    // The sound: the song as the recorder made it, and what the sink played.
    Sound sound = {0};
    unsigned char* wav = readWhole(argv[3], &size);
    long dataAt = 12, dataBytes = 0;
    while (dataAt + 8 <= size) {
        const long chunk = (long)(wav[dataAt + 4] | wav[dataAt + 5] << 8 | wav[dataAt + 6] << 16 |
                                  (unsigned long)wav[dataAt + 7] << 24);
        if (memcmp(wav + dataAt, "data", 4) == 0) {
            dataBytes = chunk < size - dataAt - 8 ? chunk : size - dataAt - 8;
            dataAt += 8;
            break;
        }
        dataAt += 8 + chunk + (chunk & 1);
    }
    sound.songFrames = dataBytes / 4;
    sound.song = monoOf(wav + dataAt, sound.songFrames);
    sound.songLow = decimated(sound.song, sound.songFrames, &sound.songLowFrames);
    unsigned char* heardBytes = readWhole(argv[5], &size);
    sound.heardFrames = size / 4;
    sound.heard = monoOf(heardBytes, sound.heardFrames);
    sound.heardLow = decimated(sound.heard, sound.heardFrames, &sound.heardLowFrames);
    sound.arrivals = arrivalsOf(argv[6]);

    // The stalls, for the events the picture passed over while the program was stopped.
    double stalls[16][2];
    int stallCount = 0;
    {
        FILE* f = fopen(argv[7], "r");
        while (f && stallCount < 16 && fscanf(f, "%lf %lf", &stalls[stallCount][0], &stalls[stallCount][1]) == 2) {
            ++stallCount;
        }
        if (f) fclose(f);
    }

    const Retraces pictures = {recorded, retraces};
    double picture[maxEvents], heardAt[maxEvents];
    int seen[maxEvents];
    const int debug = getenv("SYNC_DEBUG") != NULL;   // each match on standard error
    int lagKnown = 0;
    long lag = 0;                  // recording frame minus song frame
    double pictureOffset = NAN;    // screen time minus song time at the last event seen
    for (int k = 0; k < count; ++k) {
        Event* e = &events[k];
        seen[k] = 0;
        heardAt[k] = NAN;
        if (!noSound) {
            const long at = (long)llround(e->song * rate);
            double strength = 0;
            long h = -1;
            if (!lagKnown) {
                // The start of the song, heard within a minute of the recording's start (the
                // recording starts first): one second of it from its first sound.
                long first = 0;
                while (first < sound.songFrames && fabsf(sound.song[first]) < 1e-3f) ++first;
                const long h0 = hear(&sound, first, 1.0, 0, 60L * rate, 0, &strength);
                if (h0 >= 0) {
                    lag = h0 - first;
                    lagKnown = 1;
                }
            }
            if (lagKnown) h = hear(&sound, at, snippetSeconds, lag - rate / 20, lag + rate / 20, 0, &strength);
            if (lagKnown && (h < 0 || strength < 0.9)) {
                h = hear(&sound, at, snippetSeconds, lag - rate / 20, sound.heardFrames, 1, &strength);
            }
            if (h >= 0) {
                if (debug) fprintf(stderr, "song %.3f heard at frame %ld, lag %ld, %.3f\n", e->song, h, h - at, strength);
                lag = h - at;
                lagKnown = 1;
                heardAt[k] = playedAt(&sound.arrivals, h);
            }
        }
        // On the screen: near where the last event puts it, else near where it is heard, else
        // anywhere in the grab (a stall may have moved the picture by a minute).
        long g = -1;
        if (!isnan(pictureOffset)) g = findOnScreen(&grab, &pictures, e, e->song + pictureOffset, 0.5);
        if (g < 0 && !isnan(heardAt[k])) g = findOnScreen(&grab, &pictures, e, heardAt[k], 3.0);
        if (g < 0) {
            const double guess = isnan(pictureOffset) ? grab.stamp[0] + e->song : e->song + pictureOffset;
            g = findOnScreen(&grab, &pictures, e, guess, 1e9);
        }
        if (g >= 0) {
            if (debug) {
                fprintf(stderr, "song %.3f on the screen at %.3f, unlike %.1f before and %.1f after\n", e->song,
                        grab.stamp[g], unlikeness(&grab, g, &pictures, e->retrace, 0),
                        unlikeness(&grab, g, &pictures, e->retrace, 1));
            }
            picture[k] = (grab.stamp[g - 1] + grab.stamp[g]) / 2;
            pictureOffset = picture[k] - e->song;
            seen[k] = 1;
        }
    }

    // Without sound, each event against the tick-driven events: the median offset of those
    // between the same stalls.
    if (noSound) {
        for (int k = 0; k < count; ++k) {
            if (!seen[k]) continue;
            int before = 0;
            for (int s = 0; s < stallCount; ++s) before += stalls[s][1] <= picture[k];
            double offsets[maxEvents];
            int n = 0;
            for (int j = 0; j < count; ++j) {
                if (!seen[j] || events[j].ticksSinceMark < markReach) continue;
                int b = 0;
                for (int s = 0; s < stallCount; ++s) b += stalls[s][1] <= picture[j];
                if (b == before) offsets[n++] = picture[j] - events[j].song;
            }
            if (n == 0) continue;
            qsort(offsets, (size_t)n, sizeof(double), compareDoubles);
            heardAt[k] = events[k].song + offsets[n / 2];
        }
    }

    printf("%8s %6s %5s %-12s %-9s %9s\n", "song s", "tick", "sync", "cue", "picture", "minus (ms)");
    int failures = 0, measured = 0;
    double worst = 0;
    for (int k = 0; k < count; ++k) {
        const Event* e = &events[k];
        char cue[32];
        if (e->ticksSinceMark < markReach) {
            snprintf(cue, sizeof cue, "mark-%d", e->sync);
        } else {
            snprintf(cue, sizeof cue, "tick");
        }
        char look[16];
        snprintf(look, sizeof look, "%s-%.0f", e->hold < cleanSpan ? "flash" : e->rising ? "up" : "down", e->level);
        // An event whose song time the program passed over while it was stopped is never
        // shown; any other that is not seen or heard is a failure.
        if (!seen[k] || isnan(heardAt[k])) {
            int skipped = 0;
            for (int s = 0; s < stallCount && !seen[k]; ++s) {
                double offset = NAN;
                for (int j = 0; j < count; ++j) {
                    if (seen[j] && picture[j] < stalls[s][0]) offset = picture[j] - events[j].song;
                }
                const double songAtStop = stalls[s][0] - offset;
                skipped |= e->song > songAtStop - 0.1 && e->song < songAtStop + (stalls[s][1] - stalls[s][0]) + 0.1;
            }
            printf("%8.3f %6d %5d %-12s %-9s %9s\n", e->song, e->tick, e->sync, cue, look,
                   skipped ? "skipped" : !seen[k] ? "NOT-SEEN" : "NOT-HEARD");
            if (!skipped) ++failures;
            continue;
        }
        const double d = picture[k] - heardAt[k];
        ++measured;
        if (fabs(d) > fabs(worst)) worst = d;
        const int bad = fabs(d) > limit;
        failures += bad;
        printf("%8.3f %6d %5d %-12s %-9s %+9.1f%s\n", e->song, e->tick, e->sync, cue, look, 1000 * d,
               bad ? "  FAIL" : "");
    }
    printf("events %d, measured %d, worst %+.1f ms, beyond +-%.0f ms: %d\n", count, measured, 1000 * worst,
           1000 * limit, failures);

    // Blinks: a picture on the screen for a retrace or two, brighter or darker than what comes
    // before and after it, where the recorder shows none. The song time is the screen's time
    // less the offset of the nearest event seen.
    int blinks = 0;
    for (long i = 1; i + 3 < grab.n; ++i) {
        const long length = spikeAt(grab.mean, grab.n, i, 2);
        if (length == 0) continue;
        const double t = grab.stamp[i];
        double offset = NAN, nearest = 1e300;
        for (int k = 0; k < count; ++k) {
            if (seen[k] && fabs(picture[k] - t) < nearest) {
                nearest = fabs(picture[k] - t);
                offset = picture[k] - events[k].song;
            }
        }
        if (isnan(offset)) break;
        const double song = t - offset;
        if (song < from || song > to) {
            i += length;
            continue;
        }
        int recorded = 0;
        for (long r = (long)((song - 0.15) * retraceRate); r <= (long)((song + 0.15) * retraceRate); ++r) {
            if (r >= 1 && r + 4 < retraces && spikeAt(m, retraces, r, 3)) recorded = 1;
        }
        if (!recorded) {
            printf("blink at song %.3f s (in %ld grab%s, brightness %.0f between %.0f and %.0f): not in the recorder\n",
                   song, length, length > 1 ? "s" : "", grab.mean[i], grab.mean[i - 1], grab.mean[i + length]);
            ++blinks;
        }
        i += length;
    }
    printf("blinks the recorder does not show: %d\n", blinks);
    return failures || blinks ? 1 : 0;
}
