// SPDX-License-Identifier: MIT
#include "hosts/recorder/wav_writer.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

#include "gfxlib/byte_order.h"
#include "hosts/recorder/guarded_writes.h"
#include "hosts/recorder/output_files.h"

namespace tolvin {

namespace {

constexpr std::size_t headerBytes = 44;
// Samples go to the system in blocks this large.
constexpr std::size_t blockBytes = 64 * 1024;

void buildHeader(std::uint8_t header[headerBytes], const audiohost::Format& format, std::uint32_t dataBytes) {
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

void failWrite(WavWriter* wav, int number) {
    fail(wav, std::string("cannot write the WAV file: ") + std::strerror(number));
}

// Writes bytes at the file's end and counts what the system took; a full disk takes a part.
bool writeAll(WavWriter* wav, const std::uint8_t* bytes, std::size_t count) {
    while (count > 0) {
        // A second signal is sealing the file: nothing more goes into it.
        if (!beginGuardedWrite()) return false;
        const ssize_t written = write(wav->fd, bytes, count);
        endGuardedWrite();
        if (written > 0) {
            bytes += written;
            count -= static_cast<std::size_t>(written);
            wav->bytesInFile += static_cast<std::uint64_t>(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else {
            failWrite(wav, written < 0 ? errno : ENOSPC);
            return false;
        }
    }
    return true;
}

void writePending(WavWriter* wav) {
    if (!wav->failed && !wav->pending.empty()) writeAll(wav, wav->pending.data(), wav->pending.size());
    wav->pending.clear();
}

// After a failure, the regular file is cut to the whole sample frames that reached it and its
// header tells their length; false if even that cannot be done.
bool keepWhatReachedTheFile(WavWriter* wav, std::uint32_t* dataBytes) {
    const std::uint64_t frameBytes = static_cast<std::uint64_t>(audiohost::frameBytes(wav->format));
    if (wav->bytesInFile < headerBytes || frameBytes == 0) return false;
    const std::uint64_t kept = (wav->bytesInFile - headerBytes) / frameBytes * frameBytes;
    if (ftruncate(wav->fd, static_cast<off_t>(headerBytes + kept)) != 0) return false;
    *dataBytes = static_cast<std::uint32_t>(kept);
    return true;
}

std::string secondsOf(std::uint32_t dataBytes, const audiohost::Format& format) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f seconds",
                  static_cast<double>(dataBytes) / audiohost::frameBytes(format) / format.rate);
    return text;
}

// The file being written, for a signal that ends the recorder at once: its header can still be
// made to tell what reached the file. Lock-free, for the signal handler.
std::atomic<int> sealFd{-1};
std::atomic<int> sealRate{0}, sealChannels{0}, sealBits{0};

}  // namespace

void wavSealNow() {
    const int fd = sealFd.exchange(-1);
    if (fd < 0) return;
    audiohost::Format format;
    format.rate = sealRate.load();
    format.channels = sealChannels.load();
    format.bits = sealBits.load();
    const auto frameBytes = static_cast<off_t>(audiohost::frameBytes(format));
    struct stat info {};
    if (frameBytes <= 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size < static_cast<off_t>(headerBytes)) {
        return;
    }
    const auto samples = static_cast<std::uint64_t>(info.st_size) - headerBytes;
    const std::uint64_t kept = std::min(samples, maxDataBytes) / static_cast<std::uint64_t>(frameBytes) *
                               static_cast<std::uint64_t>(frameBytes);
    std::uint8_t header[headerBytes];
    buildHeader(header, format, static_cast<std::uint32_t>(kept));
    if (ftruncate(fd, static_cast<off_t>(headerBytes + kept)) == 0) {
        if (pwrite(fd, header, sizeof header, 0) < 0) {}
    }
}

bool wavOpen(WavWriter* wav, const char* path, const audiohost::Format& format, std::string* error) {
    std::string why;
    wav->fd = openOutputFile(path, &why);
    if (wav->fd < 0) {
        *error = std::string(path) + ": " + why;
        return false;
    }
    wav->format = format;
    wav->dataBytes = 0;
    wav->bytesInFile = 0;
    wav->pending.clear();
    wav->pending.reserve(blockBytes);
    wav->failed = false;
    wav->path = path;
    wav->error.clear();
    std::uint8_t header[headerBytes];
    buildHeader(header, format, 0);
    writeAll(wav, header, sizeof header);
    sealRate = format.rate;
    sealChannels = format.channels;
    sealBits = format.bits;
    sealFd = wav->fd;
    return true;
}

void wavWrite(WavWriter* wav, const void* samples, std::size_t bytes) {
    if (wav->fd < 0 || wav->failed) return;
    if (wav->dataBytes + bytes > maxDataBytes) {
        fail(wav, "more than 4 GiB of samples, which a WAV file cannot hold");
        return;
    }
    const auto* p = static_cast<const std::uint8_t*>(samples);
    const std::size_t start = wav->pending.size();
    wav->pending.insert(wav->pending.end(), p, p + bytes);
    // WAV keeps 16-bit samples little-endian; the mixer hands them over in the machine's order,
    // in whole sample frames.
    if (std::endian::native == std::endian::big && wav->format.bits == 16) {
        for (std::size_t i = start; i + 1 < wav->pending.size(); i += 2) {
            std::swap(wav->pending[i], wav->pending[i + 1]);
        }
    }
    wav->dataBytes += bytes;
    if (wav->pending.size() >= blockBytes) writePending(wav);
}

bool wavFinish(WavWriter* wav) {
    if (wav->fd < 0) return !wav->failed;
    writePending(wav);
    sealFd = -1;
    struct stat info {};
    const bool regular = fstat(wav->fd, &info) == 0 && S_ISREG(info.st_mode);
    // A device such as /dev/null has no header to go back to.
    if (regular) {
        std::uint32_t dataBytes = static_cast<std::uint32_t>(wav->dataBytes);
        bool whole = !wav->failed;
        if (wav->failed) whole = keepWhatReachedTheFile(wav, &dataBytes);
        std::uint8_t header[headerBytes];
        buildHeader(header, wav->format, dataBytes);
        if (whole && pwrite(wav->fd, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header)) {
            failWrite(wav, errno);
            whole = false;
        }
        if (close(wav->fd) != 0) {
            failWrite(wav, errno);
            whole = false;
        }
        wav->fd = -1;
        if (wav->failed) {
            // A header alone holds no music.
            if (whole && dataBytes > 0) {
                wav->error += "; the file keeps the first " + secondsOf(dataBytes, wav->format) +
                              ", with a header that says so";
            } else {
                std::remove(wav->path.c_str());
                wav->error += "; the file is removed";
            }
        }
        return !wav->failed;
    }
    if (close(wav->fd) != 0) failWrite(wav, errno);
    wav->fd = -1;
    return !wav->failed;
}

}  // namespace tolvin
