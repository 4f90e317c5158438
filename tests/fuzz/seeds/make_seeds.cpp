// SPDX-License-Identifier: MIT
// tolvin-fuzz-seeds DATA XM FOLDER: the first inputs of every fuzz target, cut from the built
// data.dat by the catalogue's offsets and lengths, and the built song; the LBM and KFT seeds
// are made from pictures of data.dat, since the demo keeps none of those formats.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "driver/catalogue.h"
#include "gfxlib/readers.h"

using namespace tolvin;

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Set by main before the first write, which puts every seed below it.
fs::path outFolder;
// Set when a seed cannot be written. The run goes on to the remaining seeds, and main turns the
// flag into the exit code.
bool failed = false;

// Ends the program when the file cannot be opened, so callers need not test the result.
Bytes readAll(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "tolvin-fuzz-seeds: cannot read %s\n", path);
        std::exit(1);
    }
    return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write(const char* target, const std::string& name, const Bytes& bytes) {
    const fs::path folder = outFolder / target;
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing pushes out what is still buffered, so a failed open, write or flush all show in the
    // stream's state here.
    if (!out.flush()) {
        std::fprintf(stderr, "tolvin-fuzz-seeds: cannot write %s/%s\n", target, name.c_str());
        failed = true;
    }
}

// Keeps the range inside the data: offset 90 with length 20 in 100 bytes gives the last 10. An
// offset at or past the end gives no bytes.
Bytes cut(const Bytes& data, std::size_t offset, std::size_t length) {
    if (offset >= data.size()) return {};
    const std::size_t end = std::min(data.size(), offset + length);
    return Bytes(data.begin() + static_cast<std::ptrdiff_t>(offset), data.begin() + static_cast<std::ptrdiff_t>(end));
}

void put32BE(Bytes* out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<std::uint8_t>(value >> shift));
}

void put16BE(Bytes* out, std::uint32_t value) {
    out->push_back(static_cast<std::uint8_t>(value >> 8));
    out->push_back(static_cast<std::uint8_t>(value));
}

// The length leaves out the padding byte: a body of 5 is written as length 5, the five bytes and a
// 0. Since lbmFile nests its chunks, the padding of an inner one does count in the length of the
// FORM around it.
void chunk(Bytes* out, const char* id, const Bytes& body) {
    out->insert(out->end(), id, id + 4);
    put32BE(out, static_cast<std::uint32_t>(body.size()));
    out->insert(out->end(), body.begin(), body.end());
    if (body.size() & 1) out->push_back(0);
}

// ByteRun1: repeats of 3 or more as one run, everything else as literal groups of up to 128.
Bytes byteRun(const std::uint8_t* pixels, std::size_t count) {
    Bytes out;
    std::size_t at = 0;
    while (at < count) {
        std::size_t run = 1;
        while (at + run < count && run < 128 && pixels[at + run] == pixels[at]) ++run;
        // A pair is left to the literal groups. The length byte is 257 less the run, so 3 repeats
        // give 254 and 128 give 129; it never becomes 128, which ByteRun1 keeps as a no-op.
        if (run >= 3) {
            out.push_back(static_cast<std::uint8_t>(257 - run));
            out.push_back(pixels[at]);
            at += run;
            continue;
        }
        std::size_t literal = 0;
        // Stops where three equal pixels begin, so the outer loop takes them as a run. The pixels
        // 1 2 5 5 5 become 1, 1, 2 for the two literals and then 254, 5.
        while (at + literal < count && literal < 128 &&
               !(at + literal + 2 < count && pixels[at + literal] == pixels[at + literal + 1] &&
                 pixels[at + literal] == pixels[at + literal + 2])) {
            ++literal;
        }
        // A group holds at least one pixel, so the length byte below cannot wrap and the position
        // moves on.
        literal = std::max<std::size_t>(literal, 1);
        out.push_back(static_cast<std::uint8_t>(literal - 1));
        out.insert(out.end(), pixels + at, pixels + at + literal);
        at += literal;
    }
    return out;
}

