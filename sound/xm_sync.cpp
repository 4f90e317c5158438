// SPDX-License-Identifier: MIT
// Finds effect W in an XM file's own pattern data. The player turns W into an arpeggio, so the
// marks have to come from the file. Every read is checked against the buffer's end.
#include "sound/xm_sync.h"

#include <cstring>

#include "gfxlib/byte_order.h"

namespace tolvin {

namespace {

constexpr std::uint8_t syncEffect = 32;   // 'W' in the tracker's effect column
constexpr std::size_t idLength = 17;       // "Extended Module: "
constexpr std::size_t headerSizeOffset = 60;
constexpr std::size_t minimumHeaderSize = 20;   // fields up to the BPM; the order table may be short
constexpr std::size_t patternHeaderMinimum = 9;

bool fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

// Walks one pattern's cells. A cell starts with a flag byte (bit 7 set: bits 0..4 say which of
// note, instrument, volume, effect and parameter follow) or is five plain bytes.
bool scanPattern(const std::uint8_t* data, std::size_t size, int pattern, int rows, int channels,
                 std::vector<SyncMark>* marks, std::string* error) {
    const auto cellOverrun = [&](int row) {
        return fail(error, "pattern " + std::to_string(pattern) + ", row " + std::to_string(row) +
                               ": a cell runs past the end of the pattern data");
    };
    std::size_t at = 0;
    for (int row = 0; row < rows; ++row) {
        for (int channel = 0; channel < channels; ++channel) {
            // Trackers may stop writing once the remaining cells are empty.
            if (at >= size) return true;
            std::uint8_t fields[5] = {0, 0, 0, 0, 0};
            const std::uint8_t first = data[at];
            if (first & 0x80) {
                ++at;
                for (int field = 0; field < 5; ++field) {
                    if (!(first & (1 << field))) continue;
                    if (at >= size) return cellOverrun(row);
                    fields[field] = data[at++];
                }
            } else {
                if (size - at < 5) return cellOverrun(row);
                std::memcpy(fields, data + at, 5);
                at += 5;
            }
            if (fields[3] == syncEffect) marks->push_back({pattern, row, channel, fields[4]});
        }
    }
    return true;
}

}  // namespace

bool scanXmSyncMarks(const std::uint8_t* data, std::size_t size, std::vector<SyncMark>* marks,
                     std::string* error) {
    marks->clear();
    if (!data || size < headerSizeOffset + 4 || std::memcmp(data, "Extended Module: ", idLength) != 0) {
        return fail(error, "not an XM module (no \"Extended Module: \" header)");
    }
    const std::uint16_t version = littleEndian16(data + 58);
    if (version != 0x0104) {
        return fail(error, "XM version " + std::to_string(version >> 8) + "." +
                               std::to_string(version & 0xFF) + " is not supported (1.4 is)");
    }
    const std::uint32_t headerSize = littleEndian32(data + headerSizeOffset);
    if (headerSize < minimumHeaderSize || headerSize > size - headerSizeOffset) {
        return fail(error, "the XM header size " + std::to_string(headerSize) +
                               " does not fit the file");
    }
    const std::uint8_t* header = data + headerSizeOffset + 4;
    const int channels = littleEndian16(header + 4);
    const int patterns = littleEndian16(header + 6);
    if (channels < 1 || channels > 256) {
        return fail(error, "the module declares " + std::to_string(channels) + " channels");
    }
    if (patterns > 256) {
        return fail(error, "the module declares " + std::to_string(patterns) + " patterns (256 at most)");
    }

    std::vector<SyncMark> found;
    std::size_t at = headerSizeOffset + headerSize;
    for (int pattern = 0; pattern < patterns; ++pattern) {
        const std::string where = "pattern " + std::to_string(pattern);
        if (size - at < patternHeaderMinimum) {
            return fail(error, where + ": the header runs past the end of the file");
        }
        const std::uint32_t patternHeaderSize = littleEndian32(data + at);
        if (patternHeaderSize < patternHeaderMinimum || patternHeaderSize > size - at) {
            return fail(error, where + ": the header size " + std::to_string(patternHeaderSize) +
                                   " does not fit the file");
        }
        if (data[at + 4] != 0) return fail(error, where + ": unknown packing type");
        const int rows = littleEndian16(data + at + 5);
        const std::size_t packedSize = littleEndian16(data + at + 7);
        at += patternHeaderSize;
        if (rows > 256) {
            return fail(error, where + ": " + std::to_string(rows) + " rows (256 at most)");
        }
        if (packedSize > size - at) {
            return fail(error, where + ": the pattern data runs past the end of the file");
        }
        if (!scanPattern(data + at, packedSize, pattern, rows, channels, &found, error)) return false;
        at += packedSize;
    }
    *marks = std::move(found);
    return true;
}

}  // namespace tolvin
