// SPDX-License-Identifier: MIT
// Whether a thread has a core of its own, found out as it runs.
//
// Threads beside the search pay only where each has a core of its own. Beside other busy
// programs, on a machine with no core to spare, the scheduler hands the cores out in turns, and
// the search's thread itself runs only part of the time: then every thread added beside it
// slows it further. No setting known before the run tells which holds, and it changes as
// other programs come and go. So the watch compares the time the thread ran on a processor
// with the time that passed, window by window; a run of windows in which it ran less than a
// set share of the time tells that it waits for a core.
#pragma once

#include <cstdint>

#include "solver/Tuning.hpp"
#include "timing/ThreadTime.hpp"

namespace spanfold {

// Kept and asked by the one thread it watches.
class CoreShareWatch {
public:
    // Reads the time with `wall` and the watched thread's time on a processor with `ran`, both
    // in nanoseconds; tests give clocks of their own.
    CoreShareWatch(NanosecondClock wall, NanosecondClock ran) noexcept : wall_(wall), ran_(ran) {}

    // Asked now and then, on the watched thread: true once it has run less than
    // tuning::leastCoreShare of the time in tuning::starvedWindows windows in a row. The first
    // call starts the first window. Where a clock cannot be read, never true.
    bool starved() noexcept {
        if (blind_) return false;
        const std::int64_t now = wall_();
        if (windowStart_ < 0) return start(now);
        if (now - windowStart_ < tuning::coreShareWindow) return false;
        const std::int64_t ran = ran_();
        if (now < 0 || ran < 0) return blind();
        const bool low = static_cast<double>(ran - ranAtStart_) <
                         tuning::leastCoreShare * static_cast<double>(now - windowStart_);
        lowInARow_ = low ? lowInARow_ + 1 : 0;
        windowStart_ = now;
        ranAtStart_ = ran;
        return lowInARow_ >= tuning::starvedWindows;
    }

private:
    bool start(std::int64_t now) noexcept {
        ranAtStart_ = ran_();
        if (now < 0 || ranAtStart_ < 0) return blind();
        windowStart_ = now;
        return false;
    }
    bool blind() noexcept {
        blind_ = true;
        return false;
    }

    NanosecondClock wall_;
    NanosecondClock ran_;
    std::int64_t windowStart_ = -1;  // none yet
    std::int64_t ranAtStart_ = 0;
    std::uint32_t lowInARow_ = 0;
    bool blind_ = false;
};

}  // namespace spanfold
