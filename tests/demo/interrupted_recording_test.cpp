// SPDX-License-Identifier: MIT
// A recording stopped by SIGINT, SIGTERM or SIGHUP keeps what it recorded: a WAV file whose
// header tells its real length, and a video muxed from the frames encoded so far; a second
// signal leaves a whole video or none, and no ffmpeg running.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hosts/recorder/ffmpeg_pipe.h"
#include "recorder_run.h"

using namespace tolvin;

namespace {

namespace fs = std::filesystem;

// Each char goes through unsigned char first: where char is signed, 0x80 would otherwise widen to
// 0xFFFFFF80 and overwrite the higher bytes in the OR. The caller makes sure that at + 3 is inside
// the string.
std::uint32_t littleEndian32(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

class InterruptedRecording : public demotest::RecorderFolderTest {
protected:
    void SetUp() override {
        prepareFolder("tolvin-interrupted");
        // A skip inside prepareFolder returns from that function alone, so SetUp has to look for
        // it before going on.
        if (IsSkipped()) return;
        addMusic();
    }

    // Starts the recorder in the folder with arguments; pathValue replaces PATH when given.
    pid_t startRecorder(const std::vector<std::string>& arguments, const char* pathValue = nullptr) {
        const std::string recorder = std::string(TOLVIN_BUILD_DIR) + "/tolvin-capture";
        const pid_t child = fork();
        if (child == 0) {
            if (chdir(folder.c_str()) != 0) _exit(120);
            const int in = open("/dev/null", O_RDONLY);
            const int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (in < 0 || out < 0 || err < 0) _exit(121);
            dup2(in, STDIN_FILENO);
            dup2(out, STDOUT_FILENO);
            dup2(err, STDERR_FILENO);
            if (pathValue) setenv("PATH", pathValue, 1);
            std::vector<char*> argv{const_cast<char*>(recorder.c_str())};
            for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            execv(recorder.c_str(), argv.data());
            _exit(122);
        }
        return child;
    }

    // Waits up to a minute for ready to hold.
    template <class Ready>
    static bool waitUntil(Ready ready) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            if (ready()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    static bool grownPast(const fs::path& file, std::uintmax_t bytes) {
        std::error_code ignored;
        return fs::exists(file, ignored) && fs::file_size(file, ignored) > bytes;
    }

    // The exit status of child, which is killed if it has not ended within seconds.
    static int endOf(pid_t child, int seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        int status = 0;
        for (;;) {
            const pid_t ended = waitpid(child, &status, WNOHANG);
            if (ended == child) return status;
            if (ended < 0 && errno != EINTR) return -1;
            if (std::chrono::steady_clock::now() > deadline) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                ADD_FAILURE() << "the recorder did not end within " << seconds << " seconds";
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // Starts the recorder in the folder with two arguments, waits until grown holds more than
    // bytes, then sends signalNumber; the exit status, or -1 when it never got that far.
    int interruptOnceGrown(const char* option, const char* value, const fs::path& grown, std::uintmax_t bytes,
                           int signalNumber) {
        const pid_t child = startRecorder({option, value});
        if (child < 0) return -1;
        waitUntil([&] { return grownPast(grown, bytes); });
        kill(child, signalNumber);
        return endOf(child, 120);
    }
};

TEST_F(InterruptedRecording, TheWavFileTellsWhatWasMixed) {
    const struct {
        int signalNumber;
        const char* name;
    } cases[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path wav = folder / "music.wav";
        // The SIGTERM run leaves a file already over the limit; without this the SIGINT run would
        // be interrupted before it had recorded anything.
        fs::remove(wav);
        const int status = interruptOnceGrown("--wav", "music.wav", wav, 1u << 20, c.signalNumber);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal, or never started";
        // The recorder must catch the signal and exit by itself, with 143 for SIGTERM (15) and 130
        // for SIGINT (2).
        EXPECT_EQ(WEXITSTATUS(status), 128 + c.signalNumber);
        const std::string err = demotest::slurp(folder / "stderr.txt");
        EXPECT_NE(err.find(std::string("interrupted by ") + c.name), std::string::npos) << err;

        const std::string bytes = demotest::slurp(wav);
        // A 44-byte header plus the mebibyte waited for; this also keeps the two header reads
        // below in range.
        ASSERT_GT(bytes.size(), 44u + (1u << 20));
        // The RIFF size leaves out its own tag and size field, 8 bytes, and the data size the
        // whole header: a file of 2000044 bytes holds 2000036 and 2000000.
        EXPECT_EQ(littleEndian32(bytes, 4), bytes.size() - 8);    // RIFF size
        EXPECT_EQ(littleEndian32(bytes, 40), bytes.size() - 44);  // data size
    }
}

TEST_F(InterruptedRecording, TheVideoIsMuxedFromTheFramesEncoded) {
    const char* path = std::getenv("PATH");
    if (findProgram("ffmpeg", path).empty() || findProgram("ffprobe", path).empty()) {
        GTEST_SKIP() << "ffmpeg and ffprobe are not installed (scripts/setup.sh installs them)";
    }
    // Ctrl+C, and SIGHUP as the terminal closes.
    for (const int signalNumber : {SIGINT, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        fs::remove(folder / "demo.mkv");
        // The picture is encoded as the demo runs; a few hundred kilobytes are a second or two.
        const int status = interruptOnceGrown("--video", "demo.mkv", folder / "demo.mkv.video-part.mkv", 300000, signalNumber);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 128 + signalNumber);
        EXPECT_FALSE(fs::exists(folder / "demo.mkv.video-part.mkv"));
        EXPECT_FALSE(fs::exists(folder / "demo.mkv.audio-part.wav"));
        ASSERT_TRUE(fs::exists(folder / "demo.mkv")) << demotest::slurp(folder / "stderr.txt");

        const std::string probe = "ffprobe -v error -show_entries stream=codec_type -show_entries format=duration "
                                  "-of default=noprint_wrappers=1 '" + (folder / "demo.mkv").string() + "' >'" +
                                  (folder / "probe.txt").string() + "'";
        ASSERT_EQ(std::system(probe.c_str()), 0);
        const std::string fields = demotest::slurp(folder / "probe.txt");
        EXPECT_NE(fields.find("codec_type=video"), std::string::npos) << fields;
        EXPECT_NE(fields.find("codec_type=audio"), std::string::npos) << fields;
        const std::size_t at = fields.find("duration=");
        ASSERT_NE(at, std::string::npos) << fields;
        EXPECT_GT(std::atof(fields.c_str() + at + 9), 0.5) << fields;
    }
}

// A second signal ends the recorder at once, and with it the ffmpeg that is putting the video
// together: that ffmpeg is in a process group of its own, which no signal from the terminal
// reaches. The parts go, and so does the video it had begun. A stand-in ffmpeg notes its
// process, copies the frames into the part, and as the muxer begins the video and never ends.
TEST_F(InterruptedRecording, ASecondSignalEndsTheRecorderAndItsFfmpegLeavingNoPart) {
    fs::create_directory(folder / "bin");
    const fs::path fake = folder / "bin" / "ffmpeg";
    std::ofstream(fake) << "#!/bin/sh\n"
                           "for last; do :; done\n"
                           "echo $$ >>ffmpeg-pids\n"
                           "case \" $* \" in\n"
                           "  *' pipe:0 '*) exec cat >\"$last\" ;;\n"
                           "  *) echo begun >\"$last\"; exec sleep 120 ;;\n"
                           "esac\n";
    fs::permissions(fake, fs::perms::owner_all);
    const std::string path = (folder / "bin").string() + ":/usr/bin:/bin";
    for (const int second : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(second);
        fs::remove(folder / "ffmpeg-pids");
        const pid_t child = startRecorder({"--video", "demo.mkv"}, path.c_str());
        ASSERT_GT(child, 0);
        ASSERT_TRUE(waitUntil([&] { return grownPast(folder / "demo.mkv.video-part.mkv", 2000000); }));
        kill(child, SIGINT);
        // The muxer has started when the second ffmpeg has noted itself and begun the video.
        const bool muxing = waitUntil([&] {
            const std::string pids = demotest::slurp(folder / "ffmpeg-pids");
            return std::count(pids.begin(), pids.end(), '\n') == 2 && fs::exists(folder / "demo.mkv");
        });
        kill(child, second);
        const int status = endOf(child, 20);
        ASSERT_TRUE(muxing) << demotest::slurp(folder / "stderr.txt");
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 128 + second);
        const std::string err = demotest::slurp(folder / "stderr.txt");
        EXPECT_NE(err.find("tolvin-capture: stopped at once by a second signal\n"), std::string::npos) << err;
        for (const char* left : {"demo.mkv", "demo.mkv.video-part.mkv", "demo.mkv.audio-part.wav"}) {
            EXPECT_FALSE(fs::exists(folder / left)) << left << " left behind";
        }
        std::istringstream pids(demotest::slurp(folder / "ffmpeg-pids"));
        for (pid_t pid = 0; pids >> pid;) EXPECT_NE(kill(pid, 0), 0) << "ffmpeg " << pid << " outlived the recorder";
    }
}

// Two signals at once: the second comes before the first has finished the files, and the
// recorder ends there; still the WAV file's header tells what reached it, and no picture is left
// cut off.
TEST_F(InterruptedRecording, ASecondSignalLeavesTheWavFileAndThePicturesWhole) {
    fs::create_directory(folder / "shots");
    const pid_t child = startRecorder({"--wav", "music.wav", "--frames", "shots"});
    ASSERT_GT(child, 0);
    ASSERT_TRUE(waitUntil([&] { return grownPast(folder / "music.wav", 1u << 20); }));
    kill(child, SIGINT);
    kill(child, SIGINT);
    const int status = endOf(child, 60);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGINT);
    const std::string wav = demotest::slurp(folder / "music.wav");
    ASSERT_GT(wav.size(), 44u + (1u << 20));
    EXPECT_EQ(littleEndian32(wav, 4), wav.size() - 8);     // RIFF size
    EXPECT_EQ(littleEndian32(wav, 40), wav.size() - 44);   // data size
    EXPECT_EQ((wav.size() - 44) % 4, 0u);
    int pictures = 0;
    for (const auto& entry : fs::directory_iterator(folder / "shots")) {
        const std::string png = demotest::slurp(entry.path());
        ASSERT_GT(png.size(), 12u) << entry.path();
        EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND") << entry.path() << " is cut off";
        ++pictures;
    }
    EXPECT_GT(pictures, 0);
}

}  // namespace
