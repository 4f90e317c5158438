// SPDX-License-Identifier: MIT
// Pictures whose pixels are read as values, not colours: the water logos, the particle
// lettering, the text panel's letter sheet and the height map of the last scene.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "driver/finale_tables.h"
#include "tools/databuild/art.h"
#include "tools/databuild/noise.h"
#include "tools/databuild/panel_font.h"
#include "tools/databuild/scene_objects.h"

namespace databuild {

// Line n is cut from rectangle n of the sheet; "|" parts two rows. Four lines to each part of
// the music, six to the last: who made it, what it is made of, what it does, whom it greets,
// and goodbye.
const char* const panelLines[22] = {
    "mAnDRiL|presents", "TOLVIN",          "in real time",   "code|rUnDeL",
    "music DORNBEK",    "art by code",     "made of math",   "one clock|100 hz",
    "on the beat",      "every|frame",      "deep tunnels", "water|and light",
    "greetings|to all", "coders|at night", "and trackers",   "and artists",
    "stay in sync",     "thank you",       "turn it up",     "this was|TOLVIN",
    "see you|next time", "the end",
};

namespace {

IndexedImage fromMask(const Mask& mask, float threshold = 0.5f) {
    IndexedImage image = makeImage(mask.width, mask.height);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = mask.value[i] > threshold ? 1 : 0;
    return image;
}

// Capitals the line is set at before the budget asks for less, where its room allows: the
// title and the farewell larger.
int wantedCap(int line) {
    if (line == 1) return 30;
    if (line == 0 || line == 20) return 22;
    return 20;
}

// Rows of the ornament above and below the lettering (and as many columns either side, with
// sideColumns more).
int ornamentRows(PanelStyle style) {
    switch (style) {
    case PanelStyle::plain: return 1;   // room for the round letters' overshoot
    case PanelStyle::ruled: return 4;
    case PanelStyle::framed: return 4;
    case PanelStyle::plate: return 3;
    case PanelStyle::belt: return 3;
    }
    return 0;
}

// Columns of the ornament either side of the lettering beyond ornamentRows: the rules and the
// frame reach one past the letters, a plate two; the rooms are narrow for wide-set letters.
int sideColumns(PanelStyle style) {
    return style == PanelStyle::ruled || style == PanelStyle::framed ? 1 : style == PanelStyle::plain ? 0 : 2;
}

}  // namespace

PanelStyle panelStyle(int line) {
    static constexpr PanelStyle bySection[5] = {PanelStyle::plain, PanelStyle::ruled, PanelStyle::plate,
                                                PanelStyle::framed, PanelStyle::belt};
    return bySection[std::min(line / 4, 4)];
}

namespace {

// Whether the texture's texel (u, v), with its far corner, lies within lensEvenRadius of the
// lens's middle.
bool insideEvenDisc(int u, int v) {
    const double du = u < panelMiddleColumn ? panelMiddleColumn - u : u + 1 - panelMiddleColumn;
    const double dv = v < 128 ? 128 - v : v + 1 - 128;
    return std::hypot(du, dv) <= lensEvenRadius;
}

}  // namespace

Mask panelRowMask(const std::string& row, int cap, PanelSetting setting) {
    return twoByTwo(renderPanelText(row, cap, setting.stem, setting.counter, setting.tracking));
}

PanelLineLayout layoutPanelLine(int line, int level) {
    const TextLineRect& rect = textLineRects[line];
    const int w = rect.x2 - rect.x1 + 1, h = rect.y2 - rect.y1 + 1;
    PanelLineLayout out;
    out.style = panelStyle(line);
    std::string text = panelLines[line];
    for (std::size_t bar; (bar = text.find('|')) != std::string::npos; text = text.substr(bar + 1))
        out.rows.push_back(text.substr(0, bar));
    out.rows.push_back(text);
    const int margin = ornamentRows(out.style);
    // Each level sets every line 4% smaller, never below the capitals that read at
    // panelMinimumCapPixels on the lens.
    const int wanted = std::max(1, static_cast<int>(std::lround(wantedCap(line) * (1 - 0.04 * level))));
    // The wanted capitals, or the nearest that fit the room and read on the lens: smaller
    // first, then larger.
    std::vector<int> caps;
    for (int cap = wanted; cap >= panelFontMinimumCap; --cap) caps.push_back(cap);
    for (int cap = std::max(wanted + 1, panelFontMinimumCap); cap <= 40; ++cap) caps.push_back(cap);
    // The widest setting first, at any capitals that fit.
    for (const PanelSetting setting : panelSettings) {
        for (int cap : caps) {
            out.setting = setting;
            out.capHeight = cap;
            out.gap = std::max(3, cap / 3);
            out.rowMasks.clear();
            int textWidth = 0;
            for (const std::string& row : out.rows) {
                out.rowMasks.push_back(panelRowMask(row, cap, setting));
                textWidth = std::max(textWidth, out.rowMasks.back().width);
            }
            const int rows = static_cast<int>(out.rows.size());
            const int textHeight = cap * rows + out.gap * (rows - 1);
            out.boxWidth = textWidth + 2 * (margin + sideColumns(out.style));
            out.boxHeight = textHeight + 2 * margin;
            if (out.boxWidth > w - 2 || out.boxHeight > h - 2) continue;
            // Centred on the lens's middle column, and on the band's middle row where the
            // rectangle allows (the single lines' rooms end above the texture's middle). A belt
            // takes the rectangle's whole width, the lettering still on the middle column.
            out.left = panelMiddleColumn - rect.dx - out.boxWidth / 2;
            out.textCentre = out.boxWidth / 2;
            if (out.style == PanelStyle::belt) {
                out.left = 1;
                out.boxWidth = w - 2;
                out.textCentre = panelMiddleColumn - rect.dx - out.left;
            }
            if (out.left < 1 || out.left + out.boxWidth > w - 1) continue;
            const int band = (panelBand.top + panelBand.bottom) / 2;
            out.top = std::clamp(band - rect.dy - out.boxHeight / 2, 1, h - 1 - out.boxHeight);
            out.textureLeft = rect.dx + out.left, out.textureTop = rect.dy + out.top;
            if (rect.dy + out.top < panelBand.top || rect.dy + out.top + out.boxHeight - 1 > panelBand.bottom) continue;
            // Every row within the even disc, and, but for a belt (cut to the disc's own round), the box.
            bool inside = true;
            for (int r = 0; r < rows; ++r) {
                const PanelRowPlace at = panelRowPlace(out, r);
                const Mask& m = out.rowMasks[r];
                const int u0 = out.textureLeft + at.x, v0 = out.textureTop + at.y;
                inside &= insideEvenDisc(u0, v0) && insideEvenDisc(u0 + m.width - 1, v0) && insideEvenDisc(u0, v0 + m.height - 1) &&
                          insideEvenDisc(u0 + m.width - 1, v0 + m.height - 1);
                // Within the box too: a belt's box ends where its room does, short of the disc.
                inside &= at.x >= 0 && at.x + m.width <= out.boxWidth;
            }
            if (out.style != PanelStyle::belt) {
                const int u1 = out.textureLeft + out.boxWidth - 1, v1 = out.textureTop + out.boxHeight - 1;
                inside &= insideEvenDisc(out.textureLeft, out.textureTop) && insideEvenDisc(u1, out.textureTop) &&
                          insideEvenDisc(out.textureLeft, v1) && insideEvenDisc(u1, v1);
            }
            if (!inside) continue;
            // Every row's capitals must read: measure them where they land on the lens.
            bool reads = true;
            int y = rect.dy + out.top + margin;
            for (int r = 0; r < rows; ++r) {
                reads &= lensScreenRows(y, y + cap) >= panelMinimumCapPixels;
                y += cap + out.gap;
            }
            if (reads) return out;
        }
    }
    throw std::runtime_error("line " + std::to_string(line) + " \"" + panelLines[line] + "\" does not fit " +
                             std::to_string(w) + " x " + std::to_string(h) + " with capitals that read on the lens");
}

PanelRowPlace panelRowPlace(const PanelLineLayout& layout, int row) {
    // Rows stand one under the other; round letters overshoot the capitals' height above and
    // below alike.
    const Mask& m = layout.rowMasks[row];
    const int top = ornamentRows(layout.style) + row * (layout.capHeight + layout.gap);
    return {layout.textCentre - m.width / 2, top + (layout.capHeight - m.height) / 2};
}

IndexedImage panelLineInk(const PanelLineLayout& layout) {
    // The ink of the box: lettering, and the ornament of its style; a plate is solid with the
    // lettering cut out of it.
    const int w = layout.boxWidth, h = layout.boxHeight;
    IndexedImage ink = makeImage(w, h);
    auto set = [&](int x, int y, std::uint8_t value) {
        if (x >= 0 && y >= 0 && x < w && y < h) ink.pixels[static_cast<std::size_t>(y) * w + x] = value;
    };
    const bool plate = layout.style == PanelStyle::plate || layout.style == PanelStyle::belt;
    if (layout.style == PanelStyle::plate) {
        // Corners rounded by three texels.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int cx = std::min(x, w - 1 - x), cy = std::min(y, h - 1 - y);
                if (cx + cy >= 2) set(x, y, 1);
            }
    } else if (layout.style == PanelStyle::belt) {
        // Across the lens, as far as its even disc reaches.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (insideEvenDisc(layout.textureLeft + x, layout.textureTop + y)) set(x, y, 1);
    } else if (layout.style == PanelStyle::ruled) {
        for (int x = 0; x < w; ++x)
            for (int t = 0; t < 2; ++t) set(x, t, 1), set(x, h - 1 - t, 1);
    } else if (layout.style == PanelStyle::framed) {
        for (int x = 0; x < w; ++x)
            for (int t = 0; t < 2; ++t) set(x, t, 1), set(x, h - 1 - t, 1);
        for (int y = 0; y < h; ++y)
            for (int t = 0; t < 2; ++t) set(t, y, 1), set(w - 1 - t, y, 1);
    }
    for (int r = 0; r < static_cast<int>(layout.rowMasks.size()); ++r) {
        const Mask& m = layout.rowMasks[r];
        const PanelRowPlace at = panelRowPlace(layout, r);
        for (int yy = 0; yy < m.height; ++yy)
            for (int xx = 0; xx < m.width; ++xx)
                if (m.at(xx, yy) > 0.5f) set(at.x + xx, at.y + yy, plate ? 0 : 1);
    }
    return ink;
}

