// SPDX-License-Identifier: MIT
// Difference constraints x_to - x_from <= weight with x_0 = 0: the least and greatest
// solutions, and systems with none, against every integer assignment of a small box.
#include "solver/DifferenceConstraints.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

namespace spanfold {
namespace {

using Values = std::vector<std::int64_t>;

bool holds(const std::vector<DifferenceEdge>& edges, const Values& x) {
    for (const DifferenceEdge& e : edges) {
        if (x[e.to] - x[e.from] > e.weight) return false;
    }
    return true;
}

// Every assignment with x_0 = 0 and the others in [-span, span], in turn.
template <typename Visit>
void everyAssignment(std::uint32_t count, std::int64_t span, Visit&& visit) {
    Values x(count, -span);
    x[0] = 0;
    while (true) {
        visit(x);
        std::uint32_t i = 1;
        while (i < count && x[i] == span) x[i++] = -span;
        if (i == count) return;
        ++x[i];
    }
}

// Bounds every point within [-span, span] of point 0, as the searches' systems are bounded.
void boxIn(std::vector<DifferenceEdge>& edges, std::uint32_t count, std::int64_t span) {
    for (std::uint32_t i = 1; i < count; ++i) {
        edges.push_back({0, i, span});
        edges.push_back({i, 0, span});
    }
}

TEST(DifferenceConstraints, HandCheckedSystems) {
    // x1 - x0 in [2, 5], x2 - x1 in [1, 3]: least {0, 2, 3}, greatest {0, 5, 8}.
    std::vector<DifferenceEdge> chain{{0, 1, 5}, {1, 0, -2}, {1, 2, 3}, {2, 1, -1}};
    Values x;
    ASSERT_TRUE(solveDifferenceConstraints(chain, 3, x, true));
    EXPECT_EQ(x, (Values{0, 2, 3}));
    ASSERT_TRUE(solveDifferenceConstraints(chain, 3, x, false));
    EXPECT_EQ(x, (Values{0, 5, 8}));
    // x2 - x0 at most 2 contradicts x2 - x0 >= 3 through x1: a negative cycle.
    chain.push_back({0, 2, 2});
    EXPECT_FALSE(solveDifferenceConstraints(chain, 3, x, true));
    EXPECT_FALSE(solveDifferenceConstraints(chain, 3, x, false));
}

TEST(DifferenceConstraints, AStopBetweenPassesGivesNoSolution) {
    const std::vector<DifferenceEdge> chain{{0, 1, 5}, {1, 0, -2}, {1, 2, 3}, {2, 1, -1}};
    Values x;
    int passes = 0;
    EXPECT_FALSE(solveDifferenceConstraints(chain, 3, x, true, [&] { return ++passes < 2; }));
    EXPECT_EQ(passes, 2);
}

TEST(DifferenceConstraints, AgreeWithEveryAssignmentOfASmallBox) {
    std::mt19937_64 random(5);
    constexpr std::int64_t span = 4;
    int feasible = 0, infeasible = 0;
    for (int trial = 0; trial < 400; ++trial) {
        const auto count = static_cast<std::uint32_t>(2 + trial % 4);
        std::vector<DifferenceEdge> edges;
        boxIn(edges, count, span);
        const int extra = std::uniform_int_distribution<int>(1, 8)(random);
        for (int k = 0; k < extra; ++k) {
            const auto from = std::uniform_int_distribution<std::uint32_t>(0, count - 1)(random);
            const auto to = std::uniform_int_distribution<std::uint32_t>(0, count - 1)(random);
            if (from == to) continue;
            edges.push_back({from, to, std::uniform_int_distribution<std::int64_t>(-5, 5)(random)});
        }
        std::optional<Values> least, greatest;
        everyAssignment(count, span, [&](const Values& x) {
            if (!holds(edges, x)) return;
            if (!least) least = x, greatest = x;
            for (std::uint32_t i = 0; i < count; ++i) {
                (*least)[i] = std::min((*least)[i], x[i]);
                (*greatest)[i] = std::max((*greatest)[i], x[i]);
            }
        });
        Values low, high;
        const bool solvedLow = solveDifferenceConstraints(edges, count, low, true);
        const bool solvedHigh = solveDifferenceConstraints(edges, count, high, false);
        ASSERT_EQ(solvedLow, least.has_value()) << "trial " << trial;
        ASSERT_EQ(solvedHigh, least.has_value()) << "trial " << trial;
        if (!least) {
            ++infeasible;
            continue;
        }
        ++feasible;
        // Difference constraints are closed under pointwise min and max: the least and greatest
        // values of each point are themselves solutions.
        EXPECT_EQ(low, *least) << "trial " << trial;
        EXPECT_EQ(high, *greatest) << "trial " << trial;
    }
    EXPECT_GT(feasible, 50);
    EXPECT_GT(infeasible, 50);
}

}  // namespace
}  // namespace spanfold
