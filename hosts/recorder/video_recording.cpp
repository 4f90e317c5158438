// SPDX-License-Identifier: MIT
#include "hosts/recorder/video_recording.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "hosts/recorder/ffmpeg_pipe.h"
#include "gfxlib/program.h"
#include "gfxlib/scanout.h"

namespace tolvin {

namespace {

// "ultrafast" encodes in a third of the time of "veryfast". Its frames, flat areas of a few
// colours enlarged four times each way, keep 47 dB of PSNR to the retraces at CRF 12, for a
// file no larger than CRF 20 made at 1280 x 960. Four threads are the encoder's share: more
// made it slower and larger on a machine of 15 cores.
const std::vector<std::string> h264 = {"-c:v", "libx264", "-preset", "ultrafast", "-crf", "12", "-threads", "4"};
// The archive: every frame as it was, in RGB; players that scale nearest-neighbour show it best.
const std::vector<std::string> h264Lossless = {"-c:v", "libx264rgb", "-preset", "ultrafast", "-qp", "0"};
const std::vector<std::string> vp9 = {"-c:v", "libvpx-vp9", "-crf", "30", "-b:v", "0",
                                      "-row-mt", "1", "-deadline", "good", "-cpu-used", "4"};
const std::vector<std::string> aac = {"-c:a", "aac", "-b:a", "192k"};
const std::vector<std::string> opus = {"-c:a", "libopus", "-b:a", "160k"};
const std::vector<std::string> flac = {"-c:a", "flac"};

// The first ending that a name ends with chooses: ".lossless.mkv" before ".mkv".
const VideoFormat formats[] = {
    {".mp4", "H.264 and AAC", h264, aac},
    {".m4v", "H.264 and AAC", h264, aac},
    {".mov", "H.264 and AAC", h264, aac},
    {".lossless.mkv", "lossless RGB H.264 and FLAC", h264Lossless, flac, true},
    {".mkv", "H.264 and Opus", h264, opus},
    {".webm", "VP9 and Opus", vp9, opus},
};

// A retrace that shows what the one before showed is dropped (mpdecimate with every threshold 0
// drops only frames equal to the last one kept), and the file keeps the times of the rest: a
// variable frame rate on the 70 Hz grid, about half the frames to encode.
constexpr const char* dropRepeats = "mpdecimate=hi=0:lo=0:frac=0:max=0";

// -y overwrites an existing output without asking; errors still reach standard error.
const std::vector<std::string> quiet = {"-hide_banner", "-nostats", "-loglevel", "error", "-y"};

// One packed RGB frame of three bytes per pixel, the exact amount the encoder is sent for each
// retrace.
constexpr std::size_t frameBytes = static_cast<std::size_t>(videoSourceWidth) * videoSourceHeight * 3;
constexpr auto progressInterval = std::chrono::milliseconds(250);

struct VideoRecording {
    bool active = false;
    VideoRecordingSetup setup;
    const VideoFormat* format = nullptr;
    std::string partPath;
    FfmpegPipe encoder;
    bool started = false;
    bool failed = false;
    std::string error;
    std::uint64_t frames = 0;
    std::uint64_t changedFrames = 0;   // retraces that showed something new: the file's frames
    int scene = 0;
    // Keeps the last converted frame between retraces, so it can be sent again as it is.
    std::vector<std::uint8_t> rgb;
    // What the last frame was made of: a retrace that shows the same again (most do, at 35
    // frames a second) sends the same bytes without converting them anew.
    std::vector<std::uint8_t> lastPixels;
    std::uint8_t lastDac[768] = {};
    // No real picture has these sizes, so the first retrace is converted even when it is empty and
    // counts as 0 x 0.
    int lastWidth = -1, lastHeight = -1;
    std::chrono::steady_clock::time_point lastProgress{};
    bool progressShown = false;
};

VideoRecording& vr() {
    static VideoRecording state;
    return state;
}

// The files a recording ended at once leaves behind, kept where a signal handler can read them
// without allocating: the parts while they exist, and the video while ffmpeg writes it.
struct FilesToAbandon {
    static constexpr std::size_t pathBytes = 4096;
    char picturePart[pathBytes] = {};
    char musicPart[pathBytes] = {};
    char video[pathBytes] = {};
    std::atomic<bool> armed{false};
};

FilesToAbandon abandoned;

void keepPath(char* slot, const std::string& path) {
    const std::size_t length = std::min(path.size(), FilesToAbandon::pathBytes - 1);
    std::copy_n(path.data(), length, slot);
    slot[length] = '\0';
}

// Whether view through dac is what the last frame showed; if not, it is kept as the last.
bool sameAsLastFrame(VideoRecording& r, const ScanoutView& view, const std::uint8_t dac[768]) {
    // A view without pixels counts as 0 x 0, so a run of blank retraces also compares as the same.
    const int width = view.pixels ? view.width : 0, height = view.pixels ? view.height : 0;
    const std::size_t rowBytes = static_cast<std::size_t>(std::max(width, 0));
    // The DAC is part of the comparison: a palette fade changes the picture while the pixel
    // indices stay the same.
    bool same = width == r.lastWidth && height == r.lastHeight && std::equal(dac, dac + 768, r.lastDac);
    for (int y = 0; same && y < height; ++y) {
        // The view's rows lie pitch bytes apart, the kept copy's rows lie width bytes apart with
        // no padding, so each side needs its own offset.
        const std::uint8_t* row = view.pixels + static_cast<std::ptrdiff_t>(y) * view.pitch;
        same = std::equal(row, row + rowBytes, r.lastPixels.data() + static_cast<std::size_t>(y) * rowBytes);
    }
    if (same) return true;
    r.lastWidth = width;
    r.lastHeight = height;
    std::copy_n(dac, 768, r.lastDac);
    r.lastPixels.resize(rowBytes * static_cast<std::size_t>(std::max(height, 0)));
    if (rowBytes > 0 && height > 0) scanoutToPacked(view, r.lastPixels.data());
    return false;
}

void append(std::vector<std::string>* to, const std::vector<std::string>& items) {
    to->insert(to->end(), items.begin(), items.end());
}

bool endsWith(const std::string& text, const char* ending) {
    const std::string tail = ending;
    // Equal length is refused too: a path that is nothing but ".mp4" has no name before the
    // ending.
    if (text.size() <= tail.size()) return false;
    for (std::size_t i = 0; i < tail.size(); ++i) {
        char c = text[text.size() - tail.size() + i];
        // Folds ASCII capitals only, independent of the locale, so "CLIP.MP4" matches ".mp4".
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != tail[i]) return false;
    }
    return true;
}

void removeQuietly(const std::string& path) {
    // With an error code, remove does not throw on a file system error, and a file that is not
    // there is no error.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

void showProgress(const char* suffix) {
    VideoRecording& r = vr();
    if (!r.setup.showProgress) return;
    // Video time, not real time: at 70 frames a second, 35 frames give 500000000 ns. Multiplying
    // first keeps the fraction of a second.
    const std::uint64_t reached = r.frames * 1000000000ull / videoFramesPerSecond;
    const std::string line = formatProgress(r.scene, r.setup.sceneCount, reached, r.setup.expectedNanoseconds);
    // Trailing spaces wipe what a longer line left behind.
    std::fprintf(stderr, "\r%s%s   ", line.c_str(), suffix);
    std::fflush(stderr);
    r.progressShown = true;
}

// The progress line ends without a newline so that it can be redrawn; this closes it before other
// messages are printed, and does nothing if none was shown.
void endProgressLine() {
    VideoRecording& r = vr();
    if (r.progressShown) std::fputc('\n', stderr);
    r.progressShown = false;
}

void startEncoder() {
    VideoRecording& r = vr();
    // Set before the attempt, so a launch that fails is not tried again at every retrace. The
    // message waits in r.error until videoRecordingFinish reports it.
    r.started = true;
    std::string error;
    if (!ffmpegStart(&r.encoder, r.setup.ffmpeg, videoEncodeArguments(*r.format, r.partPath), &error)) {
        r.failed = true;
        r.error = error;
    }
}

std::string formatMegabytes(std::uintmax_t bytes) {
    char text[32];
    // Decimal megabytes: 1500000 bytes give "1.5 MB".
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    return text;
}

}  // namespace

// Null when no ending matches. The result points into the static table and is not to be freed.
const VideoFormat* videoFormatFor(const std::string& path) {
    for (const VideoFormat& format : formats) {
        if (endsWith(path, format.ending)) return &format;
    }
    return nullptr;
}

std::string videoPicturePartPath(const std::string& path) {
    return path + ".video-part.mkv";
}

std::string videoMusicPartPath(const std::string& path) {
    return path + ".audio-part.wav";
}

std::vector<std::string> videoEncodeArguments(const VideoFormat& format, const std::string& partPath) {
    std::vector<std::string> args = quiet;
    append(&args, {"-f", "rawvideo", "-pixel_format", "rgb24", "-video_size",
                   std::to_string(videoSourceWidth) + "x" + std::to_string(videoSourceHeight), "-framerate",
                   std::to_string(videoFramesPerSecond), "-i", "pipe:0"});
    if (format.lossless) {
        // The frames as they are; their pixels are 5:6, which shows 320 x 200 at 4:3.
        append(&args, {"-vf", std::string("setsar=5/6,") + dropRepeats, "-fps_mode", "vfr"});
        append(&args, format.videoCodec);
        append(&args, {"-an", "-f", "matroska", partPath});
        return args;
    }
    // One scaler does the exact 4 x 4 nearest-neighbour enlargement and the BT.709 conversion,
    // which is what players assume for a picture this size: every 2 x 2 chroma block lies inside
    // one source pixel, so 4:2:0 loses no colour. The pixels are 5:6, which shows 1280 x 800 at
    // 4:3.
    append(&args, {"-vf",
                   "scale=" + std::to_string(videoWidth) + ":" + std::to_string(videoHeight) +
                       ":flags=neighbor:out_color_matrix=bt709:out_range=tv,format=yuv420p,setsar=5/6," +
                       dropRepeats,
                   "-fps_mode", "vfr"});
    append(&args, format.videoCodec);
    append(&args, {"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709",
                   "-color_range", "tv", "-an", "-f", "matroska", partPath});
    return args;
}

std::vector<std::string> videoMuxArguments(const VideoFormat& format, const std::string& partPath,
                                           const std::string& wavPath, const std::string& path) {
    std::vector<std::string> args = quiet;
    // Picture from the first input, sound from the second. The video stream is copied, so only the
    // music is encoded in this pass.
    append(&args, {"-i", partPath, "-i", wavPath, "-map", "0:v:0", "-map", "1:a:0", "-c:v", "copy"});
    append(&args, format.audioCodec);
    // Made a std::string so that == compares the text and not two addresses.
    const std::string ending = format.ending;
    if (ending == ".mp4" || ending == ".m4v" || ending == ".mov") {
        // The index goes first, so the file plays while it downloads.
        append(&args, {"-movflags", "+faststart"});
    }
    args.push_back(path);
    return args;
}

std::string formatPlayTime(std::uint64_t nanoseconds) {
    // Rounds down to whole seconds, and minutes run on past an hour: 125.9 s gives "2:05", 3600 s
    // gives "60:00".
    const std::uint64_t seconds = nanoseconds / 1000000000ull;
    char text[32];
    std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                  static_cast<unsigned long long>(seconds % 60));
    return text;
}

