// SPDX-License-Identifier: MIT
// Points on a loop, for the circular solve (Options::circle): the benchmark loop_bench and the
// instance generator (generate_instance loop ..., loop-clustered ...) both draw them here, so
// any instance the benchmark runs can be written out and run again.
//
//   loop N L SEED            0 and N - 1 distinct points uniform in [1, L - 1]
//   loop-clustered N L SEED  a set equal to its own mirror image (x -> L - x) in five tight
//                            clusters, at 0, +-D and +-2D for a D near L / 6, plus K = (N - 1)
//                            / 5 "free" points, the i-th of which stands at D + i e or at its
//                            mirror image, L - D - i e, as the seed says
//
// The clustered set is the turnpike's hard family carried onto the loop. Its fixed part is
//     0,  +-i e  (the cluster at 0),  +-(2D + i e)  (the clusters at +-2D),   i = 1..K
// and a free point x at +-(D + i e) has the same arcs to it on either side, since the fixed
// part is its own mirror image. Two free points give arcs of +-(i - j) e when on the same side
// and +-(2D + (i + j) e) when on opposite sides, and the fixed part has both kinds many times
// over (the arcs within a cluster, and those from -j e up to 2D + i e): so every choice of
// sides passes the checks against the points placed so far for a long time, and only the last
// free points tell the true sides from the others. With N - 1 not a multiple of 5 the rest
// are a pair more of the clusters at +-2D, +-(2D + (K + 1) e) and so on, and, when one is
// left over, one more free point at +-(D + (K + 1) e).
//
// Everything is drawn from std::mt19937_64 through noisy_instance.hpp's integer draw, so every
// standard library draws the same instances. The generator starts from a seed mixed from the
// family, N, L and SEED.
//
// Below them, the arcs of a point set and the canonical placement of its class under rotation
// and reflection, which is how the circular solve reports a solution.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "noisy_instance.hpp"

