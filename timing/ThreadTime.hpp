// SPDX-License-Identifier: MIT
// The time the calling thread has spent on a processor, the time other programs have, and a
// monotonic clock to set them against: together they tell whether a thread has a core to
// itself, and whether the machine has a core to spare.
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

// Nanoseconds of processor time that the machine's processors have spent running programs
// other than this one (user and system time, interrupts included; time a hypervisor gave to
// other machines is not), counted from some fixed moment: the busy time of every processor
// less this process's own. -1 where the system does not tell. The machine counts in
// scheduler ticks (10 ms on Linux, some 15.6 ms on Windows): compare spans of a tenth of a
// second and more.
std::int64_t othersCpuNanoseconds() noexcept;

}  // namespace spanfold