IndexedImage fontSheet(const FontFiles&, int level) {
    IndexedImage sheet = makeImage(512, 512);
    for (int n = 0; n < textLineCount; ++n) {
        const TextLineRect& rect = textLineRects[n];
        const PanelLineLayout layout = layoutPanelLine(n, level);
        const IndexedImage ink = panelLineInk(layout);
        for (int y = 0; y < ink.height; ++y)
            for (int x = 0; x < ink.width; ++x)
                if (ink.pixels[static_cast<std::size_t>(y) * ink.width + x])
                    sheet.pixels[static_cast<std::size_t>(rect.y1 + layout.top + y) * 512 + rect.x1 + layout.left + x] = 1;
    }
    return sheet;
}

namespace {

bool insideEllipse(float x, float y, float cx, float cy, float rx, float ry, float turn = 0) {
    const float c = std::cos(turn), s = std::sin(turn);
    const float dx = x - cx, dy = y - cy;
    const float u = (dx * c + dy * s) / rx, v = (-dx * s + dy * c) / ry;
    return u * u + v * v < 1;
}

// The group: a mandrill's mask seen from the front. A broad brow with ears, slanted eyes, the
// long muzzle with its ridged cheeks either side of the nose, two nostrils. Each level has
// fewer ridges, for the budget.
bool mandrillAt(float x, float y, int level) {
    const float s = std::fabs(x - 63.5f);   // the mask is mirrored about its middle
    bool ink = insideEllipse(x, y, 63.5f, 42, 44, 34) || insideEllipse(s, y, 45, 30, 12, 12);
    // The muzzle narrows from the brow to a rounded chin.
    if (y >= 42 && y <= 112) {
        const float t = (y - 42) / 70;
        ink |= s < 34 - 14 * t;
    }
    ink |= insideEllipse(x, y, 63.5f, 110, 20, 12);
    if (!ink) return false;
    if (insideEllipse(s, y, 20, 44, 11, 4.5f, -0.35f)) return false;   // the eyes
    if (s < 2.5f && y > 26 && y < 58) return false;                     // the brow's parting
    // Ridges along the cheeks: grooves that run down beside the nose.
    const int ridges = 3 - level;
    for (int k = 0; k < ridges; ++k) {
        const float at = 13 + 6.5f * k + (y - 60) * 0.08f * k;
        if (y > 60 && y < 104 - 6 * k && std::fabs(s - at) < 1.6f) return false;
    }
    if (insideEllipse(s, y, 6, 112, 3.5f, 2.5f)) return false;          // the nostrils
    return true;
}

// The demo: a heavy T with a pair of wings of three feathers each, raised like a badge.
bool wingAt(float x, float y, int level) {
    const float s = std::fabs(x - 63.5f);
    const int feathers = level < 2 ? 3 : 2;
    for (int i = 0; i < feathers; ++i) {
        const float reach = 63 - 9.0f * i;   // the feather's tip, from the middle
        if (s < 8 || s > reach) continue;
        const float along = (s - 8) / (reach - 8);
        const float centre = 56 + 15.0f * i - 28 * along * along;   // sweeping up to the tip
        const float half = 5.0f * (1 - along * along * along) + 0.8f;
        if (std::fabs(y - centre) < half) return true;
    }
    return false;
}

// A flat logo as a slab seen from above and to the left, lit from there: the face stays
// solid, and the slab's sides, `depth` texels down and to the right, are hatched in rows one
// texel wide, one row in `hatch`, so they read as the face's shade against the water; a dark
// line one texel wide parts them from the face. Grooves narrower than seven texels stay dark,
// lest their hatching read as ladders. Rows of hatching cost no more runs than rows of solid
// ink, and the rows between them only the face's.
Mask slab(const Mask& face, int depth, int hatch) {
    const Mask grown = dilate(face, 3);
    const auto closed = [&](int x, int y) {   // the face with its narrow grooves filled
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                if (dx * dx + dy * dy <= 9 && grown.at(x + dx, y + dy) < 0.5f) return false;
        return true;
    };
    Mask out = face;
    for (int y = 0; y < face.height; ++y) {
        if (y % hatch != 0) continue;
        for (int x = 0; x < face.width; ++x) {
            bool side = false, nearFace = false;
            for (int k = 1; k <= depth && !side; ++k) side = face.at(x - k, y - k) > 0.5f;
            for (int dy = -1; dy <= 1 && !nearFace; ++dy)
                for (int dx = -1; dx <= 1 && !nearFace; ++dx) nearFace = face.at(x + dx, y + dy) > 0.5f;
            if (side && !nearFace && !closed(x, y)) out.value[static_cast<std::size_t>(y) * face.width + x] = 1.0f;
        }
    }
    return out;
}

}  // namespace

