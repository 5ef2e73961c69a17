// SPDX-License-Identifier: MIT
// The row loops of closing a matrix of bounds, short rows and long, held to the plain loops:
// the long ones vectorise, and are built for more than one instruction set.
#include "solver/BoundRows.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace spanfold {
namespace {

using boundRows::Int;

constexpr Int unbounded = Int{1} << 60;  // as the searches use it: no bound

// Entries as a matrix of bounds holds them: mostly small, some negative, some unbounded.
std::vector<Int> randomRow(std::mt19937_64& random, std::uint32_t count) {
    std::vector<Int> row(count);
    for (Int& entry : row) {
        const auto kind = random() % 8;
        entry = kind == 0 ? unbounded : static_cast<Int>(random() % 2001) - 1000;
    }
    return row;
}

TEST(BoundRows, ThroughMatchesThePlainLoopAtEveryLength) {
    std::mt19937_64 random(11);
    for (std::uint32_t count = 0; count <= 3 * boundRows::longRow; ++count) {
        for (int trial = 0; trial < 20; ++trial) {
            const std::vector<Int> row = randomRow(random, count),
                                   column = randomRow(random, count);
            std::vector<Int> fromP = randomRow(random, count);
            const Int toJ = static_cast<Int>(random() % 2001) - 1000;
            const Int toP = trial % 5 == 0 ? unbounded : static_cast<Int>(random() % 2001) - 1000;
            Int expected = toP;
            std::vector<Int> expectedFrom = fromP;
            for (std::uint32_t k = 0; k < count; ++k) {
                expected = std::min(expected, row[k] + column[k]);
                expectedFrom[k] = std::min(expectedFrom[k], toJ + row[k]);
            }
            EXPECT_EQ(boundRows::through(row.data(), column.data(), toJ, toP, fromP.data(), count),
                      expected)
                << "count " << count;
            EXPECT_EQ(fromP, expectedFrom) << "count " << count;
        }
    }
}

TEST(BoundRows, LowersFindsALoweredEntryAnywhereAndNoneWhenEqual) {
    std::mt19937_64 random(12);
    for (std::uint32_t count = 1; count <= 3 * boundRows::longRow; ++count) {
        const std::vector<Int> via = randomRow(random, count);
        const Int through = static_cast<Int>(random() % 201) - 100;
        // Every entry exactly through + via: nothing lowers.
        std::vector<Int> row(count);
        for (std::uint32_t j = 0; j < count; ++j) row[j] = through + via[j];
        EXPECT_FALSE(boundRows::lowers(row.data(), via.data(), through, count)) << count;
        // Each entry in turn one above it: that one lowers.
        for (std::uint32_t at = 0; at < count; ++at) {
            ++row[at];
            EXPECT_TRUE(boundRows::lowers(row.data(), via.data(), through, count))
                << "count " << count << " at " << at;
            --row[at];
        }
        // A row read against itself, as when a point's own row is closed through it: lowered
        // only by a negative step.
        EXPECT_FALSE(boundRows::lowers(via.data(), via.data(), 0, count));
        EXPECT_TRUE(boundRows::lowers(via.data(), via.data(), -1, count));
    }
}

}  // namespace
}  // namespace spanfold
