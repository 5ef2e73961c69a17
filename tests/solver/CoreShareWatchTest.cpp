// SPDX-License-Identifier: MIT
// The watch tells a thread without a core of its own only after windows in a row in which it
// ran too little of the time, on clocks of the test's own.
#include "solver/CoreShareWatch.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace spanfold {
namespace {

std::int64_t wall = 0;
std::int64_t ran = 0;
bool ranReadable = true;
std::int64_t wallClock() noexcept { return wall; }
std::int64_t ranClock() noexcept { return ranReadable ? ran : -1; }

TEST(CoreShareWatch, StarvedOnlyAfterLowWindowsInARow) {
    constexpr std::int64_t window = tuning::coreShareWindow;
    struct Case {
        const char* name;
        std::vector<double> shares;  // the share the thread ran in each window, in turn
        int starvedAt;               // the first window after which the watch says so; -1: never
        bool readable = true;
    };
    const Case cases[] = {
        {"a core of its own", {1, 1, 1, 1, 1, 1}, -1},
        {"just enough", {0.86, 0.86, 0.86, 0.86}, -1},
        {"waiting for a core", {0.6, 0.6, 0.6}, 1},
        {"low windows apart", {0.5, 1, 0.5, 1, 0.5, 0.5}, 5},
        {"a clock that cannot be read", {0, 0, 0, 0}, -1, false},
    };
    for (const Case& c : cases) {
        wall = 1000;
        ran = 0;
        ranReadable = c.readable;
        CoreShareWatch watch(wallClock, ranClock);
        EXPECT_FALSE(watch.starved()) << c.name;  // starts the first window
        int starvedAt = -1;
        for (std::size_t k = 0; k < c.shares.size() && starvedAt < 0; ++k) {
            // Looks within the window decide nothing; the one at its end does.
            for (int look = 1; look < 4; ++look) {
                wall += window / 4;
                ran += static_cast<std::int64_t>(c.shares[k] * static_cast<double>(window) / 4);
                ASSERT_FALSE(watch.starved()) << c.name << ", window " << k;
            }
            wall += window / 4;
            ran += static_cast<std::int64_t>(c.shares[k] * static_cast<double>(window) / 4);
            if (watch.starved()) starvedAt = static_cast<int>(k);
        }
        EXPECT_EQ(starvedAt, c.starvedAt) << c.name;
    }
}

}  // namespace
}  // namespace spanfold