// A scene, scene count or total of 0 is unknown and left out. Scene 3 of 12 at 65 s of 240 s gives
// "recording: scene 3 of 12, 1:05 of 4:00".
std::string formatProgress(int scene, int sceneCount, std::uint64_t nanoseconds, std::uint64_t totalNanoseconds) {
    std::string line = "recording: ";
    if (scene > 0) {
        line += "scene " + std::to_string(scene);
        if (sceneCount > 0) line += " of " + std::to_string(sceneCount);
        line += ", ";
    }
    line += formatPlayTime(nanoseconds);
    if (totalNanoseconds > 0) line += " of " + formatPlayTime(totalNanoseconds);
    return line;
}

// rgb must have room for frameBytes; the whole frame is filled whatever the size of the view.
void scanoutToRgb24(const ScanoutView& view, const std::uint8_t dac[768], std::uint8_t* rgb) {
    if (!view.pixels || view.width <= 0 || view.height <= 0) {
        // With no picture the frame is black, not skipped, so the video keeps its timing.
        std::fill(rgb, rgb + frameBytes, std::uint8_t{0});
        return;
    }
    std::uint8_t colours[768];
    // Widening the 768 components once saves doing it for every pixel.
    for (int i = 0; i < 768; ++i) colours[i] = dacTo8Bit(dac[i]);
    for (int y = 0; y < videoSourceHeight; ++y) {
        // Picks the nearest row at or above. If the output had 400 rows and the view 200, rows 0
        // and 1 would both take row 0. Since y stays below videoSourceHeight, sy stays below
        // view.height; columns work the same way.
        const int sy = y * view.height / videoSourceHeight;
        const std::uint8_t* src = view.pixels + static_cast<std::ptrdiff_t>(sy) * view.pitch;
        std::uint8_t* dst = rgb + static_cast<std::size_t>(y) * videoSourceWidth * 3;
        for (int x = 0; x < videoSourceWidth; ++x) {
            const std::uint8_t* c = colours + src[x * view.width / videoSourceWidth] * 3;
            dst[0] = c[0];
            dst[1] = c[1];
            dst[2] = c[2];
            dst += 3;
        }
    }
}

