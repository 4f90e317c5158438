// SPDX-License-Identifier: MIT
#include "tools/obj2kob/conversion.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine3d/kob_writer.h"

using namespace tolvin;

namespace obj2kob {

namespace {

bool readWhole(const std::string& path, std::string* text, std::string* error) {
    // A stream that fails to open need not set errno, so it is cleared first: otherwise an older
    // fault could be named here. If it is still 0, the message falls back to ENOENT.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = path + ": " + std::strerror(errno != 0 ? errno : ENOENT);
        return false;
    }
    text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        *error = path + ": the file could not be read to its end";
        return false;
    }
    return true;
}

// The bytes go to a temporary file in the directory of path, so that the rename stays within one
// file system and replaces the output in one step. mkstemp fills in the X's in place, which leaves
// partial holding the real name.
bool writeWhole(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string* error) {
    std::string partial = path + ".XXXXXX";
    const int fd = mkstemp(partial.data());
    if (fd < 0) {
        *error = path + ": " + std::strerror(errno);
        return false;
    }
    std::size_t written = 0;
    // One write may take fewer bytes than asked, so the loop goes on from where it stopped and
    // retries after a signal. Any other stop leaves written short, which complete detects.
    while (written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    const int writeErrno = errno;
    // A new file gets the permissions a file made by fopen would have.
    const mode_t mask = umask(0);
    // The mask can be read only by setting another, so the old one goes straight back.
    umask(mask);
    // mkstemp opens the file as 0600; a mask of 022 makes it 0644 here.
    const bool complete = written == bytes.size() && fchmod(fd, 0666 & ~mask) == 0;
    const bool closed = close(fd) == 0;
    if (!complete || !closed || std::rename(partial.c_str(), path.c_str()) != 0) {
        *error = path + ": " + std::strerror(!complete ? (writeErrno != 0 ? writeErrno : EIO) : errno);
        // Comes after the message is built, since remove may change errno.
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool convertObjToKob(const std::string& input, const std::string& output, const Placement& placement,
                     Converted* converted, std::string* error) {
    std::string text;
    Mesh3D mesh;
    if (!readWhole(input, &text, error) || !parseObj(text, input, &mesh, error)) return false;
    if (!placeMesh(&mesh, placement, error)) {
        *error = input + ": " + *error;
        return false;
    }
    std::vector<std::uint8_t> chunk;
    if (!appendKobChunk(kobObjectFromMesh(mesh), &chunk)) {
        *error = input + ": the mesh does not make a KOB object";
        return false;
    }
    // The whole chunk exists in memory by now, so a fault in the input never reaches the output.
    if (!writeWhole(output, chunk, error)) return false;
    converted->vertices = mesh.vertices.size();
    converted->triangles = mesh.triangles.size();
    return true;
}

}  // namespace obj2kob
