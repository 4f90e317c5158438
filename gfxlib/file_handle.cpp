// SPDX-License-Identifier: MIT
#include "gfxlib/file_handle.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvin {

namespace {

// Opens outside files as C streams only when they are regular files, and reads them through signal
// interruptions. The kind is checked on the opened descriptor, not on the name, so the file
// checked is the file read.
const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

}  // namespace

std::FILE* openRegularFile(const char* fileName, const char** kind) {
    if (kind) *kind = nullptr;
    // O_NONBLOCK: opening a named pipe would otherwise wait for a writer.
    int fd;
    do {
        fd = open(fileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return nullptr;
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        // close may change errno, so the fstat error is kept across it.
        const int error = errno;
        close(fd);
        errno = error;
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        if (kind) *kind = kindOf(info.st_mode);
        close(fd);
        // Set after close, which could overwrite it.
        errno = S_ISDIR(info.st_mode) ? EISDIR : ESPIPE;
        return nullptr;
    }
    // A regular file never blocks, but the reads are plain blocking reads from here on.
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* file = fdopen(fd, "rb");
    // The stream owns fd only once fdopen succeeds; until then it must be closed here.
    if (!file) {
        const int error = errno;
        close(fd);
        errno = error;
    }
    return file;
}

std::size_t readRetrying(std::FILE* file, void* destination, std::size_t count) {
    auto* to = static_cast<unsigned char*>(destination);
    std::size_t done = 0;
    while (done < count) {
        errno = 0;
        done += std::fread(to + done, 1, count - done, file);
        if (done == count || !std::ferror(file) || errno != EINTR) break;
        // The error indicator stays set until cleared; left on, a later short read at the end of
        // the file would pass for an error.
        std::clearerr(file);
    }
    return done;
}

}  // namespace tolvin