IndexedImage logoMask(const FontFiles& fonts, int which, int level) {
    // Bold, few edges a line: the masks have about 14 bytes of runs per line. Each face sits
    // three texels up and to the left of the middle, so that it and its sides are centred
    // on the water's stamp. Coarser levels have fewer ridges and feathers, then sparser
    // hatching.
    constexpr float lift = 3;
    const int detail = std::min(level, 2);
    const int hatch = level < 3 ? 2 : 3;
    Mask logo = makeMask(128, 128);
    if (which == 0) {
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                logo.value[static_cast<std::size_t>(y) * 128 + x] =
                    mandrillAt(x + lift + 0.5f, y + lift + 0.5f, detail) ? 1.0f : 0.0f;
    } else {
        // The wings a little narrower than the mask, so that their sides fit.
        constexpr float narrow = 1.08f;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                logo.value[static_cast<std::size_t>(y) * 128 + x] =
                    wingAt(63.5f + (x + lift + 0.5f - 63.5f) * narrow, y + lift + 0.5f, detail) ? 1.0f : 0.0f;
        // The T stands in front of the wings, parted from them by a dark line.
        const Mask t = renderText(fonts.heavy, 100 - detail * 4, "T");
        const int tx = (128 - t.width) / 2 - static_cast<int>(lift), ty = 36 - static_cast<int>(lift);
        Mask placed = makeMask(128, 128);
        stamp(&placed, t, tx, ty);
        const Mask gap = dilate(placed, 3);
        for (std::size_t i = 0; i < logo.value.size(); ++i)
            if (gap.value[i] > 0.5f) logo.value[i] = placed.value[i];
    }
    return fromMask(slab(logo, 6, hatch));
}

