// SPDX-License-Identifier: MIT
#include "tools/compose/instruments.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <string>

namespace compose {

namespace {

constexpr double pi = std::numbers::pi;
constexpr double rate = synthRate;

// xorshift32: the same noise on every run and every machine.
struct Noise {
    std::uint32_t state;
    double next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483648.0 - 1.0;
    }
};

double noteHz(int xmNote) { return 440.0 * std::pow(2.0, (xmNote - 58) / 12.0); }  // A-4 = 58

int frames(double seconds) { return static_cast<int>(seconds * rate + 0.5); }

// One-pole filters, enough to shape noise for drums.
struct OnePole {
    double a = 0, y = 0;
    static OnePole at(double hz) { return {1.0 - std::exp(-2.0 * pi * hz / rate), 0}; }
    double low(double x) { return y += a * (x - y); }
    double high(double x) { return x - low(x); }
};

// Chamberlin state-variable filter with a cutoff that may move every sample.
struct StateVariable {
    double low = 0, band = 0;
    double bandpass(double x, double hz, double damping) {
        const double f = 2.0 * std::sin(pi * std::min(hz, rate / 6.0) / rate);
        low += f * band;
        const double high = x - low - damping * band;
        band += f * high;
        return band;
    }
};

std::vector<std::int16_t> toPcm(const std::vector<double>& v, double peak = 0.95) {
    double top = 1e-9;
    for (double x : v) top = std::max(top, std::abs(x));
    std::vector<std::int16_t> pcm(v.size());
    for (std::size_t i = 0; i < v.size(); ++i)
        pcm[i] = static_cast<std::int16_t>(std::lround(v[i] / top * peak * 32767.0));
    return pcm;
}

// Tuning of a sample whose content sounds at xmNote when played back at SynthRate, with
// its true frequency actualHz (the loops round pitches to whole cycles).
void tune(XmSample* s, int xmNote, double actualHz) {
    s->relativeNote = static_cast<std::int8_t>(49 - xmNote + 24);
    const double cents = 1200.0 * std::log2(noteHz(xmNote) / actualHz);
    s->finetune = static_cast<std::int8_t>(std::lround(cents * 128.0 / 100.0));
}

// A sample without a loop that sounds at xmNote (drums: C-4, their own pitch).
XmInstrument oneShot(const char* name, std::vector<double> wave, std::uint8_t volume, std::uint8_t pan, int xmNote = 49) {
    XmInstrument ins;
    ins.name = name;
    ins.sample.name = name;
    ins.sample.data = toPcm(wave);
    ins.sample.volume = volume;
    ins.sample.panning = pan;
    tune(&ins.sample, xmNote, noteHz(xmNote));
    return ins;
}

// The same instrument kept in 8 bits: for the long cymbals and the riser, whose noise hides the
// coarser steps, so that the song downloads in half the bytes for them.
XmInstrument inEightBits(XmInstrument ins) {
    ins.sample.eightBit = true;
    return ins;
}

// ---- drums ------------------------------------------------------------------------------

std::vector<double> kick() {
    std::vector<double> w(frames(0.42));
    double phase = 0;
    Noise noise{0x1234567u};
    OnePole click = OnePole::at(3000);
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double t = i / rate;
        const double hz = 50.0 + 125.0 * std::exp(-t / 0.03) + 300.0 * std::exp(-t / 0.004);
        phase += 2.0 * pi * hz / rate;
        const double body = std::sin(phase) * std::exp(-t / 0.14) * std::min(1.0, t / 0.0015);
        const double tick = click.low(noise.next()) * std::exp(-t / 0.003) * 1.5;
        w[i] = std::tanh(1.6 * (body + tick));
    }
    return w;
}

std::vector<double> snare() {
    std::vector<double> w(frames(0.32));
    Noise noise{0xBEEF01u};
    OnePole hp = OnePole::at(1400), lp = OnePole::at(9000);
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double t = i / rate;
        const double tone = (std::sin(2 * pi * 187 * t) + 0.6 * std::sin(2 * pi * 331 * t)) * std::exp(-t / 0.045);
        const double hiss = lp.low(hp.high(noise.next())) * std::exp(-t / 0.11);
        w[i] = std::tanh(1.2 * (0.55 * tone + 1.3 * hiss));
    }
    return w;
}