void videoRecordingStart(const VideoRecordingSetup& setup) {
    videoRecordingReset();
    VideoRecording& r = vr();
    r.format = videoFormatFor(setup.path);
    if (!r.format) return;
    r.setup = setup;
    r.partPath = videoPicturePartPath(setup.path);
    r.rgb.resize(frameBytes);
    r.active = true;
    abandoned.armed = false;
    keepPath(abandoned.picturePart, r.partPath);
    keepPath(abandoned.musicPart, setup.wavIsTemporary ? setup.wavPath : std::string());
    keepPath(abandoned.video, std::string());
    abandoned.armed = true;
}

bool videoRecordingActive() {
    return vr().active;
}

void videoRecordingRetrace(const ScanoutView& view, const std::uint8_t dac[768]) {
    VideoRecording& r = vr();
    if (!r.active || r.failed) return;
    if (!r.started) startEncoder();
    if (r.failed) return;
    if (!sameAsLastFrame(r, view, dac)) {
        scanoutToRgb24(view, dac, r.rgb.data());
        ++r.changedFrames;
    }
    if (!ffmpegWrite(&r.encoder, r.rgb.data(), r.rgb.size())) {
        // The encoder's own message is already on standard error; its status comes at the end.
        r.failed = true;
        return;
    }
    ++r.frames;
    const auto now = std::chrono::steady_clock::now();
    if (now - r.lastProgress >= progressInterval) {
        r.lastProgress = now;
        showProgress("");
    }
}