IndexedImage particlePlate(int level) {
    // The particles land with the picture's corner at (102, 150), one particle a pixel of the
    // whole picture, 4756 of them: a picture 116 wide is centred on the screen and may be 41
    // rows tall, every one of them below the knot, which keeps above row 105 as it turns. So
    // the picture is a plate that fills all 116 x 41 pixels but its rounded corners, nearly
    // every pixel a particle, with the demo's winged T cut out of it, the emblem the second
    // logo of the water shows. Few edges a line: the entry has 1251 bytes for its runs.
    constexpr int width = 116, height = 41;
    constexpr float middle = (width - 1) / 2.0f;
    Mask plate = makeMask(width, height);
    const auto roundedBox = [](float x, float y, float inset, float radius) {
        const float dx = std::max(0.0f, std::max(inset + radius - x, x - (width - 1 - inset - radius)));
        const float dy = std::max(0.0f, std::max(inset + radius - y, y - (height - 1 - inset - radius)));
        return x >= inset && x <= width - 1 - inset && y >= inset && y <= height - 1 - inset &&
               dx * dx + dy * dy <= radius * radius;
    };
    const int feathers = level < 2 ? 3 : 2;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            bool ink = roundedBox(fx, fy, 0, 6);
            // A groove one pixel wide three pixels in from the rim, so the plate reads as a badge.
            if (level < 1 && roundedBox(fx, fy, 3, 4) && !roundedBox(fx, fy, 4, 3)) ink = false;
            const float s = std::fabs(fx - middle);
            // The T: a bar across the top, a stem to the bottom.
            if ((s < 11 && fy >= 7 && fy <= 12) || (s < 4 && fy >= 7 && fy <= 33)) ink = false;
            // The wings: feathers sweeping up to their tips, parted from the T and from each
            // other by two pixels of the plate at least.
            for (int i = 0; i < feathers; ++i) {
                const float reach = 52 - 6.0f * i;
                if (s < 14 || s > reach) continue;
                const float along = (s - 14) / (reach - 14);
                const float centre = 16 + 7.0f * i - 9 * along * along;
                const float half = 2.0f * (1 - along * along * along) + 0.5f;
                if (std::fabs(fy - centre) < half) ink = false;
            }
            plate.value[static_cast<std::size_t>(y) * width + x] = ink ? 1.0f : 0.0f;
        }
    }
    return fromMask(plate);
}

