// SPDX-License-Identifier: MIT
// A recording stopped by SIGINT or SIGTERM keeps what it recorded: a WAV file whose header
// tells its real length, and a video muxed from the frames encoded so far.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "hosts/recorder/ffmpeg_pipe.h"
#include "recorder_run.h"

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

    // Starts the recorder in the folder with two arguments, waits until grown holds more than
    // bytes, then sends signalNumber; the exit status, or -1 when it never got that far.
    int interruptOnceGrown(const char* option, const char* value, const fs::path& grown, std::uintmax_t bytes,
                           int signalNumber) {
        const std::string recorder = std::string(TOLVIN_BUILD_DIR) + "/tolvin-capture";
        const pid_t child = fork();
        if (child == 0) {
            // The child leaves through _exit, so the copied test program neither runs its exit
            // handlers nor flushes buffered output twice. Codes 120, 121 and 122 tell a failed
            // chdir, open and exec apart.
            if (chdir(folder.c_str()) != 0) _exit(120);
            const int in = open("/dev/null", O_RDONLY);
            const int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (in < 0 || out < 0 || err < 0) _exit(121);
            dup2(in, STDIN_FILENO);
            dup2(out, STDOUT_FILENO);
            dup2(err, STDERR_FILENO);
            // Returns only on failure. The list is variadic, so its end needs a real null pointer
            // of type char*.
            execl(recorder.c_str(), recorder.c_str(), option, value, static_cast<char*>(nullptr));
            _exit(122);
        }
        // On Linux WIFEXITED(-1) is false, so the callers' first assertion also catches a failed
        // fork.
        if (child < 0) return -1;
        // After 60 seconds the signal is sent even if the file never grew, and the callers' checks
        // then report what is lacking.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        std::error_code ignored;
        while (std::chrono::steady_clock::now() < deadline &&
               !(fs::exists(grown, ignored) && fs::file_size(grown, ignored) > bytes)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // The child has not been waited for yet, so the number still belongs to it even if it has
        // already ended.
        kill(child, signalNumber);
        int status = 0;
        // A signal arriving in this process can make waitpid return -1 early, so the wait is
        // repeated.
        while (waitpid(child, &status, 0) < 0) {
        }
        return status;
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
    // The picture is encoded as the demo runs; a few hundred kilobytes are a second or two.
    const int status = interruptOnceGrown("--video", "demo.mkv", folder / "demo.mkv.video-part.mkv", 300000, SIGINT);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGINT);
    // Both part files are working files and must be gone once demo.mkv has been put together.
    EXPECT_FALSE(fs::exists(folder / "demo.mkv.video-part.mkv"));
    EXPECT_FALSE(fs::exists(folder / "demo.mkv.audio-part.wav"));
    ASSERT_TRUE(fs::exists(folder / "demo.mkv")) << demotest::slurp(folder / "stderr.txt");

    // Without the section wrappers ffprobe prints plain key=value lines, such as codec_type=video,
    // that a text search can find.
    const std::string probe = "ffprobe -v error -show_entries stream=codec_type -show_entries format=duration "
                              "-of default=noprint_wrappers=1 '" + (folder / "demo.mkv").string() + "' >'" +
                              (folder / "probe.txt").string() + "'";
    ASSERT_EQ(std::system(probe.c_str()), 0);
    const std::string fields = demotest::slurp(folder / "probe.txt");
    EXPECT_NE(fields.find("codec_type=video"), std::string::npos) << fields;
    EXPECT_NE(fields.find("codec_type=audio"), std::string::npos) << fields;
    const std::size_t at = fields.find("duration=");
    ASSERT_NE(at, std::string::npos) << fields;
    // Skips the 9 characters of "duration=" and lets atof stop at the line's end. An unknown
    // duration, printed as N/A, reads as 0 and fails.
    EXPECT_GT(std::atof(fields.c_str() + at + 9), 0.5) << fields;
}

}  // namespace
