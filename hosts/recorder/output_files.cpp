// SPDX-License-Identifier: MIT
#include "hosts/recorder/output_files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include "hosts/recorder/recorder.h"
#include "hosts/recorder/video_recording.h"

namespace tolvin {

namespace {

bool fail(std::string* why, const std::string& reason) {
    *why = reason;
    return false;
}

bool failErrno(std::string* why, int number) {
    return fail(why, std::strerror(number));
}

// Why a file of this kind is not written into, or null when it may be: a FIFO's open() waits
// for a reader, and a socket cannot be opened at all.
const char* unwritableKind(mode_t mode) {
    if (S_ISFIFO(mode)) return "it is a FIFO (named pipe), and the recorder writes only into files and devices";
    if (S_ISSOCK(mode)) return "it is a socket, and the recorder writes only into files and devices";
    if (S_ISDIR(mode)) return std::strerror(EISDIR);
    return nullptr;
}

// The part before the last slash: "out/a.wav" gives "out", "a.wav" gives ".", and "/a.wav" gives
// "/", since cutting at position 0 would leave an empty name.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool outputFolderWritable(const std::string& folder, std::string* why) {
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0) return failErrno(why, errno);
    if (!S_ISDIR(info.st_mode)) return failErrno(why, ENOTDIR);
    // Adding an entry to a folder takes both write and search permission, so either one missing is
    // a refusal.
    if (access(folder.c_str(), W_OK | X_OK) != 0) return failErrno(why, errno);
    return true;
}

// Only asks, with stat() and access(), and creates or empties nothing: an existing file is judged
// by itself, a missing one by its folder.
bool outputFileWritable(const std::string& path, std::string* why) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        // Only a missing file may still be created; another error, such as a parent folder that
        // cannot be searched, is final.
        if (errno != ENOENT) return failErrno(why, errno);
        // Not there yet: its folder must take it.
        const std::string folder = folderOf(path);
        struct stat folderInfo {};
        if (stat(folder.c_str(), &folderInfo) != 0) return failErrno(why, errno);
        if (!S_ISDIR(folderInfo.st_mode)) return failErrno(why, ENOTDIR);
        if (access(folder.c_str(), W_OK | X_OK) != 0) return failErrno(why, errno);
        return true;
    }
    if (const char* kind = unwritableKind(info.st_mode)) return fail(why, kind);
    if (access(path.c_str(), W_OK) != 0) return failErrno(why, errno);
    return true;
}

int openOutputFile(const std::string& path, std::string* why) {
    struct stat info {};
    // A failed stat() is no refusal here: the file may just not exist yet, and open() reports a
    // real obstacle.
    if (stat(path.c_str(), &info) == 0) {
        if (const char* kind = unwritableKind(info.st_mode)) {
            fail(why, kind);
            return -1;
        }
    }
    // Non-blocking, so that a FIFO put there since is refused instead of waited on.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        failErrno(why, errno);
        return -1;
    }
    // Asks the descriptor, not the path, so the answer is about what was really opened. A FIFO
    // that has a reader opens despite O_NONBLOCK and is caught here; without a reader, open() has
    // already failed.
    const char* kind = fstat(fd, &info) == 0 ? unwritableKind(info.st_mode) : std::strerror(errno);
    if (kind) {
        fail(why, kind);
        close(fd);
        return -1;
    }
    // Clears just this flag and keeps the others; left set, a write to a slow device could fail
    // with EAGAIN instead of waiting.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool recorderOutputsWritable(const RecorderOptions& options, std::string* error) {
    std::string why;
    const std::pair<const std::string*, const char*> folders[] = {
        {&options.framesDir, "write the frames into this folder"},
        {&options.retracesDir, "write the retraces into this folder"}};
    for (const auto& [folder, what] : folders) {
        // An empty name means the output was not asked for.
        if (!folder->empty() && !outputFolderWritable(*folder, &why)) {
            *error = *folder + ": cannot " + what + ": " + why;
            return false;
        }
    }
    std::vector<std::pair<std::string, const char*>> files;
    if (!options.wavPath.empty()) files.emplace_back(options.wavPath, "create the WAV file");
    if (!options.tracePath.empty()) files.emplace_back(options.tracePath, "create the trace");
    if (!options.videoPath.empty()) {
        files.emplace_back(options.videoPath, "create the video");
        files.emplace_back(videoPicturePartPath(options.videoPath), "create the video's picture part");
        // A WAV that was asked for is already in the list and takes the place of the music part.
        // With "demo.mp4" as the only output, three files are tried: itself,
        // demo.mp4.video-part.mkv and demo.mp4.audio-part.wav.
        if (options.wavPath.empty()) files.emplace_back(videoMusicPartPath(options.videoPath), "create the video's music part");
    }
    for (const auto& [file, what] : files) {
        if (!outputFileWritable(file, &why)) {
            *error = file + ": cannot " + what + ": " + why;
            return false;
        }
    }
    return true;
}

}  // namespace tolvin