// The largest size, from `largest` down, at which the text is at most `width` wide.
Mask textWithin(const std::string& font, const std::string& text, int width, int largest, int tracking) {
    for (int size = largest; size >= 6; --size) {
        Mask m = renderText(font, size, text, tracking);
        if (m.width <= width) return m;
    }
    throw std::runtime_error("\"" + text + "\" does not fit " + std::to_string(width) + " pixels");
}

namespace {

// The credits' heights. A flat pixel at p is lit as the light passes within its reach of p; a
// pixel whose neighbours differ by g (right minus left, below minus above) is lit as a flat one
// at p - g would be. So each letter's face slopes by its offset from one aim point, and every
// letter, wherever it stands, sees the light as if it stood there: all of a line lights at
// once. The aim lies below the middle of the light's orbit, where the light passes nearer at
// the bottom of each orbit (brighter) and the lower line's faces climb less. A slope that
// steep climbs out of the byte within a few pixels, so the face is folded in terraces of the
// same slope; the pixels beside a fold look elsewhere and stay dark, so each letter's folds
// are set where they cross the least ink (often its counters and the gaps between strokes).
// Round the edge a rounded bevel, steep at the edge and level a pixel in, down to the foot
// the margin keeps: the side facing the light catches it from well beyond its reach. 0
// outside the letters.
constexpr double creditFoot = 137.5, creditBevel = 1;
constexpr double aimX = 160, aimY = 120, terrace = 252, terraceFloor = 1;

Mask creditHeights(const FontFiles& fonts) {
    Mask heights = makeMask(320, 200);
    for (const FinaleCredit& line : finaleCredits(fonts)) {
        Mask plate = makeMask(320, 200);
        stamp(&plate, line.mask, line.left, line.top);
        auto inked = [&](int c) {
            for (int y = 0; y < 200; ++y)
                if (plate.at(c, y) >= 0.5f) return true;
            return false;
        };
        const double middleRow = line.top + line.mask.height / 2.0;
        // Letters are runs of inked columns.
        for (int x = 0; x < 320;) {
            if (!inked(x)) {
                ++x;
                continue;
            }
            int end = x;
            while (end + 1 < 320 && inked(end + 1)) ++end;
            const double centre = (x + end) / 2.0;
            // Half the offset a pixel: neighbours two pixels apart differ by all of it.
            const double slopeX = (centre - aimX) / 2, slopeY = (middleRow - aimY) / 2;
            auto riseAt = [&](int c, int y) { return slopeX * (c - centre) + slopeY * (y - middleRow); };
            // A fold wherever the climb, shifted by the phase, passes a multiple of the terrace.
            auto terraceOf = [&](int c, int y, double phase) { return std::floor((riseAt(c, y) + phase) / terrace); };
            auto inkBesideFolds = [&](double phase) {
                int ink = 0;
                for (int c = x; c <= end; ++c)
                    for (int y = line.top; y < line.top + line.mask.height; ++y) {
                        if (plate.at(c, y) < 0.5f) continue;
                        const double t = terraceOf(c, y, phase);
                        auto folded = [&](int nc, int ny) { return plate.at(nc, ny) >= 0.5f && terraceOf(nc, ny, phase) != t; };
                        ink += folded(c + 1, y) || folded(c - 1, y) || folded(c, y + 1) || folded(c, y - 1);
                    }
                return ink;
            };
            double phase = 0;
            for (double p = 2, least = inkBesideFolds(0); p < terrace; p += 2) {
                const int ink = inkBesideFolds(p);
                if (ink < least) least = ink, phase = p;
            }
            for (int c = x; c <= end; ++c)
                for (int y = 0; y < 200; ++y) {
                    if (plate.at(c, y) < 0.5f) continue;
                    double outside = 9;   // distance to the nearest pixel off the letter
                    for (int dy = -3; dy <= 3; ++dy)
                        for (int dx = -3; dx <= 3; ++dx)
                            if (plate.at(c + dx, y + dy) < 0.5f) outside = std::min(outside, std::hypot(dx, dy));
                    const double face = terraceFloor + riseAt(c, y) + phase - terrace * terraceOf(c, y, phase);
                    // A quarter circle: steep at the edge, level where the face begins.
                    const double t = std::clamp((outside - 0.5) / creditBevel, 0.0, 1.0);
                    const double h = creditFoot + (face - creditFoot) * std::sqrt(1 - (1 - t) * (1 - t));
                    heights.value[static_cast<std::size_t>(y) * 320 + c] = static_cast<float>(std::clamp(h, 1.0, 254.0));
                }
            x = end + 1;
        }
    }
    return heights;
}

}  // namespace

