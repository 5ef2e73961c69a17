// SPDX-License-Identifier: MIT
// Noisy instances: a random point set, all its pairwise distances, and those distances as a
// measurement would give them, each moved by an error drawn from a seed. The measured-distance
// benchmark (measured_bench) and the instance generator (generate_instance noisy ...) both draw
// them here, so any instance the benchmark runs can be written out and run again.
//
//   points    0 and SPAN as the two ends, and N - 2 distinct inner points uniform in
//             [1, SPAN - 1]: the ends are fixed, as in the published noisy benchmarks, so
//             every instance of a row has the same width
//   errors    Gaussian, N(0, SIGMA^2) rounded to the nearest integer, with the tolerance
//             t = round(5 SIGMA); or uniform integers in [-E, E], with t = E
//   measured  each distance plus its error, raised to 1 where that falls below 1 (the solver
//             takes positive values only; raising only brings a value closer to its truth)
//
// Everything is drawn from std::mt19937_64, whose sequence the C++ standard fixes, through this
// file's own integer and normal draws: the standard library's distributions may differ from
// one library to the next, these do not, so Linux and Windows builds draw the same instances.
// (The normal draw goes through std::log, std::sqrt, std::cos and std::sin; a last-bit
// difference between two maths libraries could only move an error that sits exactly on a
// rounding boundary.)
//
// A loop's instance has one point at 0 and N - 1 others uniform in [1, L - 1], and both arcs of
// every pair measured with Gaussian errors as above.
//
// An instance's generator starts from a seed mixed from the base seed, the kind of error, N,
// SPAN, the error's size (SIGMA in thousandths, or E) and the instance's index.
//
// Below them, how the benchmark judges what a solve reports: whether a solution recovers the
// truth, and the largest deviation of its distances from the measured values.
#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <spanfold/spanfold.hpp>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

namespace spanfold::bench {

using Generator = std::mt19937_64;

// The base seed the benchmark and the generator use unless told another.
inline constexpr std::uint64_t defaultNoisySeed = 1;

// Spans beyond this are refused, so a distance plus its error never wraps.
inline constexpr std::uint64_t largestNoisySpan = std::uint64_t{1} << 62;

enum class ErrorKind : std::uint64_t { gaussian = 1, uniform = 2, map = 3, loopGaussian = 4 };

// The splitmix64 finaliser: every bit of the result depends on every bit of x.
inline std::uint64_t scramble(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15u;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9u;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebu;
    return x ^ (x >> 31);
}

inline std::uint64_t instanceSeed(std::uint64_t seed, ErrorKind kind, std::uint64_t n,
                                  std::uint64_t span, std::uint64_t level, std::uint64_t index) {
    std::uint64_t h = scramble(seed);
    for (std::uint64_t part : {static_cast<std::uint64_t>(kind), n, span, level, index}) {
        h = scramble(h ^ part);
    }
    return h;
}

// Uniform in [0, bound), bound >= 1, without bias: draws below 2^64 mod bound are thrown back,
// so the ones kept cover each remainder equally often.
inline std::uint64_t uniformBelow(Generator& generator, std::uint64_t bound) {
    const std::uint64_t low = (0 - bound) % bound;
    for (;;) {
        const std::uint64_t x = generator();
        if (x >= low) return x % bound;
    }
}

// Uniform in [-e, e].
inline std::int64_t uniformError(Generator& generator, std::uint64_t e) {
    return static_cast<std::int64_t>(uniformBelow(generator, 2 * e + 1)) -
           static_cast<std::int64_t>(e);
}

// Standard normal values by the Box-Muller transform, two from each pair of uniforms; the
// second is kept for the next call.
class NormalDraw {
public:
    double operator()(Generator& generator) {
        if (hasSpare_) {
            hasSpare_ = false;
            return spare_;
        }
        constexpr double unit = 1.0 / 9007199254740992.0;  // 2^-53
        // u1 in (0, 1], so its logarithm is finite; u2 in [0, 1).
        const double u1 = static_cast<double>((generator() >> 11) + 1) * unit;
        const double u2 = static_cast<double>(generator() >> 11) * unit;
        const double radius = std::sqrt(-2.0 * std::log(u1));
        const double angle = 2.0 * 3.14159265358979323846 * u2;
        spare_ = radius * std::sin(angle);
        hasSpare_ = true;
        return radius * std::cos(angle);
    }

private:
    bool hasSpare_ = false;
    double spare_ = 0.0;
};

// A distance as measured with `error`, at least 1.
inline std::uint64_t measuredValue(std::uint64_t exact, std::int64_t error) {
    if (error >= 0) return exact + static_cast<std::uint64_t>(error);
    const std::uint64_t down = 0 - static_cast<std::uint64_t>(error);
    return down >= exact ? 1 : exact - down;
}

// 0, SPAN and n - 2 distinct points between them, ascending.
inline std::vector<std::uint64_t> pointsWithEnds(std::uint32_t n, std::uint64_t span,
                                                 Generator& generator) {
    if (n < 2) throw std::invalid_argument("N must be at least 2");
    if (span < 1 || span > largestNoisySpan) throw std::invalid_argument("SPAN out of range");
    if (n - 2 > span - 1) throw std::invalid_argument("more points than positions");
    std::vector<std::uint64_t> points{0, span};
    std::unordered_set<std::uint64_t> seen;
    while (points.size() < n) {
        const std::uint64_t p = 1 + uniformBelow(generator, span - 1);
        if (seen.insert(p).second) points.push_back(p);
    }
    std::sort(points.begin(), points.end());
    return points;
}

inline std::uint64_t gaussianTolerance(double sigma) {
    return static_cast<std::uint64_t>(std::llround(5.0 * sigma));
}

struct NoisyInstance {
    std::vector<std::uint64_t> points;    // the truth, ascending from 0
    std::uint64_t loop = 0;               // on a loop, its circumference; 0 on a line
    std::vector<std::uint64_t> exact;     // its distances, pair by pair (i < j, i outer), or
                                          // on a loop its arcs, both of each pair
    std::vector<std::uint64_t> measured;  // the same pairs' values as measured
    std::uint64_t tolerance = 0;          // t
    std::uint64_t largestError = 0;       // the largest |measured - exact|, the raise included
    std::uint64_t seed = 0;               // the seed its generator started from

