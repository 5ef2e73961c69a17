// SPDX-License-Identifier: MIT
// Measured arcs on a loop, through solve with circle set and an error bound. A set of points
// on a loop of circumference L fits the values when its n (n - 1) clockwise arcs can be
// matched one to one with them, each within the bound of its value. Against the tests' own
// matching and a brute force over every set on every loop of a small span: each reported set
// is the smallest placement of a fit, on the circumference reported beside it, with the
// deviation the matching gives; every fit lies within three times the largest bound of a
// reported one, placements against placements; no reported set lies within the largest bound
// of another from every one of its placements. Bounds that round to nothing give the exact
// search's classes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "spanfold/spanfold.hpp"
#include "support/LoopSets.hpp"
#include "support/MeasuredMatching.hpp"
#include "support/MeasuredModel.hpp"
#include "support/ThrowsWithMessage.hpp"

namespace spanfold {
namespace {

using testing::Points;

using testing::Bound;
using testing::fittingLoops;
using testing::gap;
using testing::joined;
using testing::loopArcs;
using testing::OnLoop;
using testing::smallestPlacement;
using testing::text;

Options loopOptions(Bound bound, std::uint32_t seed) {
    return {.seed = seed,
            .tolerance = bound.tolerance,
            .relativeTolerance = bound.relative,
            .circle = true};
}

std::string describe(const Points& values, Bound bound) {
    return "arcs " + text(values) + ", tolerance " + std::to_string(bound.tolerance) +
           ", relative " + std::to_string(bound.relative);
}

// ---- The brute force itself -----------------------------------------------------------------

TEST(MeasuredLoopModel, TheBruteForceFindsTheLoopItWasGiven) {
    // Exact arcs of a triangle with gaps 3, 4 and 5; within 1, the gaps may each move by one
    // as long as every arc still finds a value.
    const Points values = loopArcs({0, 3, 7}, 12);
    const std::vector<OnLoop> exact = fittingLoops(values, {0});
    ASSERT_FALSE(exact.empty());
    for (const OnLoop& fit : exact) {
        EXPECT_EQ(fit.loop, 12u);
        EXPECT_EQ(smallestPlacement(fit.points, fit.loop), (Points{0, 3, 7})) << text(fit);
    }
    const std::vector<OnLoop> loose = fittingLoops(values, {1});
    EXPECT_GT(loose.size(), exact.size());
    const auto has = [&](const OnLoop& set) {
        return std::any_of(loose.begin(), loose.end(), [&](const OnLoop& fit) {
            return fit.loop == set.loop && fit.points == set.points;
        });
    };
    EXPECT_TRUE(has({{0, 4, 8}, 12}));   // gaps 4, 4, 4: arcs 4 and 8 against 3 to 5 and 7 to 9
    EXPECT_TRUE(has({{0, 3, 7}, 13}));   // gaps 3, 4, 6: the arcs 6 and 7 swap their values
    EXPECT_TRUE(has({{0, 2, 7}, 12}));   // gaps 2, 5, 5: the arc 2 takes the value 3
    EXPECT_FALSE(has({{0, 1, 7}, 12}));  // gap 1 is no value within 1
}

// ---- Whole searches -------------------------------------------------------------------------

struct MeasuredLoopCase {
    std::string name;
    Points values;
    Bound bound;
    std::vector<Points> solutions;
    std::vector<std::uint64_t> circumferences;
};

TEST(MeasuredLoops, HandCheckedProblems) {
    const MeasuredLoopCase cases[] = {
        // Two points: the arcs 3 and 5 within 1 allow a gap of 2 to 4 on a loop of 6 to 10.
        // {0, 3} on 8 is exact; every other fit lies within 2 of it, in its point and in its
        // loop, and is covered by it.
        {"TwoPoints", {3, 5}, {1}, {{0, 3}}, {8}},
        // The arcs of gaps 4, 4 and 4 each read one unit off, every way: the gaps 3, 4 and 5
        // have exactly these arcs and lie within 1 of the equilateral triangle, which is the
        // fit of least deviation.
        {"EquilateralTriangle", {4, 4, 4, 8, 8, 8}, {1}, {{0, 4, 8}}, {12}},
        // Gaps 3, 4 and 5 measured exactly; gaps 2, 3 and 7, whose arcs 2, 3, 5, 7, 9 and 10
        // each lie within 1 of them; and between the two, gaps 2, 3 and 6 on 11, within 1
        // too. The fit found first, the last of these, lies within 2 of the others at every
        // point and in the loop, and covers them.
        {"TwoTriangles", {3, 4, 5, 7, 8, 9}, {1}, {{0, 2, 5}}, {11}},
        // Gaps 2, 3 and 5 of a loop of 10, the arc 2 read as 4, the smallest value now above
        // the next: within 2, gaps 2, 3 and 6 on 11 fit within 1. Gaps 1, 2 and 4 on 7 fit
        // within 2, and lie within 4 of those at every point and in the loop: covered.
        {"SmallestMovedAboveTheNext", {3, 4, 5, 5, 7, 8}, {2}, {{0, 2, 5}}, {11}},
        // Arcs that pair up to 10, a bound that rounds to nothing on them, and no triangle:
        // one gap from each pair 1 or 9, 2 or 8, and 5, never adds up to 10.
        {"FitsNothing", {1, 2, 5, 5, 8, 9}, {0, 0.05}, {}, {}},
    };
    for (const MeasuredLoopCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::uint32_t seed : {1u, 2u, 3u}) {
            const Result result = solve(c.values, loopOptions(c.bound, seed));
            EXPECT_EQ(result.solutions, c.solutions) << "seed " << seed;
            EXPECT_EQ(result.circumferences, c.circumferences) << "seed " << seed;
            EXPECT_EQ(joined(testing::loopFaults(c.values, c.bound, result,
                                                 fittingLoops(c.values, c.bound))),
                      "")
                << "seed " << seed;
        }
    }
}

// Four points on 24, measured within 10%: the fits are reached only after branches that
// narrowed the circumference and the points' intervals further were undone. The arcs' ranges
// of values found inside such a branch are narrower than the intervals allow once it is
// undone; a search that kept them for the next branch missed every fit here.
TEST(MeasuredLoops, ArcsAreLookedUpAgainOnceABranchIsUndone) {
    const Points values{3, 4, 7, 8, 9, 11, 12, 14, 15, 16, 21, 22};
    const Bound bound{0, 0.1};
    const std::vector<OnLoop> fits = fittingLoops(values, bound);
    ASSERT_FALSE(fits.empty());
    for (const std::uint32_t seed : {1u, 2u, 7u}) {
        const Result result = solve(values, loopOptions(bound, seed));
        EXPECT_FALSE(result.solutions.empty()) << "seed " << seed;
        EXPECT_EQ(joined(testing::loopFaults(values, bound, result, fits)), "") << "seed " << seed;
    }
}

// Random loops of up to five points on up to 24 positions, every arc moved by up to the bound
// or, now and then, beyond it; each solved with two seeds and held to the brute force.
TEST(MeasuredLoops, RandomProblemsAgainstTheBruteForce) {
    std::mt19937_64 random(2026);
    const Bound bounds[] = {{1}, {2}, {0, 0.1}, {1, 0.1}};
    const auto draw = [&](std::uint64_t lo, std::uint64_t hi) {
        return std::uniform_int_distribution<std::uint64_t>(lo, hi)(random);
    };
    for (int trial = 0; trial < 400; ++trial) {
        const std::size_t n = static_cast<std::size_t>(draw(2, trial < 300 ? 4 : 5));
        const std::uint64_t loop = draw(n + 2, n < 5 ? 24 : 16);
        Points points{0};
        while (points.size() < n) {
            const std::uint64_t x = draw(1, loop - 1);
            if (std::find(points.begin(), points.end(), x) == points.end()) points.push_back(x);
        }
        std::sort(points.begin(), points.end());
        const Bound bound = bounds[draw(0, std::size(bounds) - 1)];
        const bool beyond = draw(0, 9) == 0;
        Points values;
        for (const std::uint64_t arc : loopArcs(points, loop)) {
            // Within the bound of the value drawn, or now and then up to 2 beyond it.
            const std::uint64_t reach = bound.of(2 * arc) + 2;
            std::uint64_t value = 0;
            do {
                value = draw(arc > reach ? arc - reach : 1, arc + reach);
            } while (gap(value, arc) > bound.of(value) + (beyond ? 2 : 0));
            values.push_back(value);
        }
        std::sort(values.begin(), values.end());
        if (bound.of(values.back()) >= values.back()) continue;  // refused: everything fits
        Result results[2];
        try {
            results[0] = solve(values, loopOptions(bound, 1));
            results[1] = solve(values, loopOptions(bound, 7));
        } catch (const InvalidInput& e) {
            // Moved beyond the bound, the arcs may no longer pair up: then nothing fits.
            EXPECT_TRUE(fittingLoops(values, bound).empty())
                << describe(values, bound) << ": " << e.what();
            continue;
        }
        const std::vector<OnLoop> fits = fittingLoops(values, bound);
        for (const Result& result : results) {
            EXPECT_EQ(joined(testing::loopFaults(values, bound, result, fits)), "")
                << describe(values, bound) << " from " << text({points, loop});
        }
        if (!beyond) {
            EXPECT_FALSE(results[0].solutions.empty()) << describe(values, bound);
        }
    }
}

// A relative bound that rounds to nothing on small arcs leaves every window a single value:
// the tolerant search then reports the exact search's classes.
TEST(MeasuredLoops, BoundsOfNothingGiveTheExactClasses) {
    std::mt19937_64 random(11);
    for (int trial = 0; trial < 60; ++trial) {
        const std::uint64_t loop = std::uniform_int_distribution<std::uint64_t>(8, 40)(random);
        const std::size_t n = std::uniform_int_distribution<std::size_t>(2, 6)(random);
        Points points{0};
        while (points.size() < n) {
            const std::uint64_t x =
                std::uniform_int_distribution<std::uint64_t>(1, loop - 1)(random);
            if (std::find(points.begin(), points.end(), x) == points.end()) points.push_back(x);
        }
        std::sort(points.begin(), points.end());
        const Points arcs = loopArcs(points, loop);
        const Result exact = solve(arcs, {.circle = true});
        const Result measured = solve(arcs, {.relativeTolerance = 0.01, .circle = true});
        EXPECT_EQ(measured.solutions, exact.solutions) << text({points, loop});
        EXPECT_EQ(measured.circumferences, exact.circumferences) << text({points, loop});
        EXPECT_EQ(measured.deviations, Points(exact.solutions.size(), 0));
    }
}

TEST(MeasuredLoops, LimitsAndTheCallback) {
    const Points values = loopArcs({0, 3, 7, 12, 20}, 31);
    const Result all = solve(values, loopOptions({1}, 1));
    ASSERT_FALSE(all.solutions.empty());
    EXPECT_EQ(all.stoppedBy, StopReason::none);

    Options few = loopOptions({1}, 1);
    few.maxNodes = 3;
    const Result cut = solve(values, few);
    EXPECT_EQ(cut.stoppedBy, StopReason::maxNodes);
    EXPECT_EQ(cut.visitedNodes, 3u);

    Options one = loopOptions({1}, 1);
    one.maxSolutions = 1;
    const Result first = solve(values, one);
    ASSERT_EQ(first.solutions.size(), 1u);
    EXPECT_EQ(first.stoppedBy, StopReason::maxSolutions);
    EXPECT_NE(std::find(all.solutions.begin(), all.solutions.end(), first.solutions[0]),
              all.solutions.end());
}

TEST(MeasuredLoops, TheCallbackStopsTheSearch) {
    const Points values = loopArcs({0, 1, 3, 7, 12, 20, 30, 31, 45}, 60);
    const Bound bound{2};
    std::vector<std::uint64_t> heard;
    Options options = loopOptions(bound, 5);
    options.progress = [&](std::uint64_t nodes, std::uint64_t) {
        heard.push_back(nodes);
        return false;
    };
    const Result stopped = solve(values, options);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(stopped.stoppedBy, StopReason::callback);
    EXPECT_EQ(stopped.visitedNodes, heard[0]);
    for (std::size_t i = 0; i < stopped.solutions.size(); ++i) {
        EXPECT_TRUE(testing::matchedDeviation(
                        loopArcs(stopped.solutions[i], stopped.circumferences[i]), values, bound)
                        .has_value());
    }
}

struct BadMeasuredLoop {
    std::string name;
    Points values;
    std::optional<std::uint64_t> circumference;
    Bound bound;
    bool badOption;
    std::string message;
};

TEST(MeasuredLoops, BadInputIsRefusedWithAMessage) {
    const BadMeasuredLoop cases[] = {
        {"OddCount", {3, 4, 5}, std::nullopt, {1}, false, "invalid number of distances"},
        // 1 + 20, 2 + 10 and 3 + 4 are three loops apart by far more than the bound.
        {"ArcsThatDoNotPairUp",
         {1, 2, 3, 4, 10, 20},
         std::nullopt,
         {1},
         false,
         "arcs do not pair up into one circumference"},
        {"GivenCircumferenceTooLong",
         {3, 5},
         11,
         {1},
         false,
         "arcs do not pair up into the given circumference"},
        {"GivenCircumferenceTooShort",
         {3, 5},
         5,
         {1},
         false,
         "arcs do not pair up into the given circumference"},
        {"BoundReachesTheLargestArc",
         {3, 5},
         std::nullopt,
         {5},
         true,
         "the error bound reaches the largest distance: every set would fit"},
        {"CircumferenceOfZero", {3, 5}, 0, {1}, true, "circumference must be positive"},
    };
    for (const BadMeasuredLoop& c : cases) {
        SCOPED_TRACE(c.name);
        Options options = loopOptions(c.bound, 1);
        options.circumference = c.circumference;
        if (c.badOption) {
            EXPECT_THROW_MSG(solve(c.values, options), InvalidOption, c.message.c_str());
        } else {
            EXPECT_THROW_MSG(solve(c.values, options), InvalidInput, c.message.c_str());
        }
    }
}

TEST(MeasuredLoops, AGivenCircumferenceIsTheOneSearched) {
    const Points values = loopArcs({0, 3, 7}, 12);
    for (const std::uint64_t loop : {11u, 12u, 13u}) {
        Options options = loopOptions({1}, 1);
        options.circumference = loop;
        const Result result = solve(values, options);
        ASSERT_FALSE(result.solutions.empty()) << loop;
        EXPECT_EQ(result.circumferences, Points(result.solutions.size(), loop));
    }
}

}  // namespace
}  // namespace spanfold
