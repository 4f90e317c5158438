// SPDX-License-Identifier: MIT
// tolvin-capture --video on the real data: what ffprobe sees in a short recording, and what the
// user is told when ffmpeg is missing or fails.
#include <gtest/gtest.h>


#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>
#include <sstream>
#include <string>

#include "farewell.h"
#include "recorder_run.h"
#include "hosts/recorder/ffmpeg_pipe.h"

using namespace tolvin;

namespace {

namespace fs = std::filesystem;

// Runs the recorder as a separate program, one temporary folder per test, and judges it by its
// exit code, its two output streams and the files it leaves. The tests with a real ffmpeg hand the
// finished video to probe for its streams and length, or to psnrAgainstRetraces for its picture.
// The failure tests instead choose the PATH the recorder sees, so that ffmpeg is absent or is a
// small shell script from the folder's bin.
const fs::path buildDir = TOLVIN_BUILD_DIR;

using demotest::farewell;

using demotest::RecorderRun;
using demotest::slurp;

// The size check comes first because the unsigned subtraction would wrap round for a text shorter
// than the tail.
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class VideoExport : public demotest::RecorderFolderTest {
protected:
    void SetUp() override {
        prepareFolder("tolvin-video");
        // A skip inside prepareFolder returns only from that function, so SetUp has to stop by
        // itself before it uses the folder.
        if (IsSkipped()) return;
        addMusic();
        // Starts out empty: used alone as PATH it hides every installed program, and tests put
        // their fake ffmpeg here.
        fs::create_directories(folder / "bin");
    }

    static void requireFfmpeg() {
        const char* path = std::getenv("PATH");
        if (findProgram("ffmpeg", path).empty() || findProgram("ffprobe", path).empty()) {
            GTEST_SKIP() << "ffmpeg and ffprobe are not installed (scripts/setup.sh installs them)";
        }
    }
};

// What ffprobe says of a file: "duration", and "video.width", "audio.codec_name" and so on for the
// first stream of each type.
std::map<std::string, std::string> probe(const fs::path& file) {
    const fs::path out = file.string() + ".probe";
    // The paths stand in single quotes for the shell, so they must not contain one. nokey=0 keeps
    // the key= part of each field, which the parsing below splits on.
    const std::string command =
        "ffprobe -v error -show_entries stream=codec_type,codec_name,width,height,sample_aspect_ratio "
        "-show_entries format=duration -of compact=nokey=0 '" + file.string() + "' >'" + out.string() + "'";
    std::map<std::string, std::string> fields;
    // A failed ffprobe gives an empty map, so lookups with [] yield empty strings and the
    // expectations fail on those.
    if (std::system(command.c_str()) != 0) return fields;
    std::istringstream lines(slurp(out));
    std::string line;
    while (std::getline(lines, line)) {
        // "stream|codec_name=h264|codec_type=video|..." or "format|duration=6.000000"
        std::map<std::string, std::string> section;
        std::istringstream parts(line);
        std::string part;
        while (std::getline(parts, part, '|')) {
            // Splits at the first equals sign, so a value may hold another. The leading "stream"
            // or "format" has none and is dropped.
            const std::size_t equals = part.find('=');
            if (equals != std::string::npos) section[part.substr(0, equals)] = part.substr(equals + 1);
        }
        // Has to wait until the whole line is read, since codec_type may follow other fields. A
        // format line has no codec_type, so its duration is stored without a prefix.
        const std::string prefix = section.count("codec_type") ? section["codec_type"] + "." : "";
        if (!prefix.empty() && fields.count(section["codec_type"])) continue;
        // The bare type name marks the type as seen, which makes the check above pass over later
        // streams of that type. A line with codec_type=video and width=1280 gives "video" =
        // "present" and "video.width" = "1280".
        if (!prefix.empty()) fields[section["codec_type"]] = "present";
        for (const auto& [key, value] : section) {
            if (key != "codec_type") fields[prefix + key] = value;
        }
    }
    return fields;
}

TEST_F(VideoExport, ShortRunIsH264At70FpsWithItsMusicAndTheSameConsole) {
    requireFfmpeg();
    const RecorderRun plain = run("--esc-at 600");
    const RecorderRun video = run("--esc-at 600 --video tolvin.mp4");
    ASSERT_EQ(video.code, 0) << video.err;
    EXPECT_TRUE(endsWith(video.out, farewell)) << video.out;
    EXPECT_EQ(video.out, plain.out) << "the demo's console output stays byte for byte its own";
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(video.err.rfind("wrote tolvin.mp4: ", 0), 0u) << video.err;

    std::map<std::string, std::string> info = probe(folder / "tolvin.mp4");
    EXPECT_EQ(info["video.codec_name"], "h264");
    EXPECT_EQ(info["video.width"], "1280");
    EXPECT_EQ(info["video.height"], "800");
    // 1280 x 5/6 is about 1067, and 1067 to 800 is 4:3.
    EXPECT_EQ(info["video.sample_aspect_ratio"], "5:6");   // shown at 4:3
    EXPECT_EQ(info["audio"], "present");
    EXPECT_EQ(info["audio.codec_name"], "aac");
    // std::stod throws on an empty string, so a missing duration must end the test here.
    ASSERT_FALSE(info["duration"].empty());
    // 600 on the command line stands for 6.0 s, that is 100 to the second.
    EXPECT_NEAR(std::stod(info["duration"]), 6.0, 0.5);
    for (const auto& entry : fs::directory_iterator(folder)) {
        EXPECT_EQ(entry.path().string().find("-part."), std::string::npos) << entry.path() << " left behind";
    }
}

// The PSNR of a video's frames, brought back to one a retrace, against the retraces the same run
// wrote as PNG files, enlarged as the video enlarges them: "average" and "min" in dB ("inf"
// when equal), from ffmpeg's psnr filter.
std::map<std::string, std::string> psnrAgainstRetraces(const fs::path& video, const fs::path& retraces,
                                                       const std::string& enlarge) {
    const fs::path log = video.string() + ".psnr";
    // Both inputs run at 70 frames a second so that psnr pairs each video frame with its own
    // retrace. The video is converted to RGB as BT.709 in limited range; another matrix would
    // count as picture error. psnr needs equal sizes, which the enlarge filter provides; unless
    // empty it must end in a comma, as the next filter follows directly.
    const std::string command = "ffmpeg -hide_banner -nostats -i '" + video.string() + "' -framerate 70 -i '" +
                                (retraces / "retrace-%06d.png").string() +
                                "' -lavfi \"[0:v]fps=70,scale=in_color_matrix=bt709:in_range=tv,format=rgb24[d];"
                                "[1:v]" + enlarge + "format=rgb24[r];[d][r]psnr\" -f null - 2>'" + log.string() + "'";
    std::map<std::string, std::string> result;
    if (std::system(command.c_str()) != 0) return result;
    const std::string text = slurp(log);
    for (const char* key : {"average:", "min:"}) {
        // Takes the last match, because ffmpeg prints the psnr summary at the end of its log.
        const std::size_t at = text.rfind(key);
        if (at == std::string::npos) continue;
        const std::size_t start = at + std::strlen(key);
        // The key loses its colon and the value runs to the next space or line end: "average:47.25
        // min:41.02" gives "average" = "47.25".
        result[std::string(key, std::strlen(key) - 1)] = text.substr(start, text.find_first_of(" \n", start) - start);
    }
    return result;
}

// A stretch with cuts, fades and the particles: the default video keeps the picture.
TEST_F(VideoExport, TheVideoKeepsFortyFiveDecibelsOfTheRetraces) {
    requireFfmpeg();
    fs::create_directories(folder / "retraces");
    const RecorderRun video = run("--esc-at 700 --video tolvin.mp4 --retraces retraces");
    ASSERT_EQ(video.code, 0) << video.err;
    // Four times 320x200, with each pixel simply repeated.
    const auto psnr = psnrAgainstRetraces(folder / "tolvin.mp4", folder / "retraces", "scale=1280:800:flags=neighbor,");
    ASSERT_TRUE(psnr.count("average")) << "ffmpeg measured no PSNR";
    // std::stod also reads "inf", so identical pictures pass.
    EXPECT_GE(std::stod(psnr.at("average")), 45.0);
}

// The archive holds every retrace exactly, at the frames' own size.
TEST_F(VideoExport, TheLosslessArchiveHoldsEveryRetraceExactly) {
    requireFfmpeg();
    fs::create_directories(folder / "retraces");
    const RecorderRun video = run("--esc-at 300 --video tolvin.lossless.mkv --retraces retraces");
    ASSERT_EQ(video.code, 0) << video.err;
    EXPECT_NE(video.err.find("320x200, lossless RGB H.264 and FLAC"), std::string::npos) << video.err;
    std::map<std::string, std::string> info = probe(folder / "tolvin.lossless.mkv");
    EXPECT_EQ(info["video.width"], "320");
    EXPECT_EQ(info["audio.codec_name"], "flac");
    const auto psnr = psnrAgainstRetraces(folder / "tolvin.lossless.mkv", folder / "retraces", "");
    // The minimum belongs to the worst frame, so "inf" there means that no compared frame differs.
    // "none" turns a missing measurement into a plain failure.
    EXPECT_EQ(psnr.count("min") ? psnr.at("min") : "none", "inf");
}

TEST_F(VideoExport, ProgressOnATerminalShowsTheSceneAndTheMeasuredLength) {
    requireFfmpeg();
    if (findProgram("script", std::getenv("PATH")).empty()) GTEST_SKIP() << "no script program to give a terminal";
    // Only the program's standard output is redirected inside script, so its error stream still
    // sees a terminal and lands in terminal.txt. The -e option passes on the program's exit
    // status, which the assertion below relies on.
    const std::string command = "cd '" + folder.string() + "' && script -qec \"'" +
                                (buildDir / "tolvin-capture").string() +
                                "' --esc-at 600 --video tolvin.mkv >stdout.txt </dev/null\" /dev/null >terminal.txt";
    ASSERT_EQ(std::system(command.c_str()), 0) << slurp(folder / "terminal.txt");
    const std::string terminal = slurp(folder / "terminal.txt");
    EXPECT_NE(terminal.find("\rrecording: scene 1 of 14, 0:0"), std::string::npos) << terminal;
    EXPECT_NE(terminal.find(" of 0:06"), std::string::npos) << "the length comes from a measuring run\n" << terminal;
    EXPECT_NE(terminal.find("wrote tolvin.mkv: "), std::string::npos) << terminal;
    std::map<std::string, std::string> info = probe(folder / "tolvin.mkv");
    EXPECT_EQ(info["video.codec_name"], "h264");
    EXPECT_EQ(info["audio.codec_name"], "opus");
    EXPECT_TRUE(endsWith(slurp(folder / "stdout.txt"), farewell));
}

TEST_F(VideoExport, MissingFfmpegIsToldBeforeAnythingRuns) {
    // The second argument is the PATH for the run; this one holds no ffmpeg.
    const RecorderRun r = run("--esc-at 600 --video tolvin.mp4", (folder / "bin").c_str());
    EXPECT_EQ(r.code, 4);
    EXPECT_EQ(r.err, "tolvin-capture: ffmpeg is needed for --video; install it with: sudo apt-get install ffmpeg\n");
    EXPECT_EQ(r.out, "") << "the demo did not start";
    EXPECT_FALSE(fs::exists(folder / "tolvin.mp4"));
}

TEST_F(VideoExport, FailingFfmpegGivesItsStatusAndAnErrorExit) {
    const fs::path fake = folder / "bin" / "ffmpeg";
    std::ofstream(fake) << "#!/bin/sh\necho 'ffmpeg: cannot encode' >&2\nexit 1\n";
    // A newly written file is not executable. The temporary stream above is already closed, so the
    // script is complete by now.
    fs::permissions(fake, fs::perms::owner_all);
    const RecorderRun r = run("--esc-at 600 --video tolvin.mp4", (folder / "bin").c_str());
    EXPECT_EQ(r.code, 4);
    EXPECT_NE(r.err.find("ffmpeg: cannot encode\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("tolvin-capture: tolvin.mp4: no video written: ffmpeg ended with exit status 1"), std::string::npos)
        << r.err;
    // The exit code of 4 comes from the video alone, as a failing encoder does not cut the demo
    // short.
    EXPECT_TRUE(endsWith(r.out, farewell)) << "the demo itself ran to its end";
    EXPECT_FALSE(fs::exists(folder / "tolvin.mp4"));
}

// An ffmpeg that claims success is believed only when the file is there.
TEST_F(VideoExport, FfmpegThatEndsWellWithoutItsWorkIsAFailure) {
    // The first script reads all its input and exits with 0 without making a file; the second
    // exits with 0 without reading.
    const struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"cat >/dev/null\nexit 0\n", "ffmpeg ended with exit status 0 but wrote no file (No such file or directory)"},
        {"exit 0\n", "ffmpeg stopped reading the frames"},
    };
    const fs::path fake = folder / "bin" / "ffmpeg";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        std::ofstream(fake) << "#!/bin/sh\n" << c.script;
        fs::permissions(fake, fs::perms::owner_all);
        // The fake's folder comes first so that it wins over an installed ffmpeg; the system
        // folders are there for cat.
        const std::string path = (folder / "bin").string() + ":/usr/bin:/bin";
        const RecorderRun r = run("--esc-at 300 --video tolvin.mp4", path.c_str(), 60);
        EXPECT_EQ(r.code, 4);
        EXPECT_NE(r.err.find(std::string("tolvin-capture: tolvin.mp4: no video written: ") + c.message + "\n"),
                  std::string::npos)
            << r.err;
        EXPECT_FALSE(fs::exists(folder / "tolvin.mp4"));
        for (const auto& entry : fs::directory_iterator(folder)) {
            EXPECT_EQ(entry.path().string().find("-part."), std::string::npos) << entry.path() << " left behind";
        }
    }
}

TEST_F(VideoExport, BadVideoPathsAreBadOptions) {
    const RecorderRun r = run("--video tolvin.avi");
    // A bad option gives 2, where the ffmpeg failures above give 4.
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("--video: \"tolvin.avi\" must end in .mp4, .m4v, .mov, .mkv or .webm"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, "");
}

}  // namespace
