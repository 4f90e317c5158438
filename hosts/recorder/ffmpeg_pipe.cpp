// SPDX-License-Identifier: MIT
#include "hosts/recorder/ffmpeg_pipe.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs other programs as children and feeds one of them through a pipe. findProgram gives the path
// that spawn needs, since posix_spawn does not search PATH itself. For a fed child the order is
// ffmpegStart, any number of ffmpegWrite calls, then ffmpegFinish, which also collects the process
// after a failed write. The FfmpegPipe carries the state between these calls, and its broken flag
// makes later writes return at once. runProgram does the whole job in one call for a child without
// input.
extern char** environ;

namespace tolvin {

namespace {

// Folders usually carry the execute bit as well, so access alone would accept them; the regular
// file test keeps them out.
bool isExecutableFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The pointers borrow the strings' own memory, so program and arguments must outlive the result.
// The two extra places are for the program name and the closing null: 3 arguments give 5 entries.
std::vector<char*> argumentVector(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// The children running now, so that a signal that ends the recorder at once can end them too:
// they run in a process group of their own, which no signal from the terminal reaches.
// Lock-free, for the signal handler.
std::atomic<pid_t> runningChildren[4];
static_assert(std::atomic<pid_t>::is_always_lock_free);

void noteRunning(pid_t pid) {
    for (std::atomic<pid_t>& slot : runningChildren) {
        pid_t empty = 0;
        if (slot.compare_exchange_strong(empty, pid)) return;
    }
}

void noteEnded(pid_t pid) {
    for (std::atomic<pid_t>& slot : runningChildren) {
        pid_t running = pid;
        if (slot.compare_exchange_strong(running, 0)) return;
    }
}

// Holds off the signals that end the recorder while a child starts and is noted.
struct EndingSignalsHeld {
    sigset_t before;
    EndingSignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&held, signalNumber);
        pthread_sigmask(SIG_BLOCK, &held, &before);
    }
    ~EndingSignalsHeld() { pthread_sigmask(SIG_SETMASK, &before, nullptr); }
};

// Spawns program with stdin from inputFd (or /dev/null when it is -1) and stdout on /dev/null.
bool spawn(const std::string& program, const std::vector<std::string>& arguments, int inputFd, pid_t* pid,
           std::string* error) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (inputFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, inputFd, STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    // The demo's console output owns our standard output.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // A process group of its own: Ctrl+C at the terminal interrupts the recorder, which then
    // finishes the video with this encoder, instead of cutting the encoder off as well. A signal
    // that ends the recorder at once ends it too (ffmpegEndAllNow).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    std::vector<char*> argv = argumentVector(program, arguments);
    // The child starts with the signals it inherits as they were, not held.
    EndingSignalsHeld held;
    posix_spawnattr_setsigmask(&attributes, &held.before);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    const int result = posix_spawn(pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    if (result == 0) noteRunning(*pid);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        *error = "cannot start " + program + ": " + std::strerror(result);
        return false;
    }
    return true;
}

// waitpid that is not cut short by signals.
int waitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            noteEnded(pid);
            return -1;
        }
    }
    noteEnded(pid);
    return status;
}

}  // namespace

std::string findProgram(const char* name, const char* path) {
    if (!name || !*name) return {};
    // A name with a slash is a path already and is not looked up in the folders.
    if (std::strchr(name, '/')) return isExecutableFile(name) ? name : std::string();
    if (!path) return {};
    const std::string folders = path;
    std::size_t start = 0;
    // The test includes start == size so that an empty last entry counts: for "/bin:" the second
    // round has start 5 and end 5 and looks in ".". An empty path gives one round in "." the same
    // way.
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::string folder = end == start ? "." : folders.substr(start, end - start);
        const std::string candidate = folder + "/" + name;
        if (isExecutableFile(candidate)) return candidate;
        start = end + 1;
    }
    return {};
}

std::string describeExitStatus(int status) {
    if (status < 0) return "an unknown status";
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) {
        const char* name = strsignal(WTERMSIG(status));
        return "signal " + std::to_string(WTERMSIG(status)) + (name ? std::string(" (") + name + ")" : "");
    }
    return "status " + std::to_string(status);
}