void videoRecordingScene(int scene) {
    vr().scene = scene;
}

bool videoRecordingFinish(bool wavWritten) {
    VideoRecording& r = vr();
    if (!r.active) return true;
    r.active = false;
    bool ok = !r.failed;
    std::string error = r.error;
    if (r.started && r.encoder.pid >= 0) {
        if (ok) showProgress(", finishing the file");
        std::string why;
        if (!ffmpegFinish(&r.encoder, &why)) {
            ok = false;
            error = "ffmpeg " + why;
        }
    }
    if (ok && r.frames == 0) {
        ok = false;
        error = "the demo ended before its first retrace, so there is no picture to record";
    }
    if (ok && !wavWritten) {
        ok = false;
        error = "the music could not be written, so the video has no sound";
    }
    if (ok && !std::filesystem::exists(r.setup.wavPath)) {
        ok = false;
        error = "the demo played no music before it ended";
    }
    bool muxed = false;
    if (ok) {
        std::string why;
        muxed = true;
        // Until ffmpeg is done the file is not whole.
        abandoned.armed = false;
        keepPath(abandoned.video, r.setup.path);
        abandoned.armed = true;
        const bool ran = runProgram(
            r.setup.ffmpeg, videoMuxArguments(*r.format, r.partPath, r.setup.wavPath, r.setup.path), &why);
        abandoned.armed = false;
        abandoned.video[0] = '\0';
        abandoned.armed = true;
        if (!ran) {
            ok = false;
            error = "ffmpeg could not add the music: it " + why;
        }
    }
    // An ffmpeg that says it succeeded has still to show the file.
    std::error_code sizeError;
    const std::uintmax_t size = ok ? std::filesystem::file_size(r.setup.path, sizeError) : 0;
    if (ok && (sizeError || size == 0)) {
        ok = false;
        error = "ffmpeg ended with exit status 0 but " +
                (sizeError ? "wrote no file (" + sizeError.message() + ")" : std::string("left the file empty"));
    }
    endProgressLine();
    removeQuietly(r.partPath);
    if (r.setup.wavIsTemporary) removeQuietly(r.setup.wavPath);
    abandoned.armed = false;
    if (!ok) {
        // Only a file this run began is removed; an older one stays unless ffmpeg overwrote it.
        if (muxed) removeQuietly(r.setup.path);
        std::fprintf(stderr, "%s: %s: no video written: %s\n", programName(), r.setup.path.c_str(), error.c_str());
        return false;
    }
    const std::uint64_t tenths = r.frames * 10 / videoFramesPerSecond;
    const int width = r.format->lossless ? videoSourceWidth : videoWidth;
    const int height = r.format->lossless ? videoSourceHeight : videoHeight;
    std::fprintf(stderr, "wrote %s: %s, %s.%llu (%llu retraces at %d Hz, %llu frames of them new, %dx%d, %s)\n",
                 r.setup.path.c_str(), formatMegabytes(size).c_str(), formatPlayTime(tenths * 100000000ull).c_str(),
                 static_cast<unsigned long long>(tenths % 10), static_cast<unsigned long long>(r.frames),
                 videoFramesPerSecond, static_cast<unsigned long long>(r.changedFrames), width, height,
                 r.format->description);
    return true;
}

void videoRecordingAbandonNow() {
    ffmpegEndAllNow();
    if (!abandoned.armed.load()) return;
    for (const char* path : {abandoned.picturePart, abandoned.musicPart, abandoned.video}) {
        if (path[0] != '\0') unlink(path);
    }
}

void videoRecordingReset() {
    abandoned.armed = false;
    VideoRecording& r = vr();
    if (r.encoder.pid >= 0) {
        std::string ignored;
        ffmpegFinish(&r.encoder, &ignored);
    }
    if (r.active) {
        removeQuietly(r.partPath);
        if (r.setup.wavIsTemporary) removeQuietly(r.setup.wavPath);
    }
    r = VideoRecording{};
}

}  // namespace tolvin
