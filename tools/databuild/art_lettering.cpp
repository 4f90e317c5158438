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
#include "tools/databuild/scene_objects.h"

namespace databuild {

// Line n is cut from rectangle n of the sheet; "|" parts two rows. Four lines to each part of
// the music, six to the last: who made it, what it is made of, what it does, whom it greets,
// and goodbye.
const char* const panelLines[22] = {
    "mAnDRiL|presents", "TOLVIN",          "in real time",   "code|rUnDeL",
    "music DORNBEK",    "art by code",     "made of math",   "one clock|100 hz",
    "on the beat",      "no frame|left behind", "deep tunnels", "water|and light",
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

// The rows are set in the condensed face, whose capitals pack a dozen letters into the
// lens's evenly magnified middle; a row with the group's or the coder's name, whose mixed case
// that face lacks, in the heavy one.
const std::string& fontForRow(const FontFiles& fonts, const std::string& row) {
    bool upper = false, lower = false;
    for (char c : row) {
        if (c == ' ') {
            if (upper && lower) break;
            upper = lower = false;
        }
        upper |= c >= 'A' && c <= 'Z', lower |= c >= 'a' && c <= 'z';
    }
    return upper && lower ? fonts.heavy : fonts.condensed;
}

// The largest pixel size at which the font's hinted capitals are at most `cap` rows tall.
int sizeForCap(const std::string& font, int cap) {
    for (int size = cap * 2; size >= 4; --size)
        if (renderPixelText(font, size, "H").height <= cap) return size;
    throw std::runtime_error("no size of " + font + " has capitals " + std::to_string(cap) + " rows tall");
}

// Capitals the line is set at before the budget asks for less, where its room allows: the
// title and the farewell larger.
int wantedCap(int line) {
    if (line == 1) return 30;
    if (line == 0 || line == 20) return 22;
    return 20;
}

// Rows of the ornament above and below the lettering (and, but for bare lines, three more
// columns either side).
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

PanelLineLayout layoutPanelLine(const FontFiles& fonts, int line, int level) {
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
    for (int cap = wanted; cap >= 4; --cap) caps.push_back(cap);
    for (int cap = wanted + 1; cap <= 40; ++cap) caps.push_back(cap);
    for (int cap : caps) {
        out.capHeight = cap;
        out.gap = std::max(3, cap / 3);
        out.rowMasks.clear();
        out.sizes.clear();
        int textWidth = 0;
        for (const std::string& row : out.rows) {
            const std::string& font = fontForRow(fonts, row);
            out.sizes.push_back(sizeForCap(font, cap));
            out.rowMasks.push_back(renderPixelText(font, out.sizes.back(), row, panelTracking));
            textWidth = std::max(textWidth, out.rowMasks.back().width);
        }
        const int rows = static_cast<int>(out.rows.size());
        const int textHeight = cap * rows + out.gap * (rows - 1);
        out.boxWidth = textWidth + 2 * (margin + (out.style == PanelStyle::plain ? 0 : 3));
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

IndexedImage fontSheet(const FontFiles& fonts, int level) {
    IndexedImage sheet = makeImage(512, 512);
    for (int n = 0; n < textLineCount; ++n) {
        const TextLineRect& rect = textLineRects[n];
        const PanelLineLayout layout = layoutPanelLine(fonts, n, level);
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

}  // namespace

IndexedImage logoMask(const FontFiles& fonts, int which, int level) {
    // Bold, few edges a line: the masks have about 14 bytes of runs per line.
    Mask logo = makeMask(128, 128);
    if (which == 0) {
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                logo.value[static_cast<std::size_t>(y) * 128 + x] = mandrillAt(x + 0.5f, y + 0.5f, level) ? 1.0f : 0.0f;
    } else {
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                logo.value[static_cast<std::size_t>(y) * 128 + x] = wingAt(x + 0.5f, y + 0.5f, level) ? 1.0f : 0.0f;
        // The T stands in front of the wings, parted from them by a dark line.
        const Mask t = renderText(fonts.heavy, 100 - level * 4, "T");
        const int tx = (128 - t.width) / 2, ty = 36;
        Mask placed = makeMask(128, 128);
        stamp(&placed, t, tx, ty);
        const Mask gap = dilate(placed, 3);
        for (std::size_t i = 0; i < logo.value.size(); ++i)
            if (gap.value[i] > 0.5f) logo.value[i] = placed.value[i];
    }
    return fromMask(logo);
}

IndexedImage particleLettering(const FontFiles& fonts, int level) {
    // The particles land with the picture's corner at (102, 150), one particle a pixel of the
    // whole picture, 4756 of them: a picture 116 wide is centred on the screen and may be 41
    // rows tall. The knot above reaches down to row 169 as it tumbles, so the name takes the
    // picture's lowest 21 rows (screen rows 170 to 190), set as tall as they are and
    // condensed to the width.
    constexpr int width = 116, height = 41, clear = 20;
    const int rows = height - clear - level;
    Mask text;
    for (int size = 2 * rows; size > 6; --size) {
        text = renderText(fonts.heavy, size, "mAnDRiL", 1);
        if (text.height <= rows) break;
    }
    if (text.width > width) text = resizeWidth(text, width);
    Mask framed = makeMask(width, height);
    stamp(&framed, text, (width - text.width) / 2, height - text.height);
    return fromMask(framed);
}

// The largest size, from `largest` down, at which the text is at most `width` wide.
Mask textWithin(const std::string& font, const std::string& text, int width, int largest, int tracking) {
    for (int size = largest; size >= 6; --size) {
        Mask m = renderText(font, size, text, tracking);
        if (m.width <= width) return m;
    }
    throw std::runtime_error("\"" + text + "\" does not fit " + std::to_string(width) + " pixels");
}

IndexedImage heightMap(const FontFiles& fonts, int level) {
    // Tall letters, rounded like cushions so that the light slides across their faces, and
    // two lines of credits in bold type, on a ribbed plate inside a low frame. The light
    // sweeps x 32 to 288 and y 36 to 164 and reaches 128 pixels around it; a slope of g
    // height steps moves a pixel's lookup g pixels towards the light or away from it. Near
    // the light every slope looks away from it, so small letters raised as bumps read as
    // dark smudges there. The credits are flat-topped instead, each stroke standing on a
    // steep, narrow wall, and the plate around them is cut into steep ribs: near the light
    // the strokes keep its full brightness while the ribs and the walls fall dark, so the
    // credits read as bright letters outlined in black; farther out the ribs that face the
    // light catch it from beyond its reach, and the plate shows in stripes.
    Mask name = makeMask(320, 200), credits = makeMask(320, 200);
    const Mask word = textWithin(fonts.heavy, "TOLVIN", 250, 92, 6);
    stamp(&name, word, (320 - word.width) / 2, 66 - word.height / 2);
    const Mask people = textWithin(fonts.heavy, "rUnDeL \xb7 DORNBEK", 254, 36, 3);
    stamp(&credits, people, (320 - people.width) / 2, 112);
    const Mask group = textWithin(fonts.heavy, "mAnDRiL", 220, 36, 3);
    stamp(&credits, group, (320 - group.width) / 2, 145);
    const Mask nameEdge = blur(name, 1), nameDome = blur(name, 3), creditEdge = blur(credits, 1);
    // A smooth margin around the lettering, so that the letters' own edges are all that
    // catches the light there.
    const Mask calm = blur(dilate(name, 4), 2), creditCalm = blur(dilate(credits, 3), 1);
    const int step = level + 1;
    IndexedImage image = makeImage(320, 200);
    for (int y = 0; y < 200; ++y) {
        // Ribs of 8 rows: four rising, four falling, a slope of 30 between neighbours; they
        // stay lower than anything lettered.
        const int r = y % 8;
        const float rib = 60.0f * (r < 4 ? r / 4.0f : (8 - r) / 4.0f);
        for (int x = 0; x < 320; ++x) {
            const float quiet = std::min(1.0f, std::max(calm.at(x, y), creditCalm.at(x, y)) * 1.5f);
            float h = 40 + rib * (1 - quiet);
            const int edge = std::min(std::min(x, 319 - x), std::min(y, 199 - y));
            if (edge < 8) h = 40 + 50 * std::min(1.0f, edge / 3.0f) * std::min(1.0f, (8 - edge) / 3.0f);
            h = std::max(h, 40 + 70 * smoothstep(0.0f, 0.9f, nameEdge.at(x, y)) + 140 * nameDome.at(x, y));
            h = std::max(h, 40 + 110 * smoothstep(0.3f, 0.7f, creditEdge.at(x, y)));
            int v = static_cast<int>(std::lround(std::clamp(h, 0.0f, 255.0f)));
            v = v / step * step;
            image.pixels[static_cast<std::size_t>(y) * 320 + x] = static_cast<std::uint8_t>(v);
        }
    }
    return image;
}

}  // namespace databuild