bool ffmpegStart(FfmpegPipe* pipe, const std::string& program, const std::vector<std::string>& arguments,
                 std::string* error) {
    // A child that dies must give EPIPE on the next write, not kill the recorder.
    std::signal(SIGPIPE, SIG_IGN);
    int ends[2];
    // Close-on-exec keeps the write end out of the children. A child holding a copy of it would
    // not see the end of its input when ffmpegFinish closes ours.
    if (pipe2(ends, O_CLOEXEC) != 0) {
        *error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
#ifdef F_SETPIPE_SZ
    // Room for a few frames, so the encoder and the demo overlap. Only a hint.
    fcntl(ends[1], F_SETPIPE_SZ, 1 << 20);
#endif
    pid_t pid = -1;
    const bool started = spawn(program, arguments, ends[0], &pid, error);
    // The child has its own copy by now. If ours stayed open, the pipe would still have a reader
    // after the child's death, and writes would not fail with EPIPE.
    close(ends[0]);
    if (!started) {
        close(ends[1]);
        return false;
    }
    // Non-blocking, so that a full pipe brings ffmpegWrite to its poll, where it can measure a
    // stall. The flag belongs to the write end; the child's reads still block.
    fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK);
    *pipe = FfmpegPipe{};
    pipe->pid = pid;
    pipe->input = ends[1];
    return true;
}

bool ffmpegWrite(FfmpegPipe* pipe, const void* bytes, std::size_t count, int stallSeconds) {
    if (pipe->broken || pipe->input < 0) return false;
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    auto lastProgress = std::chrono::steady_clock::now();
    while (count > 0) {
        const ssize_t written = write(pipe->input, p, count);
        if (written > 0) {
            p += written;
            count -= static_cast<std::size_t>(written);
            lastProgress = std::chrono::steady_clock::now();
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            pipe->broken = true;
            pipe->error = errno == EPIPE ? std::string("stopped reading the frames")
                                         : std::string("could not be sent the frames: ") + std::strerror(errno);
            return false;
        }
        pollfd wait{pipe->input, POLLOUT, 0};
        const int ready = poll(&wait, 1, 1000);
        if (ready < 0 && errno != EINTR) {
            pipe->broken = true;
            pipe->error = std::string("could not be waited for: ") + std::strerror(errno);
            return false;
        }
        if (ready == 0 && std::chrono::steady_clock::now() - lastProgress > std::chrono::seconds(stallSeconds)) {
            pipe->broken = true;
            pipe->error = "read nothing for " + std::to_string(stallSeconds) + " seconds";
            kill(pipe->pid, SIGKILL);
            return false;
        }
    }
    return true;
}

bool ffmpegFinish(FfmpegPipe* pipe, std::string* error) {
    if (pipe->input >= 0) {
        close(pipe->input);
        pipe->input = -1;
    }
    if (pipe->pid < 0) {
        *error = "no process was running";
        return false;
    }
    const int status = waitFor(pipe->pid);
    pipe->pid = -1;
    const bool ok = status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!ok) {
        *error = "ended with " + describeExitStatus(status);
        if (pipe->broken) *error += " (it " + pipe->error + ")";
    } else if (pipe->broken) {
        // Exit status 0 after refusing input still lost frames.
        *error = pipe->error;
        return false;
    }
    return ok;
}

bool runProgram(const std::string& program, const std::vector<std::string>& arguments, std::string* error) {
    pid_t pid = -1;
    if (!spawn(program, arguments, -1, &pid, error)) return false;
    const int status = waitFor(pid);
    if (status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    *error = "ended with " + describeExitStatus(status);
    return false;
}

void ffmpegEndAllNow() {
    for (std::atomic<pid_t>& slot : runningChildren) {
        const pid_t pid = slot.exchange(0);
        if (pid <= 0) continue;
        kill(pid, SIGKILL);
        // Waited for, so that it writes nothing more once this returns.
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
    }
}

}  // namespace tolvin
