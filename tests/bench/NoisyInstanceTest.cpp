// SPDX-License-Identifier: MIT
// The noisy instances of measured_bench and generate_instance: their shape, the spread and the
// bounds of their errors, their seeds, the same draws on every standard library; and the two
// judgements the benchmark makes of a solution, recovery and the largest deviation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <stdexcept>

#include "noisy_instance.hpp"
#include "support/PointSets.hpp"

namespace spanfold {
namespace {

std::int64_t errorOf(std::uint64_t measured, std::uint64_t exact) {
    return static_cast<std::int64_t>(measured) - static_cast<std::int64_t>(exact);
}

// Every pair's exact and measured value, the ends, the count, the tolerance; a measured value
// is at least 1 and no farther from its truth than a Box-Muller draw can reach (|z| < 8.6).
TEST(NoisyInstance, GaussianInstanceHasItsShape) {
    struct Case {
        std::uint32_t n;
        std::uint64_t span;
        double sigma;
    };
    // One pair; errors small beside the distances; errors far larger than the distances.
    for (const Case& c : {Case{2, 1, 0.0}, Case{40, 2000, 3.0}, Case{12, 15, 30.0}}) {
        const bench::NoisyInstance instance = bench::gaussianInstance(c.n, c.span, c.sigma, 3);
        const std::vector<std::uint64_t>& p = instance.points;
        ASSERT_EQ(p.size(), c.n);
        EXPECT_EQ(p.front(), 0u);
        EXPECT_EQ(p.back(), c.span);
        EXPECT_TRUE(std::adjacent_find(p.begin(), p.end(), std::greater_equal<>()) == p.end());
        EXPECT_EQ(instance.exact, testing::pairwiseDistances(p));
        ASSERT_EQ(instance.measured.size(), std::size_t{c.n} * (c.n - 1) / 2);
        EXPECT_EQ(instance.tolerance, static_cast<std::uint64_t>(std::llround(5 * c.sigma)));
        std::uint64_t largest = 0;
        std::size_t raised = 0;
        for (std::size_t i = 0; i < instance.measured.size(); ++i) {
            const std::uint64_t m = instance.measured[i];
            const std::uint64_t x = instance.exact[i];
            EXPECT_GE(m, 1u);
            const auto error = static_cast<std::uint64_t>(std::abs(errorOf(m, x)));
            EXPECT_LE(static_cast<double>(error), 8.6 * c.sigma + 1) << m << " for " << x;
            largest = std::max(largest, error);
            if (m == 1 && x > 1) ++raised;
        }
        EXPECT_EQ(instance.largestError, largest);
        if (c.sigma == 0.0) {
            EXPECT_EQ(instance.measured, instance.exact);
        }
        // Errors of twice the span pull about half the values below 1.
        if (c.sigma > 2.0 * static_cast<double>(c.span)) {
            EXPECT_GT(raised, 10u);
        }
        std::vector<std::uint64_t> sorted = instance.measured;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(instance.problem(), sorted);
    }
}

// The errors of 44,850 pairs: centred, with the spread of N(0, 16) rounded (variance
// 16 + 1/12), and as many within one sigma as a normal law puts there (|z| < 1.125 after
// rounding: 73.9 %, where a uniform law of the same spread puts 64 %); and each error
// uncorrelated with the next, which a Box-Muller pair's two halves must be.
TEST(NoisyInstance, GaussianErrorsHaveTheAskedSpread) {
    const bench::NoisyInstance instance = bench::gaussianInstance(300, 1'000'000'000, 4.0, 0);
    double sum = 0.0;
    double squares = 0.0;
    std::size_t withinSigma = 0;
    double products = 0.0;
    double previous = 0.0;
    const auto count = static_cast<double>(instance.measured.size());
    for (std::size_t i = 0; i < instance.measured.size(); ++i) {
        ASSERT_GT(instance.exact[i], 40u) << "a value near 0 would be raised";
        const auto e = static_cast<double>(errorOf(instance.measured[i], instance.exact[i]));
        sum += e;
        squares += e * e;
        if (std::abs(e) <= 4.0) ++withinSigma;
        products += e * previous;
        previous = e;
    }
    const double mean = sum / count;
    EXPECT_NEAR(mean, 0.0, 0.1);
    const double variance = squares / count - mean * mean;
    EXPECT_NEAR(std::sqrt(variance), 4.0104, 0.12);
    EXPECT_NEAR((products / (count - 1) - mean * mean) / variance, 0.0, 0.05);
    EXPECT_NEAR(static_cast<double>(withinSigma) / count, 0.7394, 0.02);
}

// Uniform errors stay within [-E, E], take every value there about equally often, and give
// the tolerance E; a map's points are moved to start at 0 before they are measured.
TEST(NoisyInstance, UniformErrorsStayWithinTheBoundAndTakeEveryValue) {
    const bench::NoisyInstance instance = bench::uniformInstance(100, 1'000'000, 3, 5);
    EXPECT_EQ(instance.tolerance, 3u);
    EXPECT_EQ(instance.points.back(), 1'000'000u);
    std::map<std::int64_t, std::size_t> seen;
    for (std::size_t i = 0; i < instance.measured.size(); ++i) {
        ++seen[errorOf(instance.measured[i], instance.exact[i])];
    }
    ASSERT_EQ(seen.size(), 7u);
    EXPECT_EQ(seen.begin()->first, -3);
    EXPECT_EQ(seen.rbegin()->first, 3);
    for (const auto& [error, times] : seen) {
        EXPECT_GT(times, 4950 / 7 * 8 / 10) << error;
        EXPECT_LT(times, 4950 / 7 * 12 / 10) << error;
    }
    EXPECT_EQ(instance.largestError, 3u);

    const bench::NoisyInstance map = bench::uniformlyMeasured({5, 6, 20, 45}, 2, 0);
    EXPECT_EQ(map.points, (std::vector<std::uint64_t>{0, 1, 15, 40}));
    EXPECT_EQ(map.exact, testing::pairwiseDistances(map.points));
    EXPECT_EQ(map.tolerance, 2u);
    EXPECT_LE(map.largestError, 2u);
    for (std::uint64_t m : map.measured) EXPECT_GE(m, 1u);
}

// The same words give the same instance; another index or base seed another one; the
// generator's words give the benchmark's instance; bad words are refused.
TEST(NoisyInstance, InstancesAreDrawnFromTheirSeed) {
    const bench::NoisyInstance a = bench::gaussianInstance(40, 2000, 3.0, 2);
    EXPECT_EQ(bench::gaussianInstance(40, 2000, 3.0, 2).measured, a.measured);
    EXPECT_NE(bench::gaussianInstance(40, 2000, 3.0, 3).points, a.points);
    EXPECT_NE(bench::gaussianInstance(40, 2000, 3.0, 2, 9).points, a.points);
    EXPECT_NE(bench::gaussianInstance(40, 2000, 3.5, 2).measured, a.measured);

    const bench::NoisyInstance fromWords =
        bench::makeNoisyFamily({"noisy", "40", "2000", "3", "2"});
    EXPECT_EQ(fromWords.points, a.points);
    EXPECT_EQ(fromWords.measured, a.measured);
    EXPECT_EQ(fromWords.seed, a.seed);
    EXPECT_EQ(bench::makeNoisyFamily({"noisy", "40", "2000", "3", "2", "9"}).measured,
              bench::gaussianInstance(40, 2000, 3.0, 2, 9).measured);
    EXPECT_EQ(bench::makeNoisyFamily({"noisy-uniform", "30", "500", "2", "4"}).measured,
              bench::uniformInstance(30, 500, 2, 4).measured);

    for (const std::vector<std::string>& words :
         std::vector<std::vector<std::string>>{{"noisy", "40", "2000", "x", "2"},
                                               {"noisy", "40", "2000", "3"},
                                               {"noisy", "1", "2000", "3", "0"},
                                               {"noisy", "40", "30", "3", "0"},
                                               {"noisy", "40", "2000", "-1", "0"},
                                               {"noisy-uniform", "4", "10", "11", "0"},
                                               {"noisy", "40", "2000", "3", "2", "9", "9"}}) {
        EXPECT_THROW(bench::makeNoisyFamily(words), std::invalid_argument) << words[3];
    }
}

// The draws go through std::mt19937_64, whose sequence the standard fixes, and through the
// header's own integer arithmetic, not the standard library's distributions: these values are
// the same on every library, and a Windows build (libstdc++ of MinGW, or Microsoft's) must
// draw them too.
TEST(NoisyInstance, TheDrawsAreTheSameOnEveryStandardLibrary) {
    bench::Generator generator(42);
    std::vector<std::uint64_t> below;
    for (int i = 0; i < 8; ++i) below.push_back(bench::uniformBelow(generator, 10));
    EXPECT_EQ(below, (std::vector<std::uint64_t>{6, 4, 0, 2, 1, 8, 6, 4}));
    EXPECT_EQ(bench::gaussianInstance(6, 100, 2.0, 0).points,
              (std::vector<std::uint64_t>{0, 24, 26, 65, 77, 100}));
    const bench::NoisyInstance uniform = bench::uniformInstance(5, 30, 2, 0);
    EXPECT_EQ(uniform.points, (std::vector<std::uint64_t>{0, 14, 16, 26, 30}));
    EXPECT_EQ(uniform.measured, (std::vector<std::uint64_t>{12, 18, 24, 32, 4, 11, 16, 11, 14, 3}));
}

// Within t of the truth at every point, or of its mirror image at every point; a solution
// near the truth at some points and near the mirror image at the others is not.
TEST(NoisyInstance, RecoveryIsClosenessToTheTruthOrItsMirrorImage) {
    const std::vector<std::uint64_t> truth{0, 10, 25, 40};  // mirror image: 0 15 30 40
    EXPECT_TRUE(bench::recovers({0, 10, 25, 40}, truth, 0));
    EXPECT_TRUE(bench::recovers({0, 12, 23, 42}, truth, 2));
    EXPECT_FALSE(bench::recovers({0, 12, 23, 42}, truth, 1));
    EXPECT_TRUE(bench::recovers({0, 15, 30, 40}, truth, 0));
    EXPECT_TRUE(bench::recovers({1, 13, 32, 38}, truth, 2));
    EXPECT_FALSE(bench::recovers({0, 13, 25, 40}, truth, 2));
    EXPECT_FALSE(bench::recovers({0, 10, 30, 40}, truth, 2));
    EXPECT_FALSE(bench::recovers({0, 10, 25}, truth, 5));
    EXPECT_FALSE(bench::recovers({0, 10, 20, 25, 40}, truth, 5));
}

// The largest deviation of the best matching, against every matching tried on small sets.
TEST(NoisyInstance, LargestDeviationIsTheBestMatchings) {
    std::mt19937_64 generator(7);
    for (std::uint64_t trial = 0; trial < 40; ++trial) {
        const bench::NoisyInstance instance = bench::uniformInstance(4, 60, trial % 7, trial);
        const std::vector<std::uint64_t> line = instance.problem();
        // A candidate near the truth: each inner point moved by up to 4.
        std::vector<std::uint64_t> candidate = instance.points;
        for (std::size_t i = 1; i + 1 < candidate.size(); ++i) {
            const auto moved = static_cast<std::int64_t>(candidate[i] + generator() % 9) - 4;
            candidate[i] = static_cast<std::uint64_t>(std::clamp<std::int64_t>(moved, 1, 59));
        }
        std::sort(candidate.begin(), candidate.end());
        std::vector<std::uint64_t> own = testing::pairwiseDistances(candidate);
        std::sort(own.begin(), own.end());
        std::uint64_t best = ~std::uint64_t{0};
        do {
            std::uint64_t worst = 0;
            for (std::size_t i = 0; i < own.size(); ++i) {
                worst =
                    std::max(worst, static_cast<std::uint64_t>(std::abs(errorOf(own[i], line[i]))));
            }
            best = std::min(best, worst);
        } while (std::next_permutation(own.begin(), own.end()));
        EXPECT_EQ(bench::largestDeviation(candidate, line), best) << trial;
    }
    EXPECT_FALSE(bench::largestDeviation({0, 3, 7}, {3, 4, 7, 8}).has_value());
    EXPECT_EQ(bench::largestDeviation({0, 3, 7}, {3, 4, 7}), 0u);
    EXPECT_EQ(bench::largestDeviation({0, 3, 7}, {2, 6, 9}), 2u);
}

}  // namespace
}  // namespace spanfold
