// SPDX-License-Identifier: MIT
#include "hosts/recorder/command_line.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "gfxlib/drawing_threads.h"

namespace tolvin {

namespace {

// Walks the argument words once from left to right and gathers everything into one result returned
// by value. Flags that stand alone are matched first; any other option takes the word after it as
// its value, whatever that word looks like. Numbers go through one checked parser, and every
// failure leaves through one helper that sets the action and the reason together.
constexpr std::int64_t largestCount = 0x7FFFFFFF;

// A whole number from least to most, or false with the reason in error.
bool parseCount(const char* option, const char* text, std::int64_t least, std::int64_t* value,
                std::string* error, std::int64_t most = largestCount) {
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so a leftover error would reject a good
    // number.
    errno = 0;
    const long long number = std::strtoll(text, &end, 10);
    // No digits leave end at text; trailing characters, as in "12x", leave it short of the
    // terminator.
    if (errno != 0 || end == text || *end != '\0' || number < least || number > most) {
        *error = std::string(option) + " needs a whole number from " + std::to_string(least) +
                 (most < largestCount ? " to " + std::to_string(most) : std::string()) + ", not \"" + text + "\"";
        return false;
    }
    *value = number;
    return true;
}

// Only picks the message when an option is the last word: "--wav" needs a value, "--foo" is
// unknown. An option added to the chain below belongs here too.
bool takesValue(const std::string& option) {
    return option == "--setup" || option == "--esc-at" || option == "--frames" || option == "--retraces" || option == "--every" ||
           option == "--wav" || option == "--video" || option == "--trace" || option == "--max-ticks" ||
           option == "--data" || option == "--threads";
}

RecorderCommandLine bad(RecorderCommandLine line, std::string why) {
    line.action = RecorderCommandLine::Action::badUsage;
    line.error = std::move(why);
    return line;
}

}  // namespace

// The program name in argv[0] is skipped, so no further words give the default options and the
// action record.
RecorderCommandLine parseRecorderCommandLine(int argc, const char* const* argv) {
    RecorderCommandLine line;
    RecorderOptions& options = line.options;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help") {
            line.action = RecorderCommandLine::Action::help;
            return line;
        }
        if (option == "--timings") {
            options.profile = true;
            continue;
        }
        if (option == "--mix-inline") {
            options.mixInline = true;
            continue;
        }
        // Flags without a value must be matched above this, or they would be refused as the last
        // word.
        if (i + 1 >= argc) {
            return bad(std::move(line),
                       takesValue(option) ? option + " needs a value" : "unknown option \"" + option + "\"");
        }
        // Advancing i here keeps the value from being read as the next option.
        const char* value = argv[++i];
        std::string error;
        std::int64_t number = 0;
        if (option == "--setup") {
            if (std::strcmp(value, "accept") == 0) {
                options.setup = 1;
            } else if (std::strcmp(value, "cancel") == 0) {
                options.setup = -1;
            } else {
                return bad(std::move(line), std::string("--setup takes accept or cancel, not \"") + value + "\"");
            }
        } else if (option == "--esc-at") {
            if (!parseCount("--esc-at", value, 0, &number, &error)) return bad(std::move(line), error);
            options.escAtTick = number;
        } else if (option == "--frames") {
            options.framesDir = value;
        } else if (option == "--retraces") {
            options.retracesDir = value;
        } else if (option == "--every") {
            if (!parseCount("--every", value, 1, &number, &error)) return bad(std::move(line), error);
            // The default upper limit, 0x7FFFFFFF, fits a 32-bit int, so the cast loses nothing.
            options.every = static_cast<int>(number);
        } else if (option == "--wav") {
            options.wavPath = value;
        } else if (option == "--video") {
            options.videoPath = value;
        } else if (option == "--trace") {
            options.tracePath = value;
        } else if (option == "--max-ticks") {
            if (!parseCount("--max-ticks", value, 0, &number, &error)) return bad(std::move(line), error);
            options.maxTicks = number;
        } else if (option == "--threads") {
            // The one count with a tighter upper limit, so its error names both ends of the range.
            if (!parseCount("--threads", value, 1, &number, &error, maxDrawingThreads)) return bad(std::move(line), error);
            options.drawingThreads = static_cast<int>(number);
        } else if (option == "--data") {
            line.dataDir = value;
        } else {
            return bad(std::move(line), "unknown option \"" + option + "\"");
        }
    }
    return line;
}

}  // namespace tolvin
