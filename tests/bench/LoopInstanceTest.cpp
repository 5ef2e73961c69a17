// SPDX-License-Identifier: MIT
// The loop instances of loop_bench and generate_instance: their points and arcs (n (n - 1) of
// them, pairing up to the circumference, the library's own arcs of the same points), the
// clustered family's shape and the property that makes it hard, their seeds and words; and the
// canonical placement the benchmark compares the solve's solutions with.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <set>
#include <spanfold/spanfold.hpp>
#include <stdexcept>

#include "loop_instance.hpp"

namespace spanfold {
namespace {

using Points = std::vector<std::uint64_t>;

struct FamilyCase {
    const char* family;
    std::uint32_t n;
    std::uint64_t circumference;
    std::uint64_t seed;
};

// Every family, from one point to hundreds, on the smallest loops they fit and on the largest.
constexpr std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
const FamilyCase familyCases[] = {
    {"loop", 1, 1, 0},
    {"loop", 2, 2, 5},
    {"loop", 5, 5, 9},
    {"loop", 100, 1'000'000, 3},
    {"loop", 200, largest, 7},
    {"loop-clustered", 1, 56, 0},
    {"loop-clustered", 2, 56, 1},
    {"loop-clustered", 4, 1000, 2},
    {"loop-clustered", 6, 1000, 3},
    {"loop-clustered", 43, 1'000'000'000, 4},
    {"loop-clustered", 101, 2000, 5},
    {"loop-clustered", 150, largest, 6},
};

bench::LoopInstance make(const FamilyCase& c) {
    return bench::makeLoopFamily(
        {c.family, std::to_string(c.n), std::to_string(c.circumference), std::to_string(c.seed)});
}

// N distinct points ascending from 0, below L; n (n - 1) arcs, each below L, whose ascending
// list pairs the smallest with the largest and so on to L (every pair's two arcs), and which
// are the library's arcs of the same points.
TEST(LoopInstance, FamiliesGiveDistinctPointsAndTheirArcs) {
    for (const FamilyCase& c : familyCases) {
        SCOPED_TRACE(std::string(c.family) + " " + std::to_string(c.n));
        const bench::LoopInstance instance = make(c);
        const Points& p = instance.points;
        EXPECT_EQ(instance.circumference, c.circumference);
        ASSERT_EQ(p.size(), c.n);
        EXPECT_EQ(p.front(), 0u);
        EXPECT_TRUE(std::adjacent_find(p.begin(), p.end(), std::greater_equal<>()) == p.end());
        EXPECT_LT(p.back(), c.circumference);

        const Points arcs = bench::loopArcs(p, c.circumference);
        ASSERT_EQ(arcs.size(), std::size_t{c.n} * (c.n - 1));
        EXPECT_TRUE(std::is_sorted(arcs.begin(), arcs.end()));
        for (std::size_t i = 0; i < arcs.size(); ++i) {
            ASSERT_GT(arcs[i], 0u);
            ASSERT_EQ(arcs[i] + arcs[arcs.size() - 1 - i], c.circumference) << i;
        }
        EXPECT_EQ(arcs, spanfold::arcs(p, c.circumference));
    }
}

// Arcs worked out by hand: both ways round every pair, in any order of the points.
TEST(LoopInstance, ArcsGoBothWaysRound) {
    EXPECT_EQ(bench::loopArcs({0, 1, 3}, 7), (Points{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(bench::loopArcs({5, 0, 2}, 8), (Points{2, 3, 3, 5, 5, 6}));
    EXPECT_EQ(bench::loopArcs({0, 5}, 10), (Points{5, 5}));
    EXPECT_TRUE(bench::loopArcs({0}, 10).empty());
    EXPECT_TRUE(bench::loopArcs({}, 10).empty());
}

// The clustered family: a set equal to its own mirror image but for K free points (one more
// when N - 1 is odd modulo 5), each within K + 2 steps e of one of five cluster centres 0,
// +-D, +-2D with D in [L/7, L/6], the free ones at +-(D + i e), one for each i; a free
// point's arcs to the fixed part are the same from either side, and the arcs between two of
// the K free points, on the same side or on opposite ones, are all among the fixed part's
// arcs. Those two are what keep every choice of sides alive in a search.
TEST(LoopInstance, ClusteredPointsKeepEveryChoiceOfSidesAlive) {
    const FamilyCase cases[] = {{"loop-clustered", 31, 1'000'000, 1},
                                {"loop-clustered", 34, 1'000'000, 2},
                                {"loop-clustered", 52, 700'000'000'000, 3}};
    for (const FamilyCase& c : cases) {
        SCOPED_TRACE(c.n);
        const bench::LoopInstance instance = make(c);
        const std::uint64_t l = c.circumference;
        const std::uint64_t d = instance.centre;
        const std::uint64_t e = instance.step;
        EXPECT_GE(d, l / 7);
        EXPECT_LE(d, l / 6);
        ASSERT_GE(e, 1u);
        const std::uint64_t k = (c.n - 1) / 5;
        const std::uint64_t reach = (k + 2) * e;
        const std::set<std::uint64_t> all(instance.points.begin(), instance.points.end());
        Points fixed;
        Points free;
        std::set<std::uint64_t> levels;
        for (std::uint64_t p : instance.points) {
            const std::uint64_t x = std::min(p, l - p);
            const bool near =
                x <= reach || (x >= d && x - d <= reach) || (x >= 2 * d && x - 2 * d <= reach);
            EXPECT_TRUE(near) << p << " is in no cluster";
            if (p == 0 || all.count(l - p)) {
                fixed.push_back(p);
                continue;
            }
            free.push_back(p);
            ASSERT_TRUE(x > d && (x - d) % e == 0) << p;
            levels.insert((x - d) / e);
        }
        ASSERT_EQ(free.size(), k + (c.n - 1) % 5 % 2);
        ASSERT_EQ(levels.size(), free.size());
        EXPECT_EQ(*levels.begin(), 1u);
        EXPECT_EQ(*levels.rbegin(), free.size());

        const Points fixedArcs = bench::loopArcs(fixed, l);
        const std::set<std::uint64_t> fixedSet(fixedArcs.begin(), fixedArcs.end());
        auto arcsTo = [&](std::uint64_t x) {
            Points arcs;
            for (std::uint64_t f : fixed) {
                arcs.push_back((x + l - f) % l);
                arcs.push_back((f + l - x) % l);
            }
            std::sort(arcs.begin(), arcs.end());
            return arcs;
        };
        auto level = [&](std::uint64_t p) { return (std::min(p, l - p) - d) / e; };
        for (std::size_t i = 0; i < free.size(); ++i) {
            EXPECT_EQ(arcsTo(free[i]), arcsTo(l - free[i])) << free[i];
            for (std::size_t j = 0; j < i; ++j) {
                if (level(free[i]) > k || level(free[j]) > k) continue;
                for (std::uint64_t other : {free[j], l - free[j]}) {
                    for (std::uint64_t arc :
                         {(free[i] + l - other) % l, (other + l - free[i]) % l}) {
                        EXPECT_EQ(fixedSet.count(arc), 1u)
                            << free[i] << " and " << other << ": " << arc;
                    }
                }
            }
        }
    }
}

// The free points' sides follow the seed: across seeds each free point stands on both sides.
TEST(LoopInstance, ClusteredSidesVaryWithTheSeed) {
    const std::uint64_t l = 1'000'000'007;
    std::set<std::uint64_t> below;  // levels seen on the side below L / 2
    std::set<std::uint64_t> above;
    for (std::uint64_t seed = 0; seed < 20; ++seed) {
        const bench::LoopInstance instance = bench::clusteredLoop(21, l, seed);
        EXPECT_EQ(instance.points, bench::clusteredLoop(21, l, seed).points);
        for (std::uint64_t p : instance.points) {
            const std::uint64_t x = std::min(p, l - p);
            if (x > instance.centre && x - instance.centre <= 4 * instance.step) {
                (p < l / 2 ? below : above).insert((x - instance.centre) / instance.step);
            }
        }
    }
    EXPECT_EQ(below, (std::set<std::uint64_t>{1, 2, 3, 4}));
    EXPECT_EQ(above, below);
}

// The same words give the same points; another seed, N, L or family other points; the words
// give what the functions give; bad words are refused.
TEST(LoopInstance, InstancesAreDrawnFromTheirSeed) {
    const Points a = bench::randomLoop(50, 100'000, 4).points;
    EXPECT_EQ(bench::randomLoop(50, 100'000, 4).points, a);
    EXPECT_NE(bench::randomLoop(50, 100'000, 5).points, a);
    EXPECT_NE(bench::randomLoop(50, 100'001, 4).points, a);
    EXPECT_EQ(bench::makeLoopFamily({"loop", "50", "100000", "4"}).points, a);
    EXPECT_EQ(bench::makeLoopFamily({"loop-clustered", "50", "100000", "4"}).points,
              bench::clusteredLoop(50, 100'000, 4).points);
    EXPECT_NE(bench::clusteredLoop(50, 100'000, 4).points, a);

    const std::vector<std::vector<std::string>> bad = {
        {"loop", "5", "4", "1"},                 // more points than positions
        {"loop", "0", "10", "1"},                // no points
        {"loop", "5", "x", "1"},                 // not a number
        {"loop", "5", "", "1"},                  // empty
        {"loop", "5", "100"},                    // no seed
        {"loop", "5", "100", "1", "2"},          // one word too many
        {"loop", "4294967296", "100", "1"},      // N beyond 32 bits
        {"loop-clustered", "6", "55", "1"},      // L too small for the clusters
        {"loop-clustered", "100", "500", "1"},   // the same, with more points
        {"loop-clustered", "-6", "1000", "1"}};  // not a count
    for (const auto& words : bad) {
        EXPECT_THROW(bench::makeLoopFamily(words), std::invalid_argument)
            << words[0] << " " << words[1] << " " << words[2];
    }
}

// Every placement of a set with a point at 0, clockwise from each point and counterclockwise.
Points smallestPlacementByHand(const Points& points, std::uint64_t l) {
    Points best;
    for (std::uint64_t from : points) {
        for (bool clockwise : {true, false}) {
            Points placement;
            for (std::uint64_t p : points) {
                placement.push_back(clockwise ? (p + l - from) % l : (from + l - p) % l);
            }
            std::sort(placement.begin(), placement.end());
            if (best.empty() || placement < best) best = placement;
        }
    }
    return best;
}

// The canonical placement is the smallest of all 2n, found by trying each; on sets with
// symmetries (regular polygons, a set its own rotation, its own mirror image), on random sets
// with many equal gaps, and on every placement of the same set.
TEST(LoopInstance, CanonicalPlacementIsTheSmallestOfAll) {
    struct Case {
        Points points;
        std::uint64_t l;
    };
    const Case cases[] = {{{0}, 5},
                          {{3}, 5},
                          {{0, 4}, 10},
                          {{0, 3, 6, 9}, 12},
                          {{0, 1, 6, 7}, 12},
                          {{0, 1, 3, 7, 9, 10}, 12},
                          {{2, 5, 11, 17, 30}, 31},
                          {{0, 1, 2, 4, 5, 6, 8, 9, 10}, 12}};
    for (const Case& c : cases) {
        EXPECT_EQ(bench::canonicalPlacement(c.points, c.l), smallestPlacementByHand(c.points, c.l))
            << c.points.size() << " points on " << c.l;
    }
    EXPECT_TRUE(bench::canonicalPlacement({}, 5).empty());
    EXPECT_EQ(bench::canonicalPlacement({0, 2, 5}, 8), (Points{0, 2, 5}));
    EXPECT_EQ(bench::canonicalPlacement({0, 3, 5}, 8), (Points{0, 2, 5}));
    EXPECT_EQ(bench::canonicalPlacement({1, 4, 6}, 8), (Points{0, 2, 5}));

    std::mt19937_64 generator(11);
    for (int trial = 0; trial < 400; ++trial) {
        const std::uint64_t l = 4 + generator() % 20;
        std::set<std::uint64_t> chosen;
        const std::uint64_t n = 1 + generator() % l;
        while (chosen.size() < n) chosen.insert(generator() % l);
        Points points(chosen.begin(), chosen.end());
        std::shuffle(points.begin(), points.end(), generator);
        const Points expected = smallestPlacementByHand(points, l);
        EXPECT_EQ(bench::canonicalPlacement(points, l), expected) << trial;
        for (std::uint64_t& p : points) p = (l - p + 3) % l;  // a reflection and a rotation
        EXPECT_EQ(bench::canonicalPlacement(points, l), expected) << trial;
    }
}

// The smallest rotation's start, against trying every start, on sequences full of repeats.
TEST(LoopInstance, SmallestRotationBeatsEveryOther) {
    std::mt19937_64 generator(5);
    for (int trial = 0; trial < 2000; ++trial) {
        Points s(static_cast<std::size_t>(1 + generator() % 12));
        const std::uint64_t values = 1 + generator() % 3;
        for (std::uint64_t& x : s) x = generator() % values;
        if (trial % 5 == 0) {  // periodic: a block repeated
            const auto block = static_cast<std::size_t>(1 + generator() % 3);
            for (std::size_t i = block; i < s.size(); ++i) s[i] = s[i - block];
        }
        auto rotation = [&](std::size_t start) {
            Points r;
            for (std::size_t k = 0; k < s.size(); ++k) r.push_back(s[(start + k) % s.size()]);
            return r;
        };
        Points best = rotation(0);
        for (std::size_t start = 1; start < s.size(); ++start)
            best = std::min(best, rotation(start));
        const std::size_t start = bench::smallestRotation(s);
        ASSERT_LT(start, s.size());
        EXPECT_EQ(rotation(start), best) << trial;
    }
}

}  // namespace
}  // namespace spanfold
