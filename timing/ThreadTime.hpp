// SPDX-License-Identifier: MIT
// The time the calling thread has spent on a processor, and a monotonic clock to set it
// against: together they tell whether a thread has a core to itself.
#pragma once

#include <cstdint>

namespace spanfold {

// A clock read in nanoseconds; negative when it cannot be read.
using NanosecondClock = std::int64_t (*)() noexcept;

// Nanoseconds of a monotonic clock.
std::int64_t steadyNanoseconds() noexcept;

// Nanoseconds the calling thread has run, in user and system time; -1 when the system does not
// tell. Windows counts them in scheduler ticks (some 15.6 ms), so only spans of a tenth of a
// second and more are worth comparing.
std::int64_t threadCpuNanoseconds() noexcept;

}  // namespace spanfold
