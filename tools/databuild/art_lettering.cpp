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

IndexedImage logoMask(const FontFiles& fonts, int which, int level) {
    // Bold, few edges a line: the masks have about 14 bytes of runs per line.
    Mask logo = makeMask(128, 128);
    const float cx = 63.5f, cy = 63.5f;
    if (which == 0 && level == 0) {
        // The group: a heavy M cut out of a diamond.
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                logo.value[static_cast<std::size_t>(y) * 128 + x] = std::fabs(x - cx) + std::fabs(y - cy) < 63 ? 1.0f : 0.0f;
        const Mask m = renderText(fonts.heavy, 84, "M");
        const int mx = (128 - m.width) / 2, my = (128 - m.height) / 2 + 3;
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x)
                if (m.at(x, y) > 0.5f) logo.value[static_cast<std::size_t>(my + y) * 128 + mx + x] = 0;
    } else if (which == 0) {
        // Simpler: a heavy M over a bar.
        const Mask m = renderText(fonts.heavy, 118 - level * 6, "M");
        stamp(&logo, m, (128 - m.width) / 2, 8);
        for (int y = 112; y < 122; ++y)
            for (int x = 10; x < 118; ++x) logo.value[static_cast<std::size_t>(y) * 128 + x] = 1;
    } else {
        // The demo: a T cut out of a disc inside a ring.
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                const float d = std::hypot(x - cx, y - cy);
                const bool ring = level < 2 && d > 56 && d < 63;
                logo.value[static_cast<std::size_t>(y) * 128 + x] = d < 49 || ring ? 1.0f : 0.0f;
            }
        const Mask t = renderText(fonts.heavy, 86 - level * 4, "T");
        const int tx = (128 - t.width) / 2, ty = (128 - t.height) / 2 + 2;
        for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x)
                if (t.at(x, y) > 0.5f) logo.value[static_cast<std::size_t>(ty + y) * 128 + tx + x] = 0;
    }
    return fromMask(logo);
}

IndexedImage particleLettering(const FontFiles& fonts, int level) {
    // The particles land with the picture's corner at (102, 150): a picture 116 wide is
    // centred on the screen, and 116 x 41 stays within the 4756 particles.
    const Mask text = fitRows(fonts.heavy, {"mAnDRiL"}, 116, 41 - level * 3, 40 - level * 3);
    Mask framed = makeMask(116, text.height);
    stamp(&framed, text, (116 - text.width) / 2, 0);
    return fromMask(framed);
}

IndexedImage heightMap(const FontFiles& fonts, int level) {
    // Raised letters with bevelled shoulders on a plate with shallow grooves, inside a raised
    // frame; the moving light catches every slope.
    Mask letters = makeMask(320, 200);
    const Mask word = renderText(fonts.heavy, 78, "TOLVIN", 4);
    stamp(&letters, word, (320 - word.width) / 2, (200 - word.height) / 2 - 10);
    const Mask byline = renderText(fonts.sans, 19, "rUnDeL  \xb7  DORNBEK  \xb7  mAnDRiL", 2);
    stamp(&letters, byline, (320 - byline.width) / 2, 150);
    const Mask shoulders = blur(letters, 1);
    const int step = level + 1;
    IndexedImage image = makeImage(320, 200);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            float h = 70;
            const int edge = std::min(std::min(x, 319 - x), std::min(y, 199 - y));
            if (edge < 12) h = 70 + 60 * std::min(1.0f, edge / 4.0f) * std::min(1.0f, (12 - edge) / 4.0f);
            else if ((x + y) % 24 < 2) h = 64;
            else {
                // Low round studs on a staggered grid, for the light to glint on.
                const int row = y / 14, sx = x + (row & 1) * 7;
                const float dx = static_cast<float>(sx % 14) - 7, dy = static_cast<float>(y % 14) - 7;
                const float r2 = dx * dx + dy * dy;
                if (r2 < 16) h = 70 + 14 * std::sqrt(1 - r2 / 16);
            }
            h += 110 * smoothstep(0.05f, 0.75f, shoulders.at(x, y));
            int v = static_cast<int>(std::lround(std::clamp(h, 0.0f, 255.0f)));
            v = v / step * step;
            image.pixels[static_cast<std::size_t>(y) * 320 + x] = static_cast<std::uint8_t>(v);
        }
    }
    return image;
}

}  // namespace databuild
