// SPDX-License-Identifier: MIT
/* Stops a process for SECONDS (SIGSTOP, then SIGCONT) and prints the CLOCK_MONOTONIC times of
   both signals, the clock of the screen grab and the sound recording.
   Usage: sync_stall PID SECONDS */
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + t.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: sync_stall PID SECONDS\n");
        return 2;
    }
    const pid_t pid = (pid_t)atol(argv[1]);
    const double length = atof(argv[2]);
    const double stopped = now();
    if (kill(pid, SIGSTOP) != 0) {
        perror("sync_stall: SIGSTOP");
        return 1;
    }
    const struct timespec wait = {(time_t)length, (long)((length - (double)(time_t)length) * 1e9)};
    nanosleep(&wait, NULL);
    const double continued = now();
    if (kill(pid, SIGCONT) != 0) {
        perror("sync_stall: SIGCONT");
        return 1;
    }
    printf("%.9f %.9f\n", stopped, continued);
    return 0;
}
