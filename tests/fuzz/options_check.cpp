// SPDX-License-Identifier: MIT
// The recorder's command line: the bytes, cut at every 0 byte, are the words after the
// program's name. Whatever they are, the options that come out are in range, a refusal says
// why, and the options written back as words read back the same.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "hosts/recorder/command_line.h"
#include "reader_checks.h"

using namespace tolvin;

namespace fuzz {
namespace {

constexpr const char* reader = "the recorder's command line";

// Shapes the words like main's arguments: a program name first, then the words, then a null
// pointer that the count leaves out. Two words give a count of 3 and four pointers. The pointers
// reach into the caller's strings, so these must stay alive and unchanged during the parse.
RecorderCommandLine parseWords(const std::vector<std::string>& words) {
    std::vector<const char*> argv{"tolvin-capture"};
    for (const std::string& word : words) argv.push_back(word.c_str());
    argv.push_back(nullptr);
    return parseRecorderCommandLine(static_cast<int>(words.size() + 1), argv.data());
}

// Compares field by field and leaves the error text out. An option missing here, or missing from
// the words written back in checkRecorderOptions, could get lost on the way round without any
// check noticing.
bool sameOptions(const RecorderCommandLine& a, const RecorderCommandLine& b) {
    const RecorderOptions& x = a.options;
    const RecorderOptions& y = b.options;
    return a.action == b.action && a.dataDir == b.dataDir && x.setup == y.setup && x.escAtTick == y.escAtTick &&
           x.framesDir == y.framesDir && x.retracesDir == y.retracesDir && x.every == y.every && x.wavPath == y.wavPath && x.tracePath == y.tracePath &&
           x.maxTicks == y.maxTicks && x.drawingThreads == y.drawingThreads && x.videoPath == y.videoPath && x.profile == y.profile &&
           x.mixInline == y.mixInline;
}

}  // namespace

void checkRecorderOptions(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> words;
    std::string word;
    // Stops at 64 words, so a long input's remaining bytes are never looked at.
    for (std::size_t i = 0; i < size && words.size() < 64; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    // The last word has no 0 byte behind it and is added here. The bytes of "a", 0, "b" make two
    // words, "a" and 0 make "a" and an empty word, and no bytes make no words. When the limit
    // ended the loop, nothing more is added.
    if (size > 0 && words.size() < 64) words.push_back(word);

    const RecorderCommandLine line = parseWords(words);
    const RecorderOptions& options = line.options;
    switch (line.action) {
    case RecorderCommandLine::Action::badUsage:
        FUZZ_PROMISE(reader, !line.error.empty(), "refused the words without saying why");
        return;
    case RecorderCommandLine::Action::help: {
        bool asked = false;
        // Any position counts, even where "--help" stands as the value of another option.
        for (const std::string& w : words) asked = asked || w == "--help";
        FUZZ_PROMISE(reader, asked, "showed the help that nobody asked for");
        return;
    }
    case RecorderCommandLine::Action::record: break;
    }
    FUZZ_PROMISE(reader, line.error.empty(), "accepted the words with a complaint");
    // The words written back know only two answers, with everything but 1 becoming "cancel", so
    // this promise has to hold before they are built.
    FUZZ_PROMISE(reader, options.setup == 1 || options.setup == -1, "a set-up answer other than accept or cancel");
    FUZZ_PROMISE(reader, options.escAtTick >= -1 && options.escAtTick <= 0x7FFFFFFF, "an Esc tick out of range");
    FUZZ_PROMISE(reader, options.maxTicks >= -1 && options.maxTicks <= 0x7FFFFFFF, "a tick limit out of range");
    FUZZ_PROMISE(reader, options.every >= 1, "a frame step below 1");

    // Written back as the words that set each option, the options read back the same.
    std::vector<std::string> again{"--setup", options.setup == 1 ? "accept" : "cancel", "--every",
                                   std::to_string(options.every)};
    if (options.profile) again.push_back("--timings");
    if (options.mixInline) again.push_back("--mix-inline");
    // Tick 0 is a real value and is written back. Only -1 is left out, so a parse without the
    // option has to give -1 again.
    if (options.escAtTick >= 0) again.insert(again.end(), {"--esc-at", std::to_string(options.escAtTick)});
    if (options.maxTicks >= 0) again.insert(again.end(), {"--max-ticks", std::to_string(options.maxTicks)});
    // Left out at 0, which must therefore be what a parse without the option gives.
    if (options.drawingThreads != 0) {
        again.insert(again.end(), {"--threads", std::to_string(options.drawingThreads)});
    }
    // Pointers to the strings inside line, which outlives the loop. An empty path is left out, as
    // an unset one is.
    const std::pair<const char*, const std::string*> paths[] = {{"--frames", &options.framesDir},
                                                                {"--retraces", &options.retracesDir},
                                                                {"--wav", &options.wavPath},
                                                                {"--trace", &options.tracePath},
                                                                {"--video", &options.videoPath},
                                                                {"--data", &line.dataDir}};
    for (const auto& [option, path] : paths) {
        if (!path->empty()) again.insert(again.end(), {option, *path});
    }
    // The action is compared too, so a refusal of the rewritten words also breaks the promise.
    FUZZ_PROMISE(reader, sameOptions(parseWords(again), line), "the options written back as words read back otherwise");
}

}  // namespace fuzz
