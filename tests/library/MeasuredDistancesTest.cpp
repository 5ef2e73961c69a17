// SPDX-License-Identifier: MIT
// Measured distances under an error bound, through solve. A point set fits the values when
// its pairwise distances can be matched one to one with them, each within the bound of its
// value, b(d) = tolerance + floor(relativeTolerance * d). Against the tests' own matching and
// a brute force over every set of a small span: each reported set fits, with the deviation
// the matching gives; each fitting set, or its mirror image, is within three times the
// largest bound of a reported one; no two reported sets are within the largest bound of each
// other. With no bound the solve is the exact search; bounds that cannot be are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "input/DistanceMultiset.hpp"
#include "solver/ErrorBound.hpp"
#include "solver/MeasuredSearch.hpp"
#include "solver/RandomGenerator.hpp"
#include "solver/SolutionSet.hpp"
#include "spanfold/spanfold.hpp"
#include "support/InstanceGenerator.hpp"
#include "support/MeasuredMatching.hpp"
#include "support/MeasuredModel.hpp"

namespace spanfold {
namespace {

using testing::Points;

constexpr std::uint64_t unlimited = std::numeric_limits<std::uint64_t>::max();

using testing::Bound;
using testing::fittingSets;
using testing::gap;
using testing::joined;
using testing::Matching;
using testing::mirror;
using testing::pairDistances;
using testing::spread;
using testing::text;

// The smallest D for which the set's distances match the values one to one, each within
// min(D, b(value)); nothing when they do not match at all.
std::optional<std::uint64_t> deviation(const Points& points, const Points& values, Bound bound) {
    return testing::matchedDeviation(pairDistances(points), values, bound);
}

std::string describe(const Points& values, Bound bound) {
    std::ostringstream out;
    out << "values " << text(values) << ", tolerance " << bound.tolerance << ", relative "
        << bound.relative;
    return out.str();
}

Options boundOptions(Bound bound, std::uint32_t seed) {
    return {.seed = seed,
            .threads = 1,
            .tolerance = bound.tolerance,
            .relativeTolerance = bound.relative};
}

// ---- The arbiters themselves --------------------------------------------------------------

TEST(MeasuredDistancesModel, TheMatchingDecidesFitsAndDeviations) {
    struct Case {
        const char* name;
        Points points;
        Points values;
        Bound bound;
        std::optional<std::uint64_t> deviation;
    };
    // clang-format off
    const Case cases[] = {
        {"exact", {0, 2, 5}, {2, 3, 5}, {}, 0},
        {"in any order", {0, 2, 5}, {5, 2, 3}, {}, 0},
        {"one off, no bound", {0, 2, 5}, {2, 3, 6}, {}, std::nullopt},
        {"one off, bound 1", {0, 2, 5}, {2, 3, 6}, {1}, 1},
        // 7 is nearest to 6, but 5 needs 6: the fit crosses to 7 with 9.
        {"crossed from the nearest", {0, 5, 12}, {6, 9, 12}, {2}, 2},
        {"crossed, bound too small", {0, 5, 12}, {6, 9, 12}, {1}, std::nullopt},
        {"six distances", {0, 1, 3, 6}, {2, 3, 3, 4, 6, 7}, {1}, 1},
        {"repeated distances", {0, 1, 2}, {1, 2, 2}, {}, std::nullopt},
        {"repeated distances, bound 1", {0, 1, 2}, {1, 2, 2}, {1}, 1},
        // b(16) = 2 lets 14 match 16; b(14) = 1 keeps 16 away from 14.
        {"the bound is the value's", {0, 14}, {16}, {0, 0.125}, 2},
        {"not the distance's", {0, 16}, {14}, {0, 0.125}, std::nullopt},
        {"both parts", {0, 10}, {12}, {1, 0.125}, 2},
        {"both parts, one short", {0, 9}, {12}, {1, 0.125}, std::nullopt},
        {"largest of the smallest", {0, 3, 10}, {3, 8, 9}, {2}, 1},
        {"too few values", {0, 2, 5}, {2, 3}, {5}, std::nullopt},
        {"one point, no values", {0}, {}, {}, 0},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(deviation(c.points, c.values, c.bound), c.deviation) << c.name;
}

TEST(MeasuredDistancesModel, TheBruteForceFindsEveryFit) {
    struct Case {
        const char* name;
        Points values;
        Bound bound;
        std::vector<Points> fits;
    };
    // clang-format off
    const Case cases[] = {
        {"exact 2 3 5", {2, 3, 5}, {}, {{0, 2, 5}, {0, 3, 5}}},
        {"two points", {7}, {1}, {{0, 6}, {0, 7}, {0, 8}}},
        // Values 2, 3, 5 take distances in [1, 3], [2, 4], [4, 6].
        {"2 3 5 within 1", {2, 3, 5}, {1},
         {{0, 1, 4}, {0, 1, 5}, {0, 2, 4}, {0, 2, 5}, {0, 2, 6}, {0, 3, 4}, {0, 3, 5},
          {0, 3, 6}, {0, 4, 5}, {0, 4, 6}}},
        {"short values cannot span the width", {1, 1, 10}, {1}, {}},
        {"no distances", {}, {3}, {{0}}},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(fittingSets(c.values, c.bound), c.fits) << c.name;
}

// ---- The solve against the model ----------------------------------------------------------

// Small hand-checked problems: the sets that must fit with their deviations, those that must
// not, and, where the bound leaves one answer, the solutions themselves; then every check of
// the model against the brute force.
TEST(MeasuredDistances, HandCheckedProblems) {
    struct Case {
        const char* name;
        Points values;
        Bound bound;
        std::vector<std::pair<Points, std::uint64_t>> fitting;
        std::vector<Points> notFitting;
        std::optional<std::vector<Points>> solutions;
    };
    // clang-format off
    const Case cases[] = {
        // 0 3 10 with its width 10 measured 8 and its 7 measured 9: the largest value is not
        // the width's.
        {"the width measured below a shorter distance", {3, 8, 9}, {2},
         {{{0, 3, 10}, 1}, {{0, 3, 9}, 2}}, {{0, 3, 12}, {0, 5, 10}}, std::nullopt},
        // 2 and 3 are within the bound of each other: 0 2 5 and 0 3 5 are near-copies.
        {"values tied within the bound", {2, 3, 5}, {1},
         {{{0, 2, 5}, 0}, {{0, 3, 5}, 0}, {{0, 2, 4}, 1}, {{0, 2, 6}, 1}}, {{0, 1, 3}, {0, 1, 7}},
         std::nullopt},
        {"a fit only through crossed values", {6, 9, 12}, {2},
         {{{0, 5, 12}, 2}, {{0, 5, 13}, 1}}, {{0, 6, 12}, {0, 3, 12}, {0, 5, 15}}, std::nullopt},
        {"the relative bound is the value's", {14, 20, 34}, {0, 0.125},
         {{{0, 14, 34}, 0}, {{0, 13, 34}, 1}}, {{0, 16, 36}}, std::nullopt},
        {"nothing fits", {1, 1, 10}, {1}, {}, {{0, 1, 2}, {0, 1, 10}}, std::vector<Points>{}},
        {"nothing fits, relative bound", {2, 2, 20}, {0, 0.25}, {}, {{0, 2, 4}},
         std::vector<Points>{}},
        {"no bound: the exact answers", {2, 3, 5}, {}, {{{0, 2, 5}, 0}, {{0, 3, 5}, 0}},
         {{0, 2, 4}}, std::vector<Points>{{0, 2, 5}, {0, 3, 5}}},
        // Every fit of one pair is the same matching; the one of least deviation stands.
        {"two points", {7}, {2}, {{{0, 5}, 2}, {{0, 7}, 0}, {{0, 9}, 2}}, {{0, 4}, {0, 10}},
         std::vector<Points>{{0, 7}}},
        // Fits a few bounds away from the first set found, in full sets that lie near it but
        // hold fits beyond 3 b(max) of it: leaving such a set unsearched loses them.
        {"fits near a found set", {3, 5, 6, 12, 14, 18}, {2}, {}, {}, std::nullopt},
        {"fits near a found set, again", {2, 2, 3, 11, 11, 12}, {2}, {}, {}, std::nullopt},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [points, d] : c.fitting) {
            EXPECT_EQ(deviation(points, c.values, c.bound), d) << text(points);
        }
        for (const Points& points : c.notFitting) {
            EXPECT_EQ(deviation(points, c.values, c.bound), std::nullopt) << text(points);
        }
        const Result result = solve(c.values, boundOptions(c.bound, 3));
        if (c.solutions) {
            EXPECT_EQ(result.solutions, *c.solutions);
            EXPECT_EQ(result.deviations, Points(c.solutions->size(), 0));
        }
        const std::vector<std::string> found =
            testing::lineFaults(c.values, c.bound, result, fittingSets(c.values, c.bound));
        EXPECT_TRUE(found.empty()) << describe(c.values, c.bound) << joined(found);
    }
}

// Measured values of a random set of n points within `span`: each true distance moved by an
// error its value's bound allows; one of them, when `beyond`, moved past its bound.
Points measure(const Points& points, Bound bound, bool beyond, std::mt19937_64& random) {
    const auto between = [&](std::uint64_t low, std::uint64_t high) {
        return std::uniform_int_distribution<std::uint64_t>(low, high)(random);
    };
    Points values;
    for (const std::uint64_t truth : pairDistances(points)) {
        const std::uint64_t b = bound.of(truth);
        std::uint64_t value = 0;
        do {
            value = between(truth > b ? truth - b : 1, truth + b);
        } while (gap(value, truth) > bound.of(value));
        values.push_back(value);
    }
    if (beyond) {
        std::uint64_t& value = values[static_cast<std::size_t>(between(0, values.size() - 1))];
        const std::uint64_t push = bound.of(value) + between(1, 3);
        value = (value > push && between(0, 1) == 0) ? value - push : value + push;
    }
    std::shuffle(values.begin(), values.end(), random);
    return values;
}

struct Failure {
    Points values;
    Bound bound;
    std::vector<std::string> faults;
};

// The solver's own solve of measured values, with settings the library does not give: every
// full set's search for a fit runs out of its budget at once, and is finished only over
// later passes of the whole search. The result as the library would give it.
Result solveOverPasses(const Points& values, Bound bound, std::uint32_t seed) {
    DistanceCollector collector;
    for (const std::uint64_t v : values) collector.add(v);
    const DistanceMultiset distances = collector.finish();
    const ErrorBound errorBound(bound.tolerance, bound.relative);
    SolutionSet solutions;
    RandomGenerator random(seed);
    const SolveResult searched = solveMeasured(
        distances, errorBound, solutions, random,
        {.fitSearch = {.firstBudget = 1, .sizedBudget = 0, .growth = 2, .lastBudget = 8}});
    Result result;
    result.visitedNodes = searched.visitedNodes;
    result.stoppedBy = searched.cutByNodeLimit ? StopReason::maxNodes : StopReason::none;
    Points points(solutions.pointCount, 0);
    for (const Solution& solution : solutions) {
        std::copy(solution.positions(), solution.positions() + (solutions.pointCount - 1),
                  points.begin() + 1);
        result.solutions.push_back(points);
        const std::int64_t d =
            largestDeviation(points.data(), solutions.pointCount, distances, errorBound);
        result.deviations.push_back(d < 0 ? std::numeric_limits<std::uint64_t>::max()
                                          : static_cast<std::uint64_t>(d));
    }
    return result;
}

// Random sets of 2 to 7 points, their distances measured within the bound and sometimes one
// beyond it, solved and checked against the brute force: soundness, deviations, coverage of
// every fit and no near-copies; by the library, and by the solver with searches for a fit
// spread over many passes. Bounds that reach the largest value must be refused.
TEST(MeasuredDistances, RandomProblemsAgainstTheBruteForce) {
    struct Shape {
        std::size_t n;
        std::uint64_t span;
        int problems;
    };
    const Shape shapes[] = {{2, 6, 40},  {3, 20, 80}, {4, 24, 80},
                            {5, 22, 50}, {6, 18, 30}, {7, 16, 20}};
    // Bounds of 5 and 8 are searched first with two fifths of them, then whole.
    // clang-format off
    const Bound bounds[] = {{0}, {1}, {2}, {3}, {5}, {8},
                            {0, 0.125}, {1, 0.125}, {0, 0.25}, {2, 0.25}};
    // clang-format on
    std::mt19937_64 random(20240611);
    std::vector<Failure> failures;
    int refused = 0, empty = 0, fitted = 0;
    std::uint32_t seed = 0;
    for (const Shape& shape : shapes) {
        for (int k = 0; k < shape.problems; ++k) {
            const std::uint64_t width =
                std::uniform_int_distribution<std::uint64_t>(shape.n - 1, shape.span)(random);
            Points points{0, width};
            while (points.size() < shape.n) {
                const std::uint64_t p =
                    std::uniform_int_distribution<std::uint64_t>(1, width - 1)(random);
                if (std::find(points.begin(), points.end(), p) == points.end()) points.push_back(p);
            }
            std::sort(points.begin(), points.end());
            const Bound bound = bounds[std::uniform_int_distribution<std::size_t>(
                0, std::size(bounds) - 1)(random)];
            const bool beyond = std::bernoulli_distribution(0.25)(random);
            const Points values = measure(points, bound, beyond, random);
            const std::uint64_t top = *std::max_element(values.begin(), values.end());
            ++seed;
            if (bound.of(top) >= top) {
                ++refused;
                EXPECT_THROW(solve(values, boundOptions(bound, seed)), InvalidOption)
                    << describe(values, bound);
                continue;
            }
            const std::vector<Points> fits = fittingSets(values, bound);
            if (!beyond) {
                EXPECT_TRUE(std::binary_search(fits.begin(), fits.end(), points))
                    << "the measured set itself fits: " << text(points) << ", "
                    << describe(values, bound);
            }
            (fits.empty() ? empty : fitted) += 1;
            const std::pair<const char*, std::function<Result()>> ways[] = {
                {"", [&] { return solve(values, boundOptions(bound, seed)); }},
                {"over passes: ", [&] { return solveOverPasses(values, bound, seed); }},
            };
            for (const auto& [way, solved] : ways) {
                std::vector<std::string> found;
                try {
                    found = testing::lineFaults(values, bound, solved(), fits);
                } catch (const std::exception& e) {
                    found.push_back(std::string("threw: ") + e.what());
                }
                for (std::string& fault : found) fault = way + fault;
                if (!found.empty()) failures.push_back({values, bound, found});
            }
        }
    }
    // The draw makes problems of every kind: refused, with no fit, with fits.
    EXPECT_GT(refused, 0);
    EXPECT_GT(empty, 0);
    EXPECT_GT(fitted, 100);
    for (std::size_t i = 0; i < failures.size() && i < 5; ++i) {
        ADD_FAILURE() << describe(failures[i].values, failures[i].bound)
                      << joined(failures[i].faults);
    }
    if (!failures.empty()) {
        const auto smallest = std::min_element(
            failures.begin(), failures.end(), [](const Failure& a, const Failure& b) {
                const auto size = [](const Failure& f) {
                    return std::pair(f.values.size(),
                                     *std::max_element(f.values.begin(), f.values.end()));
                };
                return size(a) < size(b);
            });
        ADD_FAILURE() << failures.size() << " problems failed; the smallest: "
                      << describe(smallest->values, smallest->bound) << joined(smallest->faults);
    }
}

// Limits, seeds and the callback on tolerant input: a node limit ends the search as on exact
// input, a solution limit keeps that many, the same seed gives the same result, and whatever
// a stopped search reports still fits.
TEST(MeasuredDistances, LimitsAndSeeds) {
    struct Case {
        const char* name;
        Points values;
        Bound bound;
    };
    // clang-format off
    const Case cases[] = {
        {"tied values", {2, 3, 5}, {1}},
        {"the width measured low", {3, 8, 9}, {2}},
        // 0 3 8 12 21 25 with three distances one off.
        {"six points", {3, 4, 5, 5, 8, 9, 10, 12, 13, 14, 17, 18, 21, 22, 25}, {1}},
        // 0 4 13 26 with 13 measured 14 and 26 measured 27.
        {"relative", {4, 9, 13, 14, 22, 27}, {1, 0.125}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Options options = boundOptions(c.bound, 11);
        const Result whole = solve(c.values, options);
        ASSERT_EQ(whole.stoppedBy, StopReason::none);
        ASSERT_FALSE(whole.solutions.empty());
        const Result again = solve(c.values, options);
        EXPECT_EQ(again.solutions, whole.solutions);
        EXPECT_EQ(again.deviations, whole.deviations);
        EXPECT_EQ(again.visitedNodes, whole.visitedNodes);

        const auto sound = [&](const Result& r) {
            ASSERT_EQ(r.deviations.size(), r.solutions.size());
            for (std::size_t i = 0; i < r.solutions.size(); ++i) {
                EXPECT_EQ(deviation(r.solutions[i], c.values, c.bound), r.deviations[i])
                    << text(r.solutions[i]);
            }
        };
        Options one = options;
        one.maxSolutions = 1;
        const Result first = solve(c.values, one);
        EXPECT_EQ(first.stoppedBy, StopReason::maxSolutions);
        EXPECT_EQ(first.solutions.size(), 1u);
        sound(first);

        Options enough = options;
        enough.maxSolutions = static_cast<std::uint32_t>(whole.solutions.size() + 1);
        const Result all = solve(c.values, enough);
        EXPECT_EQ(all.stoppedBy, StopReason::none);
        EXPECT_EQ(all.solutions, whole.solutions);

        Options cut = options;
        cut.maxNodes = 1;
        const Result early = solve(c.values, cut);
        if (whole.visitedNodes > 1) {
            EXPECT_EQ(early.stoppedBy, StopReason::maxNodes);
            EXPECT_EQ(early.visitedNodes, 1u);
        }
        sound(early);

        Options last = options;
        last.maxNodes = static_cast<std::uint32_t>(whole.visitedNodes);
        const Result atLast = solve(c.values, last);
        EXPECT_EQ(atLast.stoppedBy, StopReason::none);
        EXPECT_EQ(atLast.solutions, whole.solutions);
        EXPECT_EQ(atLast.visitedNodes, whole.visitedNodes);
    }
}

// A callback that says stop on its first call ends a long tolerant search there, as a node
// limit of the nodes it had heard of would.
TEST(MeasuredDistances, TheCallbackStopsATolerantSearch) {
    const Points values = distances(testing::randomPoints(9, 60, 1));
    const Bound bound{2};
    std::vector<std::uint64_t> heard;
    Options options = boundOptions(bound, 5);
    options.progress = [&](std::uint64_t nodes, std::uint64_t) {
        heard.push_back(nodes);
        return false;
    };
    const Result stopped = solve(values, options);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(stopped.stoppedBy, StopReason::callback);
    EXPECT_EQ(stopped.visitedNodes, heard[0]);
    for (const Points& s : stopped.solutions) {
        EXPECT_TRUE(deviation(s, values, bound).has_value()) << text(s);
    }
    Options limited = boundOptions(bound, 5);
    limited.maxNodes = static_cast<std::uint32_t>(heard[0]);
    const Result cut = solve(values, limited);
    EXPECT_EQ(cut.solutions, stopped.solutions);
    EXPECT_EQ(cut.visitedNodes, stopped.visitedNodes);
}

// The search runs first with a part of the bound, then with all of it: the nodes it reports
// never go back, and the last it reports are among those the result counts.
TEST(MeasuredDistances, TheNodesReportedRiseThroughTheWholeSearch) {
    Points values = distances(testing::randomPoints(9, 500, 1));
    for (std::size_t i = 0; i < values.size(); ++i) values[i] += (i * 7) % 17;  // 0 to 16 more
    std::sort(values.begin(), values.end());
    Options options = boundOptions(Bound{30}, 3);
    std::vector<std::uint64_t> heard;
    options.progress = [&](std::uint64_t nodes, std::uint64_t) {
        heard.push_back(nodes);
        return true;
    };
    const Result result = solve(values, options);
    ASSERT_EQ(result.stoppedBy, StopReason::none);
    ASSERT_GT(heard.size(), 2u);
    EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end())) << text(heard);
    EXPECT_LE(heard.back(), result.visitedNodes);
}

// On a large set each level costs work that grows with the square of the points placed: the
// listener is asked within it, not only every so many levels, so that a stop is heard within a
// few levels of the descent rather than after the whole of it.
// A bound of 5 is searched first with a part of it, then whole: the first search hears the
// listener as early.
TEST(MeasuredDistances, TheCallbackIsHeardEarlyOnALargeSet) {
    const std::uint32_t n = 200;
    const Points values = distances(testing::randomPoints(n, 1000000, 3));
    for (const std::uint64_t tolerance : {std::uint64_t{2}, std::uint64_t{5}}) {
        SCOPED_TRACE(tolerance);
        Options options = boundOptions(Bound{tolerance}, 5);
        std::uint64_t calls = 0;
        options.progress = [&](std::uint64_t, std::uint64_t) {
            ++calls;
            return false;
        };
        const Result stopped = solve(values, options);
        EXPECT_EQ(stopped.stoppedBy, StopReason::callback);
        EXPECT_EQ(calls, 1u);
        EXPECT_LT(stopped.visitedNodes, n / 2);
    }
}

// ---- No bound -----------------------------------------------------------------------------

// With both parts 0, given or not, and a fraction of -0, the solve is the exact search: the
// same solutions, nodes and stop, each solution of deviation 0, under a limit too.
TEST(MeasuredDistances, NoBoundIsTheExactSearch) {
    struct Case {
        const char* name;
        Points points;
    };
    const Case cases[] = {
        {"2 3 5", {0, 2, 5}},
        {"random, 5 points", testing::randomPoints(5, 20, 1)},
        {"random, 8 points", testing::randomPoints(8, 60, 2)},
        {"homometric, 6 points", testing::homometricPoints(3, 2, 1)},
        {"homometric, 12 points", testing::homometricPoints(4, 3, 5)},
        {"repeated distances", testing::duplicatePoints(7, 3)},
        {"its own mirror", testing::mirrorPoints(7, 40, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Points values = distances(c.points);
        const std::optional<std::uint32_t> limits[] = {std::nullopt, 1u};
        for (const std::optional<std::uint32_t> most : limits) {
            const Result exact = solve(values, {.maxSolutions = most, .seed = 9});
            ASSERT_FALSE(exact.solutions.empty());
            EXPECT_EQ(exact.deviations, Points(exact.solutions.size(), 0));
            for (const double zero : {0.0, -0.0}) {
                const Result given = solve(
                    values,
                    {.maxSolutions = most, .seed = 9, .tolerance = 0, .relativeTolerance = zero});
                EXPECT_EQ(given.solutions, exact.solutions);
                EXPECT_EQ(given.visitedNodes, exact.visitedNodes);
                EXPECT_EQ(given.stoppedBy, exact.stoppedBy);
                EXPECT_EQ(given.deviations, exact.deviations);
            }
        }
    }
    // The homometric set and its partner are both found, each with its mirror image.
    EXPECT_GE(solve(distances(testing::homometricPoints(4, 3, 5)), {.seed = 9}).solutions.size(),
              4u);
}

// ---- Errors -------------------------------------------------------------------------------

TEST(MeasuredDistances, BoundsThatCannotBeAreRefused) {
    struct Case {
        const char* name;
        Points values;
        Bound bound;
        bool refused;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const Points twoThreeFive{2, 3, 5};
    // clang-format off
    const Case cases[] = {
        {"a negative fraction", twoThreeFive, {0, -0.125}, true},
        {"a fraction of 1", twoThreeFive, {0, 1.0}, true},
        {"a fraction above 1", twoThreeFive, {0, 2.5}, true},
        {"a fraction that is not a number", twoThreeFive, {0, nan}, true},
        {"an infinite fraction", twoThreeFive, {0, infinity}, true},
        {"a negative infinite fraction", twoThreeFive, {0, -infinity}, true},
        {"a bound equal to the largest distance", twoThreeFive, {5}, true},
        {"a bound beyond it", twoThreeFive, {6}, true},
        {"the largest bound there is", twoThreeFive, {unlimited, 0.5}, true},
        {"both parts together reach it", twoThreeFive, {3, 0.5}, true},
        {"two points, the bound at the distance", {7}, {7}, true},
        {"a bound one below the largest distance", twoThreeFive, {4}, false},
        {"two points, one below", {7}, {6}, false},
        {"a fraction just below 1", twoThreeFive, {0, 0.999}, false},
        {"a fraction of -0", twoThreeFive, {0, -0.0}, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const Result result = solve(c.values, boundOptions(c.bound, 1));
            EXPECT_FALSE(c.refused) << "accepted";
            if (!c.refused) {
                const std::vector<std::string> found =
                    testing::lineFaults(c.values, c.bound, result, fittingSets(c.values, c.bound));
                EXPECT_TRUE(found.empty()) << joined(found);
            }
        } catch (const InvalidOption& e) {
            EXPECT_TRUE(c.refused) << "refused: " << e.what();
            EXPECT_GT(std::strlen(e.what()), 0u);
        }
    }
}

TEST(MeasuredDistances, BadDistancesStayBadInput) {
    struct Case {
        const char* name;
        Points values;
        const char* message;
    };
    const Case cases[] = {
        {"a zero", {0, 5, 5}, "all input values must be positive integers"},
        {"a count that is no n (n - 1) / 2", {1, 2}, "invalid number of distances"},
        // The largest value a bound takes is 2^32 - 1; exact input takes any.
        {"a value above 2^32 - 1",
         {3, 4294967293, 4294967296},
         "input values too large for an error bound"},
    };
    for (const Case& c : cases) {
        for (const Bound bound : {Bound{1}, Bound{0, 0.25}}) {
            try {
                solve(c.values, boundOptions(bound, 1));
                ADD_FAILURE() << "no exception: " << c.name;
            } catch (const InvalidInput& e) {
                EXPECT_STREQ(e.what(), c.message) << c.name;
            } catch (const std::exception& e) {
                ADD_FAILURE() << c.name << ": another exception: " << e.what();
            }
        }
    }
}

}  // namespace
}  // namespace spanfold