// Writes the fields in the order in which checkLbm looks for them: with 20 bytes of tags and
// lengths in front, the width lands at byte 20 and the planes at byte 28. Only reads the picture,
// whose pixels stay the caller's.
Bytes lbmFile(const Picture& picture, const Palette& palette, bool bodyFirst) {
    Bytes header;
    put16BE(&header, static_cast<std::uint32_t>(picture.width));
    put16BE(&header, static_cast<std::uint32_t>(picture.height));
    put32BE(&header, 0);                                   // x, y
    header.insert(header.end(), {8, 0, 1, 0});             // planes, masking, compression, pad
    put16BE(&header, 0);                                   // transparent colour
    header.insert(header.end(), {1, 1});                   // aspect
    put16BE(&header, static_cast<std::uint32_t>(picture.width));
    put16BE(&header, static_cast<std::uint32_t>(picture.height));
    Bytes colours;
    // Undoes the shift by 2 of the picture readers: 63 is stored as 252.
    for (std::uint8_t c : palette.rgb) colours.push_back(static_cast<std::uint8_t>(c << 2));
    const std::size_t count = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
    const Bytes body = byteRun(picture.pixels, count);
    Bytes form{'P', 'B', 'M', ' '};
    chunk(&form, "BMHD", header);
    if (bodyFirst) chunk(&form, "BODY", body);
    chunk(&form, "CMAP", colours);
    if (!bodyFirst) chunk(&form, "BODY", body);
    Bytes file;
    // Wrapped last, because the length of the FORM covers all the chunks inside it.
    chunk(&file, "FORM", form);
    return file;
}