namespace spanfold::bench {

enum class LoopFamily : std::uint64_t { random = 0x6c6f6f70, clustered = 0x636c7573 };

struct LoopInstance {
    std::vector<std::uint64_t> points;  // ascending, the first 0, all below the circumference
    std::uint64_t circumference = 0;
    std::uint64_t centre = 0;  // the clustered family's D, 0 for the random family
    std::uint64_t step = 0;    // the clustered family's e, 0 for the random family
};

inline Generator loopGenerator(LoopFamily family, std::uint64_t n, std::uint64_t circumference,
                               std::uint64_t seed) {
    std::uint64_t h = scramble(seed);
    for (std::uint64_t part : {static_cast<std::uint64_t>(family), n, circumference}) {
        h = scramble(h ^ part);
    }
    return Generator(h);
}

// 0 and n - 1 distinct points uniform in [1, L - 1], ascending.
inline LoopInstance randomLoop(std::uint32_t n, std::uint64_t circumference, std::uint64_t seed) {
    if (n < 1) throw std::invalid_argument("N must be at least 1");
    if (circumference < n) throw std::invalid_argument("more points than positions");
    Generator generator = loopGenerator(LoopFamily::random, n, circumference, seed);
    LoopInstance instance{{0}, circumference, 0, 0};
    std::unordered_set<std::uint64_t> seen;
    while (instance.points.size() < n) {
        const std::uint64_t p = 1 + uniformBelow(generator, circumference - 1);
        if (seen.insert(p).second) instance.points.push_back(p);
    }
    std::sort(instance.points.begin(), instance.points.end());
    return instance;
}

// The clustered family (see the head of this file), ascending.
inline LoopInstance clusteredLoop(std::uint32_t n, std::uint64_t circumference,
                                  std::uint64_t seed) {
    if (n < 1) throw std::invalid_argument("N must be at least 1");
    const std::uint64_t k = (n - 1) / 5;
    const std::uint64_t rest = (n - 1) % 5;
    // Offsets within a cluster reach (K + 2) e; the clusters keep four times that apart.
    const std::uint64_t reach = k + 2;
    const std::uint64_t low = circumference / 7;
    const std::uint64_t high = circumference / 6;
    if (low / (4 * reach) < 1) throw std::invalid_argument("L too small for N clustered points");
    Generator generator = loopGenerator(LoopFamily::clustered, n, circumference, seed);
    const std::uint64_t d = low + uniformBelow(generator, high - low + 1);
    const std::uint64_t e = 1 + uniformBelow(generator, low / (4 * reach));
    const std::uint64_t l = circumference;
    LoopInstance instance{{0}, circumference, d, e};
    auto pair = [&](std::uint64_t x) {
        instance.points.push_back(x);
        instance.points.push_back(l - x);
    };
    for (std::uint64_t i = 1; i <= k; ++i) {
        pair(i * e);
        pair(2 * d + i * e);
        const std::uint64_t free = d + i * e;
        instance.points.push_back(uniformBelow(generator, 2) ? free : l - free);
    }
    for (std::uint64_t i = 1; i <= rest / 2; ++i) pair(2 * d + (k + i) * e);
    if (rest % 2) {
        const std::uint64_t free = d + (k + 1) * e;
        instance.points.push_back(uniformBelow(generator, 2) ? free : l - free);
    }
    std::sort(instance.points.begin(), instance.points.end());
    return instance;
}

// All n (n - 1) clockwise arcs between ordered pairs of the distinct `points`, ascending: each
// pair's gap one way round and the rest of the loop the other way.
inline std::vector<std::uint64_t> loopArcs(const std::vector<std::uint64_t>& points,
                                           std::uint64_t circumference) {
    std::vector<std::uint64_t> arcs;
    arcs.reserve(points.size() * (points.size() - (points.empty() ? 0 : 1)));
    for (std::size_t i = 0; i < points.size(); ++i) {
        for (std::size_t j = i + 1; j < points.size(); ++j) {
            const std::uint64_t gap =
                points[i] < points[j] ? points[j] - points[i] : points[i] - points[j];
            arcs.push_back(gap);
            arcs.push_back(circumference - gap);
        }
    }
    std::sort(arcs.begin(), arcs.end());
    return arcs;
}

// The start of the lexicographically smallest rotation of a cyclic sequence, in linear time:
// i and j are the two best starts still standing and k the length they agree on; where they
// part, the start with the larger value is beaten, and so is every start within k of it.
inline std::size_t smallestRotation(const std::vector<std::uint64_t>& s) {
    const std::size_t n = s.size();
    std::size_t i = 0;
    std::size_t j = 1;
    std::size_t k = 0;
    while (i < n && j < n && k < n) {
        const std::uint64_t a = s[(i + k) % n];
        const std::uint64_t b = s[(j + k) % n];
        if (a == b) {
            ++k;
            continue;
        }
        if (a > b) {
            i += k + 1;
        } else {
            j += k + 1;
        }
        if (i == j) ++j;
        k = 0;
    }
    return std::min(i, j);
}

// The class of `points` (distinct, below the circumference, any order) as the circular solve
// reports it: the lexicographically smallest of its 2n placements with a point at 0, each the
// positions clockwise from one point (a rotation) or counterclockwise (a reflection),
// ascending. Positions grow with the gaps between neighbours, so comparing placements is
// comparing their sequences of gaps, and the smallest placement starts at the smallest
// rotation of the gaps clockwise or of the gaps counterclockwise.
inline std::vector<std::uint64_t> canonicalPlacement(std::vector<std::uint64_t> points,
                                                     std::uint64_t circumference) {
    if (points.size() < 2) return std::vector<std::uint64_t>(points.size(), 0);
    std::sort(points.begin(), points.end());
    const std::size_t n = points.size();
    std::vector<std::uint64_t> clockwise(n);
    for (std::size_t i = 0; i + 1 < n; ++i) clockwise[i] = points[i + 1] - points[i];
    clockwise[n - 1] = circumference - points[n - 1] + points[0];
    const std::vector<std::uint64_t> counter(clockwise.rbegin(), clockwise.rend());
    const std::size_t a = smallestRotation(clockwise);
    const std::size_t b = smallestRotation(counter);
    bool useCounter = false;
    for (std::size_t k = 0; k < n; ++k) {
        const std::uint64_t x = clockwise[(a + k) % n];
        const std::uint64_t y = counter[(b + k) % n];
        if (x != y) {
            useCounter = y < x;
            break;
        }
    }
    const std::vector<std::uint64_t>& gaps = useCounter ? counter : clockwise;
    const std::size_t start = useCounter ? b : a;
    std::vector<std::uint64_t> placement(n);
    for (std::size_t k = 1; k < n; ++k) placement[k] = placement[k - 1] + gaps[(start + k - 1) % n];
    return placement;
}

// ---- The generator's families -------------------------------------------------------------

inline bool isLoopFamily(const std::string& family) {
    return family == "loop" || family == "loop-clustered";
}

// loop N L SEED or loop-clustered N L SEED, from the generator's command-line words.
inline LoopInstance makeLoopFamily(const std::vector<std::string>& words) {
    if (words.empty() || !isLoopFamily(words[0])) throw std::invalid_argument("not a loop");
    if (words.size() != 4) throw std::invalid_argument("loop families take N L SEED");
    std::uint64_t values[3] = {};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string& w = words[i + 1];
        const auto [end, error] = std::from_chars(w.data(), w.data() + w.size(), values[i]);
        if (w.empty() || error != std::errc() || end != w.data() + w.size()) {
            throw std::invalid_argument("not a number: " + w);
        }
    }
    if (values[0] > 0xffffffffu) throw std::invalid_argument("N too large");
    const auto n = static_cast<std::uint32_t>(values[0]);
    return words[0] == "loop" ? randomLoop(n, values[1], values[2])
                              : clusteredLoop(n, values[1], values[2]);
}

}  // namespace spanfold::bench