std::vector<double> clap() {
    std::vector<double> w(frames(0.38));
    Noise noise{0xC1A9u};
    StateVariable band;
    OnePole air = OnePole::at(5000);
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double t = i / rate;
        // Three quick hands, then the room.
        double env = 0;
        for (double start : {0.0, 0.011, 0.022})
            if (t >= start) env = std::max(env, std::exp(-(t - start) / 0.006));
        if (t >= 0.03) env = std::max(env, 0.8 * std::exp(-(t - 0.03) / 0.1));
        const double x = noise.next();
        w[i] = (band.bandpass(x, 1700, 0.6) + 0.35 * air.high(x)) * env;
    }
    return w;
}

// Six detuned square waves at the classic metallic ratios, under noise, high-passed hard.
std::vector<double> metal(double seconds, double decay, std::uint32_t seed, double noiseShare) {
    static constexpr double ratios[] = {2.0, 3.0, 4.16, 5.43, 6.79, 8.21};
    std::vector<double> w(frames(seconds));
    Noise noise{seed};
    OnePole hp1 = OnePole::at(6500), hp2 = OnePole::at(6500);
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double t = i / rate;
        double square = 0;
        for (double r : ratios) square += std::sin(2 * pi * 205.3 * r * t) > 0 ? 1.0 : -1.0;
        const double x = (1.0 - noiseShare) * square / 6.0 + noiseShare * noise.next();
        w[i] = hp2.high(hp1.high(x)) * std::exp(-t / decay) * std::min(1.0, t / 0.0008);
    }
    return w;
}

std::vector<double> crash() {
    std::vector<double> w = metal(2.4, 0.75, 0xC4A5u, 0.7);
    // A softer attack than a hat, and some body under the wash.
    Noise noise{0x5EEDu};
    OnePole hp = OnePole::at(3000);
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double t = i / rate;
        w[i] += 0.5 * hp.high(noise.next()) * std::exp(-t / 0.5);
    }
    return w;
}

// Noise through a band-pass that sweeps up over two bars, swelling as it climbs.
std::vector<double> riser() {
    const double length = riserSeconds;
    std::vector<double> w(frames(length));
    Noise noise{0x51DEu};
    StateVariable band;
    double phase = 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double t = i / rate;
        const double u = t / length;
        const double hz = 250.0 * std::pow(40.0, u);
        phase += 2 * pi * (110.0 * std::pow(8.0, u)) / rate;
        const double swell = u * u * std::min(1.0, (length - t) / 0.05);
        w[i] = swell * (band.bandpass(noise.next(), hz, 0.35) + 0.15 * std::sin(phase));
    }
    return w;
}

// Sixteenths of shaken beads: noise high-passed hard, a quick swell and a short tail.
std::vector<double> shaker() {
    std::vector<double> w(frames(0.11));
    Noise noise{0x5AC3u};
    OnePole hp1 = OnePole::at(5200), hp2 = OnePole::at(5200);
    StateVariable band;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double t = i / rate;
        const double env = std::min(1.0, t / 0.006) * std::exp(-t / 0.028);
        const double x = noise.next();
        w[i] = env * (hp2.high(hp1.high(x)) + 0.5 * band.bandpass(x, 9500, 0.5));
    }
    return w;
}

// The ride: the hat's metal, longer and sparser, over a clear ping that carries the beat.
std::vector<double> ride() {
    std::vector<double> w = metal(1.4, 0.45, 0x21DEu, 0.35);
    static constexpr double pings[] = {3120.0, 3870.0, 4470.0, 5210.0, 5930.0, 7340.0};
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double t = i / rate;
        double ping = 0;
        for (std::size_t k = 0; k < std::size(pings); ++k)
            ping += std::sin(2 * pi * pings[k] * t) * std::exp(-t / (0.3 - 0.03 * k)) / 6.0;
        w[i] = 0.85 * w[i] + 0.25 * ping * std::min(1.0, t / 0.001);
    }
    return w;
}

// ---- tones ------------------------------------------------------------------------------

// A sum of band-limited voices whose every partial repeats a whole number of times in
// `loop` frames, so the loop [attack, attack + loop) is seamless. The cutoff glides from
// cutoffStart to cutoffEnd during the attack (a filter sweep done on the partials).
struct ToneVoice {
    int cycles;          // cycles per loop of the fundamental
    double level;
    bool oddOnly;        // square instead of saw
    double phase;        // 0..1
};

struct ToneShape {
    int loop;
    int attack;
    double cutoffStart;
    double cutoffEnd;
    double attackTau;    // seconds
    double bandLimit;    // highest partial frequency kept, Hz
};

