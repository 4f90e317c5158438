// Pictures whose pixels are read as values, not colours: the water logos, the particle
// lettering, the text panel's letter sheet and the height map of the last scene.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "driver/finale_tables.h"
#include "tools/databuild/art.h"
#include "tools/databuild/noise.h"

namespace databuild {

// Line n is cut from rectangle n of the sheet; the tall rectangles hold two rows.
const char* const panelLines[22] = {
    "mAnDRiL|presents", "TOLVIN",        "an opening",        "code",
    "rUnDeL",           "music",         "DORNBEK",           "graphics|by numbers",
    "plexo library",    "3D",            "100 Hz clock",      "chrome, water|and tunnels",
    "all in sync|with the beat", "no frame|left behind", "greetings", "to everyone",
    "who codes",        "after midnight", "and",              "shares",
    "keep it|real-time", "see you next time",
};

namespace {

// The panel shows columns 50 to 233 best; a line is centred there when its rectangle allows.
constexpr int panelCentre = 141;

IndexedImage fromMask(const Mask& mask, float threshold = 0.5f) {
    IndexedImage image = makeImage(mask.width, mask.height);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = mask.value[i] > threshold ? 1 : 0;
    return image;
}

std::vector<std::string> splitRows(const std::string& line) {
    std::vector<std::string> rows;
    std::size_t start = 0;
    for (std::size_t bar; (bar = line.find('|', start)) != std::string::npos; start = bar + 1)
        rows.push_back(line.substr(start, bar - start));
    rows.push_back(line.substr(start));
    return rows;
}

// The largest lettering of the rows that fits width x height, rows centred on each other.
Mask fitRows(const std::string& font, const std::vector<std::string>& rows, int width, int height, int largest) {
    for (int size = largest; size >= 6; --size) {
        std::vector<Mask> masks;
        int w = 0, h = 0;
        const int gap = size / 5;
        for (const std::string& row : rows) {
            masks.push_back(renderText(font, size, row, 1));
            w = std::max(w, masks.back().width);
            h += masks.back().height;
        }
        h += gap * static_cast<int>(rows.size() - 1);
        if (w > width || h > height) continue;
        Mask out = makeMask(w, h);
        int y = 0;
        for (const Mask& m : masks) {
            stamp(&out, m, (w - m.width) / 2, y);
            y += m.height + gap;
        }
        return out;
    }
    throw std::runtime_error("lettering does not fit " + std::to_string(width) + " x " + std::to_string(height));
}

// The group's and the coder's names keep their mixed case, which the condensed face lacks.
const std::string& fontFor(const FontFiles& fonts, const std::vector<std::string>& rows) {
    for (const std::string& row : rows) {
        bool upper = false, lower = false;
        for (char c : row) upper |= c >= 'A' && c <= 'Z', lower |= c >= 'a' && c <= 'z';
        if (upper && lower) return fonts.heavy;
    }
    return fonts.condensed;
}

}  // namespace

IndexedImage fontSheet(const FontFiles& fonts, int level) {
    IndexedImage sheet = makeImage(512, 512);
    for (int n = 0; n < textLineCount; ++n) {
        const TextLineRect& rect = textLineRects[n];
        const int x1 = rect.x1, y1 = rect.y1, x2 = rect.x2, y2 = rect.y2, dx = rect.dx;
        const int w = x2 - x1 + 1, h = y2 - y1 + 1;
        const std::vector<std::string> rows = splitRows(panelLines[n]);
        // Capitals fill about 0.7 of the em; each level makes every line 1% smaller,
        // so the sheet shrinks no more than its entry needs.
        // A line is set no larger than the panel shows comfortably.
        // The tall rectangles hold the headline lines, set larger.
        const bool two = rows.size() > 1;
        const int cap = two ? (h >= 70 ? 42 : 30) : (h >= 45 ? 54 : 38);
        const int full = std::min(cap, (two ? h / 2 : h) * 10 / 7);
        const int largest = full * (100 - level) / 100;
        const IndexedImage text = fromMask(fitRows(fontFor(fonts, rows), rows, w - 2, h - 2, largest));
        // Centre the line on the panel's visible middle, inside its rectangle.
        const int wanted = panelCentre - dx - text.width / 2;
        const int ox = std::clamp(wanted, 1, w - 1 - text.width);
        const int oy = (h - text.height) / 2;
        for (int y = 0; y < text.height; ++y)
            for (int x = 0; x < text.width; ++x)
                if (text.pixels[static_cast<std::size_t>(y) * text.width + x])
                    sheet.pixels[static_cast<std::size_t>(y1 + oy + y) * 512 + x1 + ox + x] = 1;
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
