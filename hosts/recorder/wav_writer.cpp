// SPDX-License-Identifier: MIT
#include "hosts/recorder/wav_writer.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "gfxlib/byte_order.h"

namespace {

void buildHeader(std::uint8_t header[44], const audiohost::Format& format, std::uint32_t dataBytes) {
    const auto blockAlign = static_cast<std::uint16_t>(format.channels * format.bits / 8);
    std::memcpy(header, "RIFF", 4);
    putLittleEndian32(header + 4, 36 + dataBytes);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    putLittleEndian32(header + 16, 16);
    putLittleEndian16(header + 20, 1);   // PCM
    putLittleEndian16(header + 22, static_cast<std::uint16_t>(format.channels));
    putLittleEndian32(header + 24, static_cast<std::uint32_t>(format.rate));
    putLittleEndian32(header + 28, static_cast<std::uint32_t>(format.rate) * blockAlign);
    putLittleEndian16(header + 32, blockAlign);
    putLittleEndian16(header + 34, static_cast<std::uint16_t>(format.bits));
    std::memcpy(header + 36, "data", 4);
    putLittleEndian32(header + 40, dataBytes);
}

// A RIFF file cannot describe more than 4 GiB of samples.
constexpr std::uint64_t maxDataBytes = 0xFFFFFFFFull - 36;

// Keeps the first failure, which is the one that tells why.
void fail(WavWriter* wav, const std::string& why) {
    if (!wav->failed) wav->error = wav->path + ": " + why;
    wav->failed = true;
}

void failWrite(WavWriter* wav) {
    fail(wav, std::string("cannot write the WAV file: ") + std::strerror(errno));
}

// WAV keeps 16-bit samples little-endian; the mixer hands them over in the machine's order. True
// when every byte went out.
bool writeSamples(std::FILE* file, const audiohost::Format& format, const void* samples, std::size_t bytes) {
    if (std::endian::native == std::endian::little || format.bits != 16) {
        return std::fwrite(samples, 1, bytes, file) == bytes;
    }
    const auto* from = static_cast<const std::uint8_t*>(samples);
    std::uint8_t chunk[4096];
    while (bytes > 0) {
        const std::size_t count = std::min(bytes, sizeof chunk);   // even, but for a stray last byte
        for (std::size_t i = 0; i + 1 < count; i += 2) {
            chunk[i] = from[i + 1];
            chunk[i + 1] = from[i];
        }
        if (count % 2 != 0) chunk[count - 1] = from[count - 1];
        if (std::fwrite(chunk, 1, count, file) != count) return false;
        from += count;
        bytes -= count;
    }
    return true;
}

}  // namespace

bool wavOpen(WavWriter* wav, const char* path, const audiohost::Format& format, std::string* error) {
    wav->file = std::fopen(path, "wb");
    if (!wav->file) {
        *error = std::string(path) + ": " + std::strerror(errno);
        return false;
    }
    wav->format = format;
    wav->dataBytes = 0;
    wav->failed = false;
    wav->path = path;
    wav->error.clear();
    std::uint8_t header[44];
    buildHeader(header, format, 0);
    if (std::fwrite(header, 1, sizeof header, wav->file) != sizeof header) failWrite(wav);
    return true;
}

void wavWrite(WavWriter* wav, const void* samples, std::size_t bytes) {
    if (!wav->file || wav->failed) return;
    if (wav->dataBytes + bytes > maxDataBytes) {
        fail(wav, "more than 4 GiB of samples, which a WAV file cannot hold");
        return;
    }
    if (!writeSamples(wav->file, wav->format, samples, bytes)) failWrite(wav);
    wav->dataBytes += bytes;
}

bool wavFinish(WavWriter* wav) {
    if (!wav->file) return !wav->failed;
    std::uint8_t header[44];
    buildHeader(header, wav->format, static_cast<std::uint32_t>(wav->dataBytes));
    if (std::fseek(wav->file, 0, SEEK_SET) != 0 ||
        std::fwrite(header, 1, sizeof header, wav->file) != sizeof header) {
        failWrite(wav);
    }
    if (std::fclose(wav->file) != 0) failWrite(wav);
    wav->file = nullptr;
    return !wav->failed;
}