std::vector<double> additiveTone(const std::vector<ToneVoice>& voices, const ToneShape& shape) {
    const int total = shape.attack + shape.loop;
    std::vector<double> table(shape.loop);
    for (int i = 0; i < shape.loop; ++i) table[i] = std::sin(2.0 * pi * i / shape.loop);
    std::vector<double> w(total, 0.0);
    for (const ToneVoice& v : voices) {
        const double fundamental = static_cast<double>(v.cycles) * rate / shape.loop;
        const int harmonics = static_cast<int>(shape.bandLimit / fundamental);
        const long offset = std::lround(v.phase * shape.loop);
        for (int h = 1; h <= harmonics; h += v.oddOnly ? 2 : 1) {
            const double hz = h * fundamental;
            const long step = static_cast<long>(h) * v.cycles % shape.loop;
            long index = (offset * h) % shape.loop;
            for (int n = 0; n < total; ++n) {
                const double t = static_cast<double>(n) / rate;
                const double cutoff = n < shape.attack
                    ? shape.cutoffEnd + (shape.cutoffStart - shape.cutoffEnd) * std::exp(-t / shape.attackTau)
                    : shape.cutoffEnd;
                const double ratio = hz / cutoff;
                const double gain = v.level / (h * (1.0 + ratio * ratio * ratio * ratio));  // 24 dB/oct
                w[n] += gain * table[index];
                index += step;
                if (index >= shape.loop) index -= shape.loop;
            }
        }
    }
    return w;
}

XmInstrument loopedTone(const char* name, int xmNote, const std::vector<ToneVoice>& voices,
                        const ToneShape& shape, std::uint8_t volume, std::uint8_t pan) {
    XmInstrument ins;
    ins.name = name;
    ins.sample.name = name;
    ins.sample.data = toPcm(additiveTone(voices, shape));
    ins.sample.loopStart = static_cast<std::uint32_t>(shape.attack);
    ins.sample.loopLength = static_cast<std::uint32_t>(shape.loop);
    ins.sample.volume = volume;
    ins.sample.panning = pan;
    tune(&ins.sample, xmNote, static_cast<double>(voices.front().cycles) * rate / shape.loop);
    return ins;
}

// Decaying partials: the higher ones die first, as on a plucked string or a struck bar.
struct Partial {
    double ratio, level, decay;
};

// `bandLimit` leaves room for the highest note the song plays this sample at.
std::vector<double> struck(double hz, double seconds, double bandLimit, const std::vector<Partial>& partials) {
    std::vector<double> w(frames(seconds), 0.0);
    for (const Partial& p : partials) {
        if (p.ratio * hz > bandLimit) continue;
        for (std::size_t i = 0; i < w.size(); ++i) {
            const double t = i / rate;
            w[i] += p.level * std::exp(-t / p.decay) * std::sin(2 * pi * p.ratio * hz * t);
        }
    }
    for (std::size_t i = 0; i < w.size(); ++i) w[i] *= std::min(1.0, i / (rate * 0.002));
    return w;
}

XmInstrument bass() {
    // Saw plus square an octave up, a quick filter pluck that settles darker.
    const int loop = synthRate;  // 1 Hz steps
    ToneShape shape{loop, frames(0.25), 3200, 680, 0.045, 6000};
    XmInstrument ins = loopedTone("bass", 25, {{65, 1.0, false, 0.0}, {130, 0.35, true, 0.25}}, shape, 64, 128);
    ins.volumeEnvelope = {{{0, 64}, {6, 56}, {24, 44}, {60, 30}, {140, 0}}, -1};
    ins.fadeout = 0x600;
    return ins;
}

// Five saws spread over a few cents, darkened, with a slow swell. Two sets of detunings
// and phases: played together on the two sides they never line up, so the chord is wide.
XmInstrument pad(const char* name, const std::vector<ToneVoice>& voices) {
    const int loop = synthRate;
    ToneShape shape{loop, 0, 2600, 2600, 1, 8000};
    XmInstrument ins = loopedTone(name, 49, voices, shape, 50, 128);
    ins.volumeEnvelope = {{{0, 0}, {14, 50}, {40, 64}, {80, 56}}, 3};
    ins.fadeout = 0x180;
    return ins;
}

XmInstrument lead() {
    const int loop = synthRate;
    std::vector<ToneVoice> voices = {{523, 1.0, false, 0.0}, {521, 0.7, false, 0.4}, {525, 0.7, false, 0.7},
                                     {262, 0.3, true, 0.2}};
    ToneShape shape{loop, frames(0.2), 8000, 5200, 0.05, 9000};
    XmInstrument ins = loopedTone("lead", 61, voices, shape, 64, 128);
    ins.volumeEnvelope = {{{0, 0}, {1, 64}, {10, 52}, {40, 46}}, 3};
    ins.fadeout = 0x500;
    ins.vibratoDepth = 3;
    ins.vibratoRate = 10;
    ins.vibratoSweep = 40;
    return ins;
}