// Glyphs cut from the font sheet in rows of cells, every character present unless skipped.
Bytes fontFile(const Picture& sheet, int width, int height, int storage, bool withPalette, int skipEvery) {
    Bytes file{'K', 'F', 'T', 'T', static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(height),
               static_cast<std::uint8_t>(storage), static_cast<std::uint8_t>(withPalette ? 1 : 0)};
    // These 32 bytes follow the 8 of the header, which puts the first glyph at byte 40.
    Bytes presence(32, 0);
    for (int c = 0; c < 256; ++c) {
        // A step of 3 leaves out characters 0, 3, 6 and so on. A step of 0 keeps all of them and
        // must be tested first, since it cannot divide.
        if (skipEvery == 0 || c % skipEvery != 0) presence[c / 8] |= static_cast<std::uint8_t>(128 >> (c % 8));
    }
    file.insert(file.end(), presence.begin(), presence.end());
    // The sheet has to be at least one cell wide, or the divisions by this number fail. The 64
    // pixels main asks for cover its widest cell of 16.
    const int perRow = sheet.width / width;
    for (int c = 0; c < 256; ++c) {
        if (!(presence[c / 8] & (128 >> (c % 8)))) continue;
        // Rows of cells beyond the sheet wrap round to stay inside it. On a 64 x 64 sheet with 16
        // x 16 cells, character 21 is in column 1 and row 5, so it starts at 16 across and at 80 %
        // 48 = 32 down.
        const int left = (c % perRow) * width, top = (c / perRow) * height % std::max(1, sheet.height - height);
        std::uint8_t bits = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::uint8_t p = sheet.pixels[(top + y) * sheet.width + left + x];
                if (storage == 1) {
                    file.push_back(p != 0);
                    continue;
                }
                // Each pixel enters from the right and pushes the oldest bit out, so the byte
                // needs no reset. It is written after every eighth pixel, which loses none only if
                // the width is a multiple of 8.
                bits = static_cast<std::uint8_t>(bits << 1 | (p != 0));
                if (x % 8 == 7) file.push_back(bits);
            }
        }
    }
    for (int i = 0; withPalette && i < 768; ++i) file.push_back(static_cast<std::uint8_t>(i % 64));
    return file;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: tolvin-fuzz-seeds DATA.DAT TOLVIN.XM FOLDER\n");
        return 2;
    }
    const Bytes data = readAll(argv[1]);
    outFolder = argv[3];

    for (int e = 0; e < pictureEntryCount; ++e) {
        const PictureEntry& entry = pictureCatalogue[e];
        // Names count entries from 1, while the catalogue is indexed from 0.
        const std::string name = "entry" + std::to_string(e + 1);
        const Bytes bytes = cut(data, static_cast<std::size_t>(entry.offset), static_cast<std::size_t>(entry.length));
        if (entry.format == PictureFormat::pcx) {
            write("pcx", name + ".pcx", bytes);
        } else {
            write("bmp", name + ".bmp", bytes);
        }
    }
    // Objects run from their offset to the next object's, the last one to the end of the file.
    std::vector<std::int32_t> starts;
    for (const ObjectEntry& entry : objectCatalogue) starts.push_back(entry.offset);
    // Each object's end is the next one's start, so the offsets must ascend whatever order the
    // catalogue has. Starts of 100 and 400 in a file of 900 bytes give lengths of 300 and 500.
    std::sort(starts.begin(), starts.end());
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::size_t end = i + 1 < starts.size() ? static_cast<std::size_t>(starts[i + 1]) : data.size();
        write("kob", "object" + std::to_string(i + 1) + ".kob",
              cut(data, static_cast<std::size_t>(starts[i]), end - static_cast<std::size_t>(starts[i])));
    }
    write("catalogue", "data.dat", data);
    write("xm_sync", "tolvin.xm", readAll(argv[2]));

    // Small pictures of data.dat as LBM files, both orders of the colour map and the body.
    for (int e : {4, 7, 10, 11}) {
        // The numbers in this list count from 1, like the seed names, hence the subtraction.
        const PictureEntry& entry = pictureCatalogue[e - 1];
        Picture picture;
        Palette palette;
        if (readPcx(argv[1], &picture, &palette, entry.offset, entry.length) != 0) {
            std::fprintf(stderr, "tolvin-fuzz-seeds: entry %d of %s does not read\n", e, argv[1]);
            return 1;
        }
        write("lbm", "entry" + std::to_string(e) + ".lbm", lbmFile(picture, palette, false));
        write("lbm", "entry" + std::to_string(e) + "-body-first.lbm", lbmFile(picture, palette, true));
        delete[] picture.pixels;
    }
    // The font sheet's letters as KFT fonts of both storages.
    const PictureEntry& sheetEntry = pictureCatalogue[5];
    Picture sheet;
    Palette sheetPalette;
    // The minimum of 64 each way gives fontFile at least four cells to a row and room for its
    // tallest cell of 20.
    if (readPcx(argv[1], &sheet, &sheetPalette, sheetEntry.offset, sheetEntry.length) != 0 || sheet.width < 64 ||
        sheet.height < 64) {
        std::fprintf(stderr, "tolvin-fuzz-seeds: the font sheet of %s does not read\n", argv[1]);
        return 1;
    }
    // Storage 0 gets only widths of 8 and 16, as it needs a multiple of 8, and 12 goes with
    // storage 1. This first file is 40 + 256 * 16 = 4136 bytes long.
    write("font", "bits-8x16.kft", fontFile(sheet, 8, 16, 0, false, 0));
    write("font", "bits-16x16-palette.kft", fontFile(sheet, 16, 16, 0, true, 3));
    write("font", "bytes-16x16.kft", fontFile(sheet, 16, 16, 1, false, 2));
    write("font", "bytes-12x20-palette.kft", fontFile(sheet, 12, 20, 1, true, 0));
    delete[] sheet.pixels;

    // Answer lines behind the device count byte, and recorder command lines cut at 0 bytes.
    const std::pair<const char*, std::string> answers[] = {
        {"empty", std::string("\x01", 1)},
        {"defaults", std::string("\x01\n", 2)},
        {"nosound", std::string("\x00nosound\n", 9)},
        {"device-rate-mode", std::string("\x02" "0 22050 8m\n")},
        {"rate-mode", std::string("\x01" "44100 16s")},
        {"all-words", std::string("\x04" "3 48000 8s\r\n")},
        {"refused", std::string("\x01" "loud please\n")},
        {"long-line", std::string("\x01") + std::string(4100, ' ') + "nosound\n"},
    };
    // Copies by length, so a 0 byte in front survives. For the same reason the answer starting
    // with 0 is built with its length of 9. The count byte is a literal of its own where a digit
    // follows, since a hex escape would swallow the digit.
    for (const auto& [name, text] : answers) write("setup_answer", name, Bytes(text.begin(), text.end()));
    const std::pair<const char*, std::vector<std::string>> commandLines[] = {
        {"setup-esc", {"--setup", "accept", "--esc-at", "500"}},
        {"frames-wav", {"--frames", "frames", "--every", "2", "--wav", "song.wav"}},
        {"video-trace", {"--video", "demo.mp4", "--trace", "trace.txt", "--max-ticks", "9000", "--data", "/usr/share/tolvin"}},
        {"cancel-timings", {"--setup", "cancel", "--timings", "--mix-inline"}},
        {"help", {"--help"}},
    };
    for (const auto& [name, words] : commandLines) {
        Bytes bytes;
        for (const std::string& word : words) {
            // Zeros go between words only. checkRecorderOptions adds the last word by itself, so a
            // 0 at the end would give it an extra empty word.
            if (!bytes.empty()) bytes.push_back(0);
            bytes.insert(bytes.end(), word.begin(), word.end());
        }
        write("recorder_options", name, bytes);
    }
    // Only failed writes are left to report here, as an input that could not be read has already
    // ended the run.
    return failed ? 1 : 0;
}
