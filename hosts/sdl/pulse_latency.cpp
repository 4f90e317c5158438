// SPDX-License-Identifier: MIT
#include "hosts/sdl/pulse_latency.h"

#include <dlfcn.h>
#include <pulse/pulseaudio.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <system_error>
#include <thread>

namespace tolvin {

namespace {

using Clock = std::chrono::steady_clock;

// How often the server is asked; the latency changes slowly, and each answer only nudges it.
// Until an answer has been used, far more often.
constexpr auto askEvery = std::chrono::milliseconds(50);
// With turns of at most 5 ms, this gap allows about one question a turn, against one in about ten
// turns at the slower rate.
constexpr auto askFirstEvery = std::chrono::milliseconds(5);
// How long one turn of the loop waits for the server, in microseconds.
constexpr int turnMicroseconds = 5000;

// The few functions of libpulse used here, loaded with the library, so that the program needs
// no PulseAudio where it plays through something else.
struct PulseLibrary {
    // Set only after every function below has been found, so a non-null handle means all the
    // pointers can be called.
    void* handle = nullptr;
    // decltype takes each pointer's type from the PulseAudio header without evaluating the name,
    // so no link-time reference to libpulse arises.
    decltype(&pa_mainloop_new) mainloopNew = nullptr;
    decltype(&pa_mainloop_free) mainloopFree = nullptr;
    decltype(&pa_mainloop_get_api) mainloopApi = nullptr;
    decltype(&pa_mainloop_prepare) mainloopPrepare = nullptr;
    decltype(&pa_mainloop_poll) mainloopPoll = nullptr;
    decltype(&pa_mainloop_dispatch) mainloopDispatch = nullptr;
    decltype(&pa_context_new) contextNew = nullptr;
    decltype(&pa_context_connect) contextConnect = nullptr;
    decltype(&pa_context_disconnect) contextDisconnect = nullptr;
    decltype(&pa_context_unref) contextUnref = nullptr;
    decltype(&pa_context_get_state) contextState = nullptr;
    decltype(&pa_context_get_sink_input_info_list) sinkInputs = nullptr;
    decltype(&pa_operation_get_state) operationState = nullptr;
    decltype(&pa_operation_unref) operationUnref = nullptr;
    decltype(&pa_proplist_gets) propertyOf = nullptr;
};

// Function is deduced from the member passed in, so the cast gives the symbol exactly the type
// that member declares.
template <class Function>
bool load(void* handle, const char* name, Function* function) {
    *function = reinterpret_cast<Function>(dlsym(handle, name));
    return *function != nullptr;
}

// Loads once: a later call finds the handle and returns at once, as the library stays open when
// asking stops.
bool loadLibrary(PulseLibrary* pa) {
    if (pa->handle) return true;
    void* handle = dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return false;
    // The chain ends at the first missing symbol, which may leave some pointers filled. The handle
    // then stays null, so the next attempt looks all of them up again.
    const bool all = load(handle, "pa_mainloop_new", &pa->mainloopNew) &&
                     load(handle, "pa_mainloop_free", &pa->mainloopFree) &&
                     load(handle, "pa_mainloop_get_api", &pa->mainloopApi) &&
                     load(handle, "pa_mainloop_prepare", &pa->mainloopPrepare) &&
                     load(handle, "pa_mainloop_poll", &pa->mainloopPoll) &&
                     load(handle, "pa_mainloop_dispatch", &pa->mainloopDispatch) &&
                     load(handle, "pa_context_new", &pa->contextNew) &&
                     load(handle, "pa_context_connect", &pa->contextConnect) &&
                     load(handle, "pa_context_disconnect", &pa->contextDisconnect) &&
                     load(handle, "pa_context_unref", &pa->contextUnref) &&
                     load(handle, "pa_context_get_state", &pa->contextState) &&
                     load(handle, "pa_context_get_sink_input_info_list", &pa->sinkInputs) &&
                     load(handle, "pa_operation_get_state", &pa->operationState) &&
                     load(handle, "pa_operation_unref", &pa->operationUnref) &&
                     load(handle, "pa_proplist_gets", &pa->propertyOf);
    if (!all) {
        dlclose(handle);
        return false;
    }
    pa->handle = handle;
    return true;
}

// One question to the server: the sink inputs, of which this process's stream is one.
struct Question {
    // The handed-out count when the question was sent, compared with the count at the end of the
    // list.
    std::uint64_t handedOutBefore = 0;
    std::int64_t microseconds = -1;   // the stream's latency, once found
};

// The callbacks are set before the thread starts and only read by it; stop and used are atomic.
// The question belongs to the asking thread and lives here because the server's answer arrives in
// a later turn of the loop.
struct Asker {
    PulseLibrary pa;
    std::thread thread;
    std::atomic<bool> stop{false};
    bool (*measured)(std::int64_t) = nullptr;
    std::atomic<bool> used{false};   // measured has used an answer
    void (*unmeasured)() = nullptr;
    std::uint64_t (*handedOut)() = nullptr;
    Question question;
};

Asker asker;

// Runs inside mainloopDispatch on the asking thread: once for each sink input with end at 0, then
// once more with end positive when the list is complete or negative on an error. Only the calls
// with end at 0 carry an info to read.
void onSinkInput(pa_context*, const pa_sink_input_info* info, int end, void* user) {
    auto* question = static_cast<Question*>(user);
    if (end != 0) {
        // A block handed out while the server looked may or may not be in its answer.
        if (end > 0 && question->microseconds >= 0 && asker.handedOut() == question->handedOutBefore) {
            // A false answer leaves used as it is, so the fast asking goes on until the first true
            // one.
            if (asker.measured(question->microseconds)) asker.used = true;
        }
        return;
    }
    // The property is text and may be absent. Where several streams carry this process's id, the
    // first one listed counts.
    const char* pid = asker.pa.propertyOf(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
    if (question->microseconds < 0 && pid && std::atol(pid) == static_cast<long>(getpid())) {
        // Both parts are in microseconds: 20000 in the stream's buffer and 15000 in the sink make
        // 35000 until a sample is heard.
        question->microseconds = static_cast<std::int64_t>(info->buffer_usec + info->sink_usec);
    }
}

void askLoop() {
    PulseLibrary& pa = asker.pa;
    pa_mainloop* loop = pa.mainloopNew();
    pa_context* context = loop ? pa.contextNew(pa.mainloopApi(loop), "Tolvin output latency") : nullptr;
    // NOAUTOSPAWN keeps libpulse from starting a server where none is running.
    if (context && pa.contextConnect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        pa_operation* asking = nullptr;
        auto nextAsk = Clock::now();
        while (!asker.stop.load()) {
            const pa_context_state_t state = pa.contextState(context);
            // Connecting states count as good and keep the loop turning; a failed or terminated
            // context ends it.
            if (!PA_CONTEXT_IS_GOOD(state)) break;
            if (asking && pa.operationState(asking) != PA_OPERATION_RUNNING) {
                pa.operationUnref(asking);
                asking = nullptr;
            }
            // One question at a time, since all share asker.question. If the request could not be
            // made, asking stays null and it is tried again at nextAsk.
            if (state == PA_CONTEXT_READY && !asking && Clock::now() >= nextAsk) {
                asker.question = Question{asker.handedOut(), -1};
                asking = pa.sinkInputs(context, onSinkInput, &asker.question);
                // Counted from the sending, with the gap chosen then: asked at 0 ms and used at 2
                // ms, the next question still goes out at 5 ms, and the one after at about 55 ms.
                nextAsk = Clock::now() + (asker.used.load() ? askEvery : askFirstEvery);
            }
            // Prepare, poll and dispatch must run in this order. The timeout bounds the poll, so a
            // stop is noticed within about 5 ms even if the server is silent.
            if (pa.mainloopPrepare(loop, turnMicroseconds) < 0 || pa.mainloopPoll(loop) < 0 ||
                pa.mainloopDispatch(loop) < 0) {
                break;
            }
        }
        if (asking) pa.operationUnref(asking);
        pa.contextDisconnect(context);
    }
    if (context) pa.contextUnref(context);
    if (loop) pa.mainloopFree(loop);
    // Reached with stop unset when the loop or context could not be made, the connection failed or
    // was lost, or a turn failed. A requested stop is not reported.
    if (!asker.stop.load()) asker.unmeasured();
}

}  // namespace

bool startPulseLatency(bool (*measured)(std::int64_t microseconds), void (*unmeasured)(),
                       std::uint64_t (*handedOut)()) {
    // A thread that has ended by itself is still joinable, so stopPulseLatency must come before
    // another start.
    if (asker.thread.joinable() || !loadLibrary(&asker.pa)) return false;
    asker.measured = measured;
    asker.used = false;
    asker.unmeasured = unmeasured;
    asker.handedOut = handedOut;
    // Cleared before the thread exists; left true from an earlier stop, it would end the new loop
    // at once.
    asker.stop = false;
    try {
        asker.thread = std::thread(askLoop);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void stopPulseLatency() {
    if (!asker.thread.joinable()) return;
    asker.stop = true;
    // True when a callback running on the asking thread calls this. A thread cannot join itself,
    // so it is let go and leaves its loop once the callback returns and the turn ends.
    if (asker.thread.get_id() == std::this_thread::get_id()) {
        asker.thread.detach();
    } else {
        // Waits for the current turn, and any callback in it, to finish.
        asker.thread.join();
    }
}

}  // namespace tolvin