    // The measured values ascending: the problem line.
    std::vector<std::uint64_t> problem() const {
        std::vector<std::uint64_t> line = measured;
        std::sort(line.begin(), line.end());
        return line;
    }
};

// Fills `exact` and `measured` from `points`, drawing each pair's error with `error`.
template <typename ErrorDraw>
void measurePairs(NoisyInstance& instance, ErrorDraw&& error) {
    const std::vector<std::uint64_t>& p = instance.points;
    instance.exact.reserve(p.size() * (p.size() - 1) / 2);
    instance.measured.reserve(instance.exact.capacity());
    for (std::size_t i = 0; i < p.size(); ++i) {
        for (std::size_t j = i + 1; j < p.size(); ++j) {
            const std::uint64_t d = p[j] - p[i];
            const std::uint64_t m = measuredValue(d, error());
            instance.exact.push_back(d);
            instance.measured.push_back(m);
            instance.largestError = std::max(instance.largestError, m > d ? m - d : d - m);
        }
    }
}

inline NoisyInstance gaussianInstance(std::uint32_t n, std::uint64_t span, double sigma,
                                      std::uint64_t index, std::uint64_t seed = defaultNoisySeed) {
    if (!(sigma >= 0.0 && sigma <= 1e12)) throw std::invalid_argument("SIGMA out of range");
    const auto milli = static_cast<std::uint64_t>(std::llround(sigma * 1000.0));
    NoisyInstance instance;
    instance.seed = instanceSeed(seed, ErrorKind::gaussian, n, span, milli, index);
    Generator generator(instance.seed);
    instance.points = pointsWithEnds(n, span, generator);
    instance.tolerance = gaussianTolerance(sigma);
    NormalDraw normal;
    measurePairs(instance, [&] { return std::llround(sigma * normal(generator)); });
    return instance;
}

// N points on a loop of circumference L, one at 0 and N - 1 distinct others uniform in
// [1, L - 1]; both arcs of every pair measured, each with its own Gaussian error.
inline NoisyInstance gaussianLoopInstance(std::uint32_t n, std::uint64_t loop, double sigma,
                                          std::uint64_t index,
                                          std::uint64_t seed = defaultNoisySeed) {
    if (!(sigma >= 0.0 && sigma <= 1e12)) throw std::invalid_argument("SIGMA out of range");
    if (n < 2) throw std::invalid_argument("N must be at least 2");
    if (loop < 2 || loop > largestNoisySpan) throw std::invalid_argument("L out of range");
    if (n - 1 > loop - 1) throw std::invalid_argument("more points than positions");
    const auto milli = static_cast<std::uint64_t>(std::llround(sigma * 1000.0));
    NoisyInstance instance;
    instance.seed = instanceSeed(seed, ErrorKind::loopGaussian, n, loop, milli, index);
    Generator generator(instance.seed);
    instance.points = {0};
    std::unordered_set<std::uint64_t> seen;
    while (instance.points.size() < n) {
        const std::uint64_t p = 1 + uniformBelow(generator, loop - 1);
        if (seen.insert(p).second) instance.points.push_back(p);
    }
    std::sort(instance.points.begin(), instance.points.end());
    instance.loop = loop;
    instance.tolerance = gaussianTolerance(sigma);
    NormalDraw normal;
    const std::vector<std::uint64_t>& p = instance.points;
    for (std::size_t i = 0; i < p.size(); ++i) {
        for (std::size_t j = i + 1; j < p.size(); ++j) {
            for (const std::uint64_t arc : {p[j] - p[i], loop - (p[j] - p[i])}) {
                const std::uint64_t m = measuredValue(arc, std::llround(sigma * normal(generator)));
                instance.exact.push_back(arc);
                instance.measured.push_back(m);
                instance.largestError =
                    std::max(instance.largestError, m > arc ? m - arc : arc - m);
            }
        }
    }
    return instance;
}

inline NoisyInstance uniformInstance(std::uint32_t n, std::uint64_t span, std::uint64_t e,
                                     std::uint64_t index, std::uint64_t seed = defaultNoisySeed) {
    if (e > span) throw std::invalid_argument("E larger than SPAN");
    NoisyInstance instance;
    instance.seed = instanceSeed(seed, ErrorKind::uniform, n, span, e, index);
    Generator generator(instance.seed);
    instance.points = pointsWithEnds(n, span, generator);
    instance.tolerance = e;
    measurePairs(instance, [&] { return uniformError(generator, e); });
    return instance;
}

// A known point set (a map's solution) measured with uniform errors in [-e, e].
inline NoisyInstance uniformlyMeasured(std::vector<std::uint64_t> points, std::uint64_t e,
                                       std::uint64_t index, std::uint64_t seed = defaultNoisySeed) {
    if (points.size() < 2) throw std::invalid_argument("a map needs two points");
    const std::uint64_t span = points.back() - points.front();
    if (e > span || span > largestNoisySpan) throw std::invalid_argument("E or SPAN out of range");
    NoisyInstance instance;
    instance.seed = instanceSeed(seed, ErrorKind::map, points.size(), span, e, index);
    Generator generator(instance.seed);
    const std::uint64_t low = points.front();
    for (std::uint64_t& p : points) p -= low;
    instance.points = std::move(points);
    instance.tolerance = e;
    measurePairs(instance, [&] { return uniformError(generator, e); });
    return instance;
}

// ---- Judging a solution -------------------------------------------------------------------------

// True when `solution` lies within t of `truth` at every point, or of truth's mirror image.
inline bool recovers(const std::vector<std::uint64_t>& solution,
                     const std::vector<std::uint64_t>& truth, std::uint64_t t) {
    if (solution.size() != truth.size()) return false;
    if (truth.empty()) return true;
    auto near = [t](std::uint64_t a, std::uint64_t b) { return (a > b ? a - b : b - a) <= t; };
    const std::uint64_t width = truth.back();
    bool straight = true;
    bool mirrored = true;
    for (std::size_t i = 0; i < truth.size() && (straight || mirrored); ++i) {
        straight = straight && near(solution[i], truth[i]);
        mirrored = mirrored && near(solution[i], width - truth[truth.size() - 1 - i]);
    }
    return straight || mirrored;
}

// True when some placement of `solution` on a loop of `solutionLoop` (read from any of its
// points, either way round) lies within t of the truth at every point, and the loops' two
// circumferences within t of each other.
inline bool recoversOnLoop(const std::vector<std::uint64_t>& solution, std::uint64_t solutionLoop,
                           const std::vector<std::uint64_t>& truth, std::uint64_t loop,
                           std::uint64_t t) {
    auto near = [t](std::uint64_t a, std::uint64_t b) { return (a > b ? a - b : b - a) <= t; };
    if (solution.size() != truth.size() || !near(solutionLoop, loop)) return false;
    for (const std::uint64_t origin : solution) {
        for (const bool clockwise : {true, false}) {
            std::vector<std::uint64_t> placed;
            for (const std::uint64_t x : solution) {
                const std::uint64_t ahead = x >= origin ? x - origin : solutionLoop - (origin - x);
                placed.push_back(clockwise || ahead == 0 ? ahead : solutionLoop - ahead);
            }
            std::sort(placed.begin(), placed.end());
            bool all = true;
            for (std::size_t i = 0; i < placed.size() && all; ++i) all = near(placed[i], truth[i]);
            if (all) return true;
        }
    }
    return false;
}

// The largest deviation of the best one-to-one matching of a solution's distances with the
// measured values. With one bound t for every value (no relative part) matching both sorted
// lists in order is best: any crossed pair can be uncrossed without a larger deviation.
// None when the counts differ.
inline std::optional<std::uint64_t> largestDeviation(
    const std::vector<std::uint64_t>& solution, const std::vector<std::uint64_t>& sortedMeasured) {
    const std::vector<std::uint64_t> own = spanfold::distances(solution);
    if (own.size() != sortedMeasured.size()) return std::nullopt;
    std::uint64_t largest = 0;
    for (std::size_t i = 0; i < own.size(); ++i) {
        const std::uint64_t a = own[i];
        const std::uint64_t b = sortedMeasured[i];
        largest = std::max(largest, a > b ? a - b : b - a);
    }
    return largest;
}

// The same for a solution on a loop of `loop`, its arcs against the measured ones.
inline std::optional<std::uint64_t> largestLoopDeviation(
    const std::vector<std::uint64_t>& solution, std::uint64_t loop,
    const std::vector<std::uint64_t>& sortedMeasured) {
    const std::vector<std::uint64_t> own = spanfold::arcs(solution, loop);
    if (own.size() != sortedMeasured.size()) return std::nullopt;
    std::uint64_t largest = 0;
    for (std::size_t i = 0; i < own.size(); ++i) {
        const std::uint64_t a = own[i];
        const std::uint64_t b = sortedMeasured[i];
        largest = std::max(largest, a > b ? a - b : b - a);
    }
    return largest;
}

// ---- The generator's families -------------------------------------------------------------------

// The generator's families, from its command-line words:
//   noisy N SPAN SIGMA INDEX [SEED]          Gaussian errors, t = round(5 SIGMA)
//   noisy-uniform N SPAN E INDEX [SEED]      uniform errors in [-E, E], t = E
// INDEX and SEED pick the instance: instance INDEX of the benchmark's row with the same N,
// SPAN and error, run with --seed SEED (default 1).
inline bool isNoisyFamily(const std::string& family) {
    return family == "noisy" || family == "noisy-uniform";
}

inline NoisyInstance makeNoisyFamily(const std::vector<std::string>& words) {
    auto text = [&](std::size_t i) -> const std::string& {
        if (i >= words.size()) throw std::invalid_argument("missing argument");
        return words[i];
    };
    auto number = [&](std::size_t i) {
        const std::string& w = text(i);
        std::uint64_t value = 0;
        const auto [end, error] = std::from_chars(w.data(), w.data() + w.size(), value);
        if (error != std::errc() || end != w.data() + w.size()) {
            throw std::invalid_argument("not a number: " + w);
        }
        return value;
    };
    if (words.empty() || !isNoisyFamily(words[0])) throw std::invalid_argument("not noisy");
    if (words.size() > 6) throw std::invalid_argument("too many arguments");
    const std::uint64_t n = number(1);
    if (n > 0xffffffffu) throw std::invalid_argument("N too large");
    const std::uint64_t seed = words.size() > 5 ? number(5) : defaultNoisySeed;
    if (words[0] == "noisy-uniform") {
        return uniformInstance(static_cast<std::uint32_t>(n), number(2), number(3), number(4),
                               seed);
    }
    const std::string& s = text(3);
    std::size_t used = 0;
    double sigma = -1.0;
    try {
        sigma = std::stod(s, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != s.size()) throw std::invalid_argument("not a number: " + s);
    return gaussianInstance(static_cast<std::uint32_t>(n), number(2), sigma, number(4), seed);
}

}  // namespace spanfold::bench
