// SPDX-License-Identifier: MIT
// Points on a loop, through solve with circle set. The input holds the clockwise arc of every
// ordered pair of distinct points; a solution is a class of sets under rotation and
// reflection, reported as its smallest placement with a point at 0. Against the tests' own
// arcs and representatives: every set of up to 7 points on a loop of up to 16 gives back
// exactly its own class and every class with the same arcs; random larger loops give back
// their own class, and every class reported has the input's arcs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "spanfold/spanfold.hpp"
#include "support/LoopSets.hpp"
#include "support/ThrowsWithMessage.hpp"

namespace spanfold {
namespace {

using Points = std::vector<std::uint64_t>;

using testing::loopArcs;
using testing::smallestPlacement;

Result solveLoop(const Points& arcs, Options options = {}) {
    options.circle = true;
    return solve(arcs, options);
}

struct LoopCase {
    std::string name;
    Points arcs;
    std::optional<std::uint64_t> circumference;
    std::vector<Points> solutions;
};

class HandCheckedLoops : public ::testing::TestWithParam<LoopCase> {};

TEST_P(HandCheckedLoops, GiveTheirClasses) {
    const LoopCase& c = GetParam();
    for (const std::uint32_t seed : {1u, 2u, 3u}) {
        const Result result = solveLoop(c.arcs, {.seed = seed, .circumference = c.circumference});
        EXPECT_EQ(result.solutions, c.solutions) << "seed " << seed;
        EXPECT_EQ(result.stoppedBy, StopReason::none);
        EXPECT_EQ(result.deviations, Points(c.solutions.size(), 0));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, HandCheckedLoops,
    ::testing::Values(
        // One point: no arcs, and whatever loop it sits on.
        LoopCase{"OnePoint", {}, std::nullopt, {{0}}},
        LoopCase{"OnePointOnAGivenLoop", {}, 9, {{0}}},
        // Two points 3 apart on a loop of 8: the arcs 3 and 5; placed from either, 0 and 3.
        LoopCase{"TwoPoints", {5, 3}, std::nullopt, {{0, 3}}},
        // {0, 1, 3} on 8, gaps 1, 2, 5: its mirror image {0, 2, 3} is another set but the
        // same class, reported once as its smallest placement.
        LoopCase{"ChiralTriangle", {1, 2, 3, 5, 6, 7}, std::nullopt, {{0, 1, 3}}},
        // A square on 8: each rotation is the same set, one class.
        LoopCase{"Square", {2, 2, 2, 2, 4, 4, 4, 4, 6, 6, 6, 6}, std::nullopt, {{0, 2, 4, 6}}},
        // {0, 1, 2, 5} and {0, 1, 3, 4} on 8 have the same shorter arcs, 1 1 2 3 3 4, and
        // neither is a rotation or a reflection of the other.
        LoopCase{"HomometricPair",
                 {1, 1, 2, 3, 3, 4, 4, 5, 5, 6, 7, 7},
                 std::nullopt,
                 {{0, 1, 2, 5}, {0, 1, 3, 4}}},
        // A given circumference that the arcs pair up to.
        LoopCase{"GivenCircumference", {1, 2, 3, 5, 6, 7}, 8, {{0, 1, 3}}}),
    [](const auto& test) { return test.param.name; });

// The longest loop of the exhaustive test below: 16, or SPANFOLD_TEST_LOOPS_UP_TO (24 takes
// a minute of a Release build).
std::uint64_t longestLoop() {
    const char* const text = std::getenv("SPANFOLD_TEST_LOOPS_UP_TO");
    return text != nullptr ? std::strtoull(text, nullptr, 10) : 16;
}

// Every set of up to 7 points on a loop of up to 16, one per class: its arcs solved give
// exactly the classes whose arcs they are.
TEST(Loops, EverySmallSetGivesBackItsClassAndEveryHomometricOne) {
    for (std::uint64_t loop = 1; loop <= longestLoop(); ++loop) {
        for (std::uint64_t n = 1; n <= 7 && n <= loop; ++n) {
            std::map<Points, std::set<Points>> classesByArcs;
            // The sets with a point at 0: the other n - 1 points as a bit mask over 1 .. L - 1.
            std::vector<bool> chosen(static_cast<std::size_t>(loop - 1), false);
            std::fill(chosen.end() - static_cast<std::ptrdiff_t>(n - 1), chosen.end(), true);
            do {
                Points points{0};
                for (std::size_t k = 0; k + 1 < loop; ++k) {
                    if (chosen[k]) points.push_back(k + 1);
                }
                // A representative starts with its smallest gap: most sets are passed over
                // before the full comparison.
                bool smallestGapFirst = true;
                for (std::size_t k = 1; k < points.size() && smallestGapFirst; ++k) {
                    const std::uint64_t next = k + 1 < points.size() ? points[k + 1] : loop;
                    smallestGapFirst = next - points[k] >= points[1];
                }
                if (smallestGapFirst && smallestPlacement(points, loop) == points) {
                    classesByArcs[loopArcs(points, loop)].insert(points);
                }
            } while (std::next_permutation(chosen.begin(), chosen.end()));
            for (const auto& [arcs, classes] : classesByArcs) {
                const Result result = solveLoop(arcs, {.seed = static_cast<std::uint32_t>(loop)});
                const std::vector<Points> expected(classes.begin(), classes.end());
                ASSERT_EQ(result.solutions, expected)
                    << n << " points on a loop of " << loop << ", first class "
                    << ::testing::PrintToString(expected.front());
            }
        }
    }
}

// Random sets of 10 to 200 points on loops of 16 n^2 to 2^11 n^2 positions: the set's own class is
// reported, and every reported class has the input's arcs, whatever the seed.
TEST(Loops, RandomLoopsGiveBackTheirClass) {
    std::mt19937_64 draw(20261211);
    for (int trial = 0; trial < 40; ++trial) {
        const std::uint64_t n = 10 + draw() % 191;
        // From 16 positions an arc, where arcs share lengths, to thousands.
        const std::uint64_t loop = n * n * (std::uint64_t{16} << (draw() % 8));
        std::set<std::uint64_t> unique{0};
        while (unique.size() < n) unique.insert(draw() % loop);
        const Points points(unique.begin(), unique.end());
        const Points arcs = loopArcs(points, loop);
        const Result result =
            solveLoop(arcs, {.seed = static_cast<std::uint32_t>(draw()), .circumference = loop});
        const Points own = smallestPlacement(points, loop);
        EXPECT_NE(std::find(result.solutions.begin(), result.solutions.end(), own),
                  result.solutions.end())
            << n << " points on " << loop;
        for (const Points& solution : result.solutions) {
            EXPECT_EQ(smallestPlacement(solution, loop), solution);
            EXPECT_EQ(loopArcs(solution, loop), arcs);
        }
    }
}

// On a loop where few values are arcs, the search follows the set down once, about a node a
// point: the first node leaves the mirror image to the other side, and a point left behind
// ends the branches that would follow either down without it.
TEST(Loops, SparseRandomLoopsAreFollowedDownOnce) {
    std::mt19937_64 draw(12);
    for (int trial = 0; trial < 6; ++trial) {
        const std::uint64_t n = 150 + draw() % 150;
        const std::uint64_t loop = std::uint64_t{1} << 40;
        std::set<std::uint64_t> unique{0};
        while (unique.size() < n) unique.insert(draw() % loop);
        const Points points(unique.begin(), unique.end());
        const Result result = solveLoop(loopArcs(points, loop), {.seed = 1, .circumference = loop});
        EXPECT_EQ(result.solutions, std::vector<Points>{smallestPlacement(points, loop)});
        EXPECT_LT(result.visitedNodes, n + n / 4) << n << " points";
    }
}

// Points bunched in a few places make many partial sets fit: the search still reports
// exactly the classes a search over every placement finds, here checked on the class count
// staying the same across seeds and each class fitting.
TEST(Loops, ClusteredLoopsGiveTheSameClassesWithAnySeed) {
    std::mt19937_64 draw(7);
    for (int trial = 0; trial < 20; ++trial) {
        const std::uint64_t loop = 600;
        std::set<std::uint64_t> unique{0};
        const std::uint64_t centres[] = {0, 150, 320};
        while (unique.size() < 14) unique.insert((centres[draw() % 3] + draw() % 20) % loop);
        const Points points(unique.begin(), unique.end());
        const Points arcs = loopArcs(points, loop);
        const Result first = solveLoop(arcs, {.seed = 1});
        const Points own = smallestPlacement(points, loop);
        EXPECT_NE(std::find(first.solutions.begin(), first.solutions.end(), own),
                  first.solutions.end());
        for (const Points& solution : first.solutions) EXPECT_EQ(loopArcs(solution, loop), arcs);
        for (const std::uint32_t seed : {2u, 99u}) {
            EXPECT_EQ(solveLoop(arcs, {.seed = seed}).solutions, first.solutions);
        }
    }
}

TEST(Loops, LimitsMeanWhatTheyMeanOnALine) {
    const Points homometric{1, 1, 2, 3, 3, 4, 4, 5, 5, 6, 7, 7};
    const Result one = solveLoop(homometric, {.maxSolutions = 1, .seed = 4});
    ASSERT_EQ(one.solutions.size(), 1u);
    EXPECT_EQ(one.stoppedBy, StopReason::maxSolutions);
    EXPECT_TRUE(one.solutions[0] == Points({0, 1, 2, 5}) ||
                one.solutions[0] == Points({0, 1, 3, 4}));

    // 0 and the smallest arc's neighbour are the first two nodes; the limit leaves the rest.
    const Result two = solveLoop(homometric, {.maxNodes = 2, .seed = 4});
    EXPECT_EQ(two.visitedNodes, 2u);
    EXPECT_EQ(two.stoppedBy, StopReason::maxNodes);
    EXPECT_TRUE(two.solutions.empty());

    // The limit holds at the first node, and after a node that completes a solution.
    for (const std::uint32_t limit : {1u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        const Result cut = solveLoop(homometric, {.maxNodes = limit, .seed = 0});
        EXPECT_LE(cut.visitedNodes, limit);
    }
    const Result first = solveLoop(homometric, {.maxNodes = 1});
    EXPECT_EQ(first.visitedNodes, 1u);
    EXPECT_EQ(first.stoppedBy, StopReason::maxNodes);

    const Result all = solveLoop(homometric, {.seed = 4});
    EXPECT_EQ(all.solutions.size(), 2u);
    EXPECT_EQ(all.stoppedBy, StopReason::none);
    EXPECT_GT(all.visitedNodes, 2u);
}

TEST(Loops, ProgressIsHeardAndMayStopTheSearch) {
    // 400 random points: far more than 65,536 steps of search.
    std::mt19937_64 draw(3);
    const std::uint64_t loop = 1'000'000;
    std::set<std::uint64_t> unique{0};
    while (unique.size() < 400) unique.insert(draw() % loop);
    const Points arcs = loopArcs(Points(unique.begin(), unique.end()), loop);
    int calls = 0;
    const Result stopped = solveLoop(arcs, {.progress = [&](std::uint64_t, std::uint64_t) {
                                         ++calls;
                                         return false;
                                     }});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(stopped.stoppedBy, StopReason::callback);
    EXPECT_TRUE(stopped.solutions.empty());
}

TEST(Loops, ArcsAreThoseOfEveryOrderedPair) {
    EXPECT_EQ(arcs(Points{3, 0, 1}, 8), Points({1, 2, 3, 5, 6, 7}));
    EXPECT_EQ(arcs(Points{}, 8), Points{});
    const Points points{0, 5, 17, 18, 40};
    EXPECT_EQ(arcs(points, 41), loopArcs(points, 41));
    // A point off the loop has no arcs.
    EXPECT_THROW_MSG(arcs(Points{0, 8}, 8), InvalidInput,
                     "points must lie on the loop, below its circumference");
}

// The options of a bad case, as plain fields: Options itself, with its std::function, in a
// table of cases draws a false warning of an uninitialised member from GCC 12.
struct BadLoop {
    std::string name;
    Points arcs;
    bool circle;
    std::optional<std::uint64_t> circumference;
    std::string message;
};

class BadLoops : public ::testing::TestWithParam<BadLoop> {};

TEST_P(BadLoops, AreRefusedWithAMessage) {
    const BadLoop& c = GetParam();
    const Options options{.circle = c.circle, .circumference = c.circumference};
    // Arcs that are no loop are bad input; options that are no loop's, bad options.
    const bool badOption = !c.circle || c.circumference == 0u;
    if (badOption) {
        EXPECT_THROW_MSG(solve(c.arcs, options), InvalidOption, c.message.c_str());
    } else {
        EXPECT_THROW_MSG(solve(c.arcs, options), InvalidInput, c.message.c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadLoops,
    ::testing::Values(
        BadLoop{"OddCount", {1, 2, 3}, true, std::nullopt, "invalid number of distances"},
        // Four arcs are no n (n - 1).
        BadLoop{"CountOfNoLoop", {1, 2, 3, 4}, true, std::nullopt, "invalid number of distances"},
        BadLoop{"AZero", {0, 2}, true, std::nullopt, "all input values must be positive integers"},
        // 1 + 7 = 8 and 2 + 6 = 8, but 3 + 4 = 7.
        BadLoop{"ArcsThatDoNotPairUp",
                {1, 2, 3, 4, 6, 7},
                true,
                std::nullopt,
                "arcs do not pair up into one circumference"},
        // The arcs of {0, 1, 3} on 8, told a loop of 9.
        BadLoop{"AGivenCircumferenceThatDisagrees",
                {1, 2, 3, 5, 6, 7},
                true,
                9,
                "arcs do not pair up into the given circumference"},
        BadLoop{"AnArcAsLongAsTheGivenLoop",
                {3, 5},
                true,
                5,
                "arcs do not pair up into the given circumference"},
        // Their sum is beyond 2^64: no loop has both.
        BadLoop{"ArcsTooLongForAnyLoop",
                {9'000'000'000'000'000'000u, 10'000'000'000'000'000'000u},
                true,
                std::nullopt,
                "arcs do not pair up into one circumference"},
        BadLoop{"CircumferenceOfZero", {3, 5}, true, 0, "circumference must be positive"},
        BadLoop{"CircumferenceWithoutCircle", {3, 5}, false, 8, "a circumference needs circle"}),
    [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace spanfold