XmInstrument pluck() {
    std::vector<Partial> partials;
    for (int h = 1; h <= 24; ++h) partials.push_back({double(h), (h % 2 ? 1.0 : 0.7) / std::pow(h, 0.8), 0.45 / (1.0 + 0.22 * h)});
    return oneShot("pluck", struck(noteHz(61), 0.6, 5500.0, partials), 64, 128, 61);
}

// A struck electric piano: a sine carrier bent by a modulator at its own pitch, whose depth
// falls after the strike, and a high tine that rings for a moment on top.
XmInstrument keys() {
    const double hz = noteHz(61);
    std::vector<double> w(frames(2.2));
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double t = i / rate;
        const double depth = 0.4 + 2.0 * std::exp(-t / 0.18);
        const double body = std::sin(2 * pi * hz * t + depth * std::sin(2 * pi * hz * t));
        const double tine = 0.28 * std::sin(2 * pi * 7.0 * hz * t) * std::exp(-t / 0.06) +
                            0.12 * std::sin(2 * pi * 11.0 * hz * t) * std::exp(-t / 0.03);
        w[i] = (body * std::exp(-t / 0.8) + tine) * std::min(1.0, t / 0.0015);
    }
    return oneShot("keys", w, 64, 128, 61);
}

XmInstrument bell() {
    // Slightly stretched partials: glassy, soft, long.
    std::vector<Partial> partials = {{1.0, 1.0, 0.9}, {2.0, 0.5, 0.6}, {3.01, 0.25, 0.35},
                                     {4.2, 0.18, 0.25}, {5.43, 0.1, 0.15}, {0.5, 0.25, 1.1}};
    return oneShot("bell", struck(noteHz(61), 1.8, 9000.0, partials), 64, 176, 61);
}

// Seven bright saws for the climaxes: opened wide, swelling in slowly and releasing slowly.
XmInstrument strings() {
    const int loop = synthRate;
    std::vector<ToneVoice> voices = {{262, 1.0, false, 0.0},  {260, 0.8, false, 0.41}, {264, 0.8, false, 0.77},
                                     {259, 0.6, false, 0.13}, {265, 0.6, false, 0.58}, {261, 0.9, false, 0.91},
                                     {263, 0.9, false, 0.29}};
    ToneShape shape{loop, 0, 5200, 5200, 1, 10000};
    XmInstrument ins = loopedTone("strings", 49, voices, shape, 48, 128);
    ins.volumeEnvelope = {{{0, 0}, {30, 40}, {70, 60}, {110, 64}}, 3};
    ins.fadeout = 0x140;
    ins.vibratoDepth = 2;
    ins.vibratoRate = 6;
    ins.vibratoSweep = 80;
    return ins;
}

}  // namespace

std::vector<XmInstrument> synthesiseInstruments() {
    std::vector<XmInstrument> all;
    all.push_back(oneShot("kick", kick(), 64, 128));
    all.push_back(oneShot("snare", snare(), 46, 104));
    all.push_back(oneShot("clap", clap(), 54, 152));
    all.push_back(oneShot("closed hat", metal(0.12, 0.03, 0xA77u, 0.45), 50, 200));
    all.push_back(inEightBits(oneShot("open hat", metal(0.6, 0.22, 0xB88u, 0.45), 42, 64)));
    all.push_back(inEightBits(oneShot("crash", crash(), 44, 80)));
    all.push_back(inEightBits(oneShot("riser", riser(), 36, 128)));
    all.push_back(bass());
    all.push_back(pad("pad", {{262, 1.0, false, 0.0}, {260, 0.8, false, 0.31}, {264, 0.8, false, 0.57},
                              {261, 0.9, false, 0.73}, {263, 0.9, false, 0.12}}));
    all.push_back(lead());
    all.push_back(pluck());
    all.push_back(bell());
    all.push_back(pad("wide pad", {{262, 1.0, false, 0.5}, {259, 0.7, false, 0.05}, {265, 0.7, false, 0.83},
                                   {261, 0.9, false, 0.27}, {263, 0.9, false, 0.66}}));
    all.push_back(oneShot("shaker", shaker(), 48, 196));
    all.push_back(inEightBits(oneShot("ride", ride(), 38, 64)));
    all.push_back(keys());
    all.push_back(strings());
    return all;
}

}  // namespace compose