IndexedImage heightMap(const FontFiles& fonts, int level) {
    // Tall letters, rounded like cushions so that the light slides across their faces, on a
    // ribbed plate, and below them two lines of credits on a band of brushed dark steel, all
    // inside a low frame. The light sweeps x 32 to 288 and y 36 to 164 and reaches 128 pixels
    // around it; a slope of g height steps moves a pixel's lookup g pixels towards the light
    // or away from it. The ribs facing the light catch it from beyond its reach, so the upper
    // plate shows in stripes. The band is brushed in pairs of rows a full 255 steps apart, so
    // every pixel of it looks beyond the light's reach and it stays dark, but for a glint when
    // the light is farthest: the credits, lit face or lit rim, read on it wherever the light
    // is (see creditHeights). Around the name a smooth margin, so that its own edges are all
    // that catches the light there.
    Mask name = makeMask(320, 200);
    const Mask word = textWithin(fonts.heavy, "TOLVIN", 250, 92, 6);
    stamp(&name, word, (320 - word.width) / 2, 66 - word.height / 2);
    const Mask nameEdge = blur(name, 1), nameDome = blur(name, 3);
    const Mask calm = blur(dilate(name, 4), 2);
    const Mask credits = creditHeights(fonts);
    // A flat pixel round each credit at the height of its bevel's foot, so that no letter's
    // edge stands against the brushing's alternate rows and breaks into dots.
    Mask creditInk = makeMask(320, 200);
    for (const FinaleCredit& line : finaleCredits(fonts)) stamp(&creditInk, line.mask, line.left, line.top);
    const Mask margin = dilate(creditInk, 1);
    int creditsFrom = 200;   // the band's first row
    for (const FinaleCredit& line : finaleCredits(fonts)) creditsFrom = std::min(creditsFrom, line.top - 4);
    constexpr float marginHeight = static_cast<float>(creditFoot);
    const int step = level + 1;
    IndexedImage image = makeImage(320, 200);
    for (int y = 0; y < 200; ++y) {
        const float brushed = y % 4 < 2 ? 0.0f : 255.0f;
        // Ribs of 8 rows: four rising, four falling, a slope of 30 between neighbours.
        const int r = y % 8;
        const float rib = 40 + 60.0f * (r < 4 ? r / 4.0f : (8 - r) / 4.0f);
        const float plate = y >= creditsFrom ? brushed : rib;
        for (int x = 0; x < 320; ++x) {
            const float quiet = std::min(1.0f, calm.at(x, y) * 1.5f);
            float h = 40 + (plate - 40) * (1 - quiet);
            if (margin.at(x, y) >= 0.5f) h = marginHeight;
            const int edge = std::min(std::min(x, 319 - x), std::min(y, 199 - y));
            if (edge < 8) h = 40 + 50 * std::min(1.0f, edge / 3.0f) * std::min(1.0f, (8 - edge) / 3.0f);
            h = std::max(h, 40 + 70 * smoothstep(0.0f, 0.9f, nameEdge.at(x, y)) + 140 * nameDome.at(x, y));
            if (credits.at(x, y) > 0) h = credits.at(x, y);
            int v = static_cast<int>(std::lround(std::clamp(h, 0.0f, 255.0f)));
            v = v / step * step;
            image.pixels[static_cast<std::size_t>(y) * 320 + x] = static_cast<std::uint8_t>(v);
        }
    }
    return image;
}

// The credit lines sit low on the plate, where the light passes nearest them, and no wider
// than the light lights evenly. The group's name, the lower line, is set a little smaller:
// its faces climb the most towards the aim above them, and shorter letters cross fewer folds.
std::vector<FinaleCredit> finaleCredits(const FontFiles& fonts) {
    std::vector<FinaleCredit> lines;
    const Mask people = textWithin(fonts.heavy, "rUnDeL \xb7 DORNBEK", 230, 36, 3);
    lines.push_back({people, (320 - people.width) / 2, 116});
    const Mask group = textWithin(fonts.heavy, "mAnDRiL", 150, 36, 3);
    lines.push_back({group, (320 - group.width) / 2, 146});
    return lines;
}

}  // namespace databuild
