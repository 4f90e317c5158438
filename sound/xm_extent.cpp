// SPDX-License-Identifier: MIT
#include "sound/xm_extent.h"

#include <cstring>

#include "gfxlib/byte_order.h"

namespace tolvin {

namespace {

constexpr std::size_t headerSizeOffset = 60;     // the module header's size is counted from here
constexpr std::size_t instrumentsOffset = 72;    // number of instruments
constexpr std::size_t patternsOffset = 70;       // number of patterns
constexpr std::size_t patternHeaderFields = 9;   // size, packing, rows, packed size
constexpr std::size_t instrumentFields = 29;     // size, name, type, number of samples
constexpr std::size_t sampleHeaderField = 33;    // ... and the size of each sample header
constexpr std::size_t sampleFields = 18;         // length ... up to the byte that marks ADPCM
constexpr std::uint8_t adpcmMark = 0xAD;         // 4-bit ADPCM: half the bytes and a 16-byte table

bool fail(std::string* why, const std::string& what) {
    *why = what;
    return false;
}

// The bytes of one sample's data as its header describes them.
std::uint64_t sampleDataBytes(const std::uint8_t* header) {
    const std::uint64_t length = littleEndian32(header);
    return header[17] == adpcmMark ? (length + 1) / 2 + 16 : length;
}

}  // namespace

bool xmIsWhole(const std::uint8_t* data, std::size_t size, std::string* why) {
    if (size < headerSizeOffset + 4) return fail(why, "the module header runs past the end of the file");
    const std::uint64_t headerSize = littleEndian32(data + headerSizeOffset);
    if (size < instrumentsOffset + 2 || headerSize > size - headerSizeOffset) {
        return fail(why, "the module header runs past the end of the file");
    }
    const int patterns = littleEndian16(data + patternsOffset);
    const int instruments = littleEndian16(data + instrumentsOffset);
    std::size_t at = headerSizeOffset + static_cast<std::size_t>(headerSize);
    // Every length below is checked against what is left, so none can run past the end.
    const auto left = [&] { return size - at; };
    for (int pattern = 0; pattern < patterns; ++pattern) {
        const std::string where = "pattern " + std::to_string(pattern);
        if (left() < patternHeaderFields) return fail(why, where + ": the header runs past the end of the file");
        const std::uint64_t patternHeaderSize = littleEndian32(data + at);
        const std::uint64_t packedSize = littleEndian16(data + at + 7);
        if (patternHeaderSize < patternHeaderFields || patternHeaderSize > left()) {
            return fail(why, where + ": the header runs past the end of the file");
        }
        at += static_cast<std::size_t>(patternHeaderSize);
        if (packedSize > left()) return fail(why, where + ": the pattern data runs past the end of the file");
        at += static_cast<std::size_t>(packedSize);
    }
    for (int instrument = 1; instrument <= instruments; ++instrument) {
        const std::string where = "instrument " + std::to_string(instrument);
        if (left() < instrumentFields) return fail(why, where + ": the header runs past the end of the file");
        const std::uint64_t instrumentSize = littleEndian32(data + at);
        const int samples = littleEndian16(data + at + 27);
        const std::size_t fields = samples > 0 ? sampleHeaderField : instrumentFields;
        if (instrumentSize < fields || instrumentSize > left()) {
            return fail(why, where + ": the header runs past the end of the file");
        }
        const std::uint64_t sampleHeaderSize = samples > 0 ? littleEndian32(data + at + 29) : 0;
        at += static_cast<std::size_t>(instrumentSize);
        if (samples == 0) continue;
        if (sampleHeaderSize < sampleFields) {
            return fail(why, where + ": its sample headers are " + std::to_string(sampleHeaderSize) + " bytes long");
        }
        if (static_cast<std::uint64_t>(samples) * sampleHeaderSize > left()) {
            return fail(why, where + ": the sample headers run past the end of the file");
        }
        std::uint64_t dataBytes = 0;
        for (int sample = 0; sample < samples; ++sample) {
            dataBytes += sampleDataBytes(data + at + static_cast<std::size_t>(sample * sampleHeaderSize));
        }
        at += static_cast<std::size_t>(samples * sampleHeaderSize);
        if (dataBytes > left()) return fail(why, where + ": the sample data runs past the end of the file");
        at += static_cast<std::size_t>(dataBytes);
    }
    return true;
}

}  // namespace tolvin
