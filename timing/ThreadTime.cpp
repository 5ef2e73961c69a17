// SPDX-License-Identifier: MIT
// The thread's processor time from the system, and the monotonic clock.
#include "timing/ThreadTime.hpp"

#include <chrono>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <time.h>
#include <unistd.h>

#include <cstdio>
#endif

namespace spanfold {

#ifdef _WIN32
namespace {

// A span the system counts in hundreds of nanoseconds, in nanoseconds.
std::int64_t nanoseconds(const FILETIME& t) noexcept {
    return ((static_cast<std::int64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) * 100;
}

}  // namespace
#endif

std::int64_t steadyNanoseconds() noexcept {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t threadCpuNanoseconds() noexcept {
#ifdef _WIN32
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return -1;
    return nanoseconds(kernel) + nanoseconds(user);
#else
    timespec now;
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) return -1;
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
#endif
}

std::int64_t othersCpuNanoseconds() noexcept {
#ifdef _WIN32
    FILETIME idle, kernel, user, created, exited, ownKernel, ownUser;
    if (!GetSystemTimes(&idle, &kernel, &user) ||
        !GetProcessTimes(GetCurrentProcess(), &created, &exited, &ownKernel, &ownUser)) {
        return -1;
    }
    // The system's kernel time includes its idle time.
    const std::int64_t busy = nanoseconds(kernel) + nanoseconds(user) - nanoseconds(idle);
    return busy - nanoseconds(ownKernel) - nanoseconds(ownUser);
#elif defined(__linux__)
    // The first line of /proc/stat sums every processor's ticks: user, nice, system, idle,
    // iowait, irq, softirq, steal, ... (guest time is counted in user already).
    std::FILE* const stat = std::fopen("/proc/stat", "r");
    if (stat == nullptr) return -1;
    unsigned long long user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0;
    const int read = std::fscanf(stat, "cpu %llu %llu %llu %llu %llu %llu %llu", &user, &nice,
                                 &system, &idle, &iowait, &irq, &softirq);
    std::fclose(stat);
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    timespec own;
    if (read != 7 || ticksPerSecond <= 0 || clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &own) != 0) {
        return -1;
    }
    const auto busyTicks = static_cast<std::int64_t>(user + nice + system + irq + softirq);
    const std::int64_t busy = busyTicks * (1'000'000'000 / ticksPerSecond);
    return busy - (static_cast<std::int64_t>(own.tv_sec) * 1'000'000'000 + own.tv_nsec);
#else
    return -1;
#endif
}

}  // namespace spanfold
