// SPDX-License-Identifier: MIT
// A read that a signal interrupts, as on a slow disk when SIGINT or SIGTERM comes: the reader
// blocks on an empty pipe, a signal whose handler lacks SA_RESTART (as SDL installs them) makes
// its read fail with EINTR, and only then do the bytes arrive.
#pragma once

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace testsupport {

inline void signalCaught(int) {}

// Calls read(file) on a thread of its own with file the reading end of a pipe, interrupts it
// while it waits, then writes text and closes the pipe. Returns once read has returned.
template <class Read>
void readInterruptedBySignal(const std::string& text, Read read) {
    struct sigaction action {}, saved {};
    action.sa_handler = signalCaught;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, &saved);
    int ends[2];
    if (pipe(ends) != 0) return;
    std::FILE* file = fdopen(ends[0], "rb");
    std::thread reader([&] { read(file); });
    // Long enough for the reader to be waiting in the kernel when the signal comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pthread_kill(reader.native_handle(), SIGUSR1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    [[maybe_unused]] const ssize_t wrote = write(ends[1], text.data(), text.size());
    close(ends[1]);
    reader.join();
    std::fclose(file);
    sigaction(SIGUSR1, &saved, nullptr);
}

}  // namespace testsupport
