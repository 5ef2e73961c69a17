// SPDX-License-Identifier: MIT
// A whole solve of points on a loop, through the library, on small arbitrary arcs with
// arbitrary limits, seeds and circumferences. Bad input is refused with one of the loop's own
// messages and nothing else escapes; every reported solution is the smallest placement of its
// class, listed once, in order, with exactly the input's arcs; neither limit is exceeded; a
// search that ran to its end reports the class the arcs were made from and, on loops short
// enough to try every set, exactly the classes that have those arcs.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "FuzzCheck.hpp"
#include "spanfold/spanfold.hpp"
#include "support/LoopSets.hpp"

namespace {

using Points = std::vector<std::uint64_t>;

using spanfold::testing::loopArcs;
using spanfold::testing::smallestPlacement;

// The classes of every set of n points with a point at 0 on a loop of `loop` whose arcs are
// `arcs`, each as its smallest placement.
std::set<Points> everyClass(const Points& arcs, std::size_t n, std::uint64_t loop) {
    std::set<Points> classes;
    // The other n - 1 points as the n - 1 set bits of a mask over 1 .. loop - 1, the masks
    // taken in increasing order (the next with as many bits: Gosper's step).
    if (n > loop) return classes;
    const std::uint64_t end = std::uint64_t{1} << (loop - 1);
    for (std::uint64_t mask = (std::uint64_t{1} << (n - 1)) - 1; mask < end;) {
        Points points{0};
        for (std::uint64_t k = 0; k + 1 < loop; ++k) {
            if ((mask >> k & 1) != 0) points.push_back(k + 1);
        }
        if (loopArcs(points, loop) == arcs) classes.insert(smallestPlacement(points, loop));
        if (mask == 0) break;
        const std::uint64_t low = mask & (~mask + 1), ripple = mask + low;
        mask = ripple | (((ripple ^ mask) >> 2) / low);
    }
    return classes;
}

bool isLoopMessage(const std::string& text) {
    static const char* const known[] = {
        "invalid number of distances",
        "all input values must be positive integers",
        "arcs do not pair up into one circumference",
        "arcs do not pair up into the given circumference",
    };
    return std::find(std::begin(known), std::end(known), text) != std::end(known);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 10 || size > 64) return 0;
    spanfold::Options options;
    options.circle = true;
    options.threads = 1;
    if (data[0] % 5 != 0) options.maxSolutions = data[0] % 5u;
    if (data[1] % 4 != 0) options.maxNodes = 1u + ((std::uint32_t{data[1]} << 8) | data[2]);
    options.seed = std::uint32_t{data[3]} | std::uint32_t{data[4]} << 8 |
                   std::uint32_t{data[5]} << 16 | std::uint32_t{data[6]} << 24;
    const std::uint8_t mode = data[7] % 3;
    const std::uint8_t given = data[8] % 4;  // 0, 1: none; 2: the loop's own; 3: another
    const std::uint8_t* const bytes = data + 9;
    const std::size_t count = size - 9;

    // The arcs, and for the first and last shapes the set they were made from.
    Points arcs, truth;
    std::uint64_t loop = 0;
    if (mode == 0) {
        // A set from gaps on a short loop: up to 7 points.
        truth = {0};
        for (std::size_t i = 0; i + 1 < count && truth.size() < 7; ++i) {
            truth.push_back(truth.back() + 1 + bytes[i] % 6);
        }
        loop = truth.back() + 1 + bytes[count - 1] % 6;
        arcs = loopArcs(truth, loop);
    } else if (mode == 1) {
        // Arbitrary small values: mostly no loop, often not even a count of n (n - 1).
        for (std::size_t i = 0; i < count && arcs.size() < 42; ++i) arcs.push_back(bytes[i] % 24);
        std::sort(arcs.begin(), arcs.end());
    } else {
        // Points near the top of a loop near 2^64.
        loop = 18446744073709551615u - bytes[0] % 7;
        truth = {0};
        for (std::size_t i = 1; i < count && truth.size() < 6; ++i) {
            const std::uint64_t x = loop - 1 - bytes[i] * std::uint64_t{977};
            if (std::find(truth.begin(), truth.end(), x) == truth.end()) truth.push_back(x);
        }
        std::sort(truth.begin(), truth.end());
        arcs = loopArcs(truth, loop);
    }
    if (given >= 2) {
        const std::uint64_t own =
            loop != 0 ? loop : (arcs.empty() ? 1 : arcs.front() + arcs.back());
        options.circumference = given == 2 ? own : own + 1 + bytes[0] % 3;
    }

    spanfold::Result result;
    try {
        result = spanfold::solve(arcs, options);
    } catch (const spanfold::InvalidInput& error) {
        if (!isLoopMessage(error.what())) std::fprintf(stderr, "%s\n", error.what());
        FUZZ_CHECK(isLoopMessage(error.what()));
        FUZZ_CHECK(given == 3 || mode == 1);  // sets' own arcs are refused only for a wrong loop
        return 0;
    } catch (const spanfold::InvalidOption& error) {
        // A circumference of 0 is the one option a loop refuses here.
        const bool zero = options.circumference == std::uint64_t{0};
        if (!zero) std::fprintf(stderr, "%s\n", error.what());
        FUZZ_CHECK(zero && std::string(error.what()) == "circumference must be positive");
        return 0;
    }

    // The loop the solve took: given, or the smallest arc plus the largest.
    const std::uint64_t solved = options.circumference
                                     ? *options.circumference
                                     : (arcs.empty() ? 1 : arcs.front() + arcs.back());
    std::size_t n = 1;
    while (n * (n - 1) < arcs.size()) ++n;
    FUZZ_CHECK(n * (n - 1) == arcs.size());
    FUZZ_CHECK(result.visitedNodes >= 1);
    if (options.maxNodes) FUZZ_CHECK(result.visitedNodes <= *options.maxNodes);
    if (options.maxSolutions) FUZZ_CHECK(result.solutions.size() <= *options.maxSolutions);
    FUZZ_CHECK(result.deviations == Points(result.solutions.size(), 0));
    FUZZ_CHECK(std::is_sorted(result.solutions.begin(), result.solutions.end()));
    FUZZ_CHECK(std::adjacent_find(result.solutions.begin(), result.solutions.end()) ==
               result.solutions.end());
    for (const Points& solution : result.solutions) {
        FUZZ_CHECK(solution.size() == n);
        FUZZ_CHECK(solution.front() == 0 && solution.back() < solved);
        FUZZ_CHECK(std::adjacent_find(solution.begin(), solution.end(),
                                      [](std::uint64_t a, std::uint64_t b) { return a >= b; }) ==
                   solution.end());
        FUZZ_CHECK(smallestPlacement(solution, solved) == solution);
        FUZZ_CHECK(loopArcs(solution, solved) == arcs);
    }
    if (result.stoppedBy != spanfold::StopReason::none) return 0;
    if (!truth.empty() && solved == loop) {
        const Points own = smallestPlacement(truth, loop);
        FUZZ_CHECK(std::find(result.solutions.begin(), result.solutions.end(), own) !=
                   result.solutions.end());
    }
    if (solved <= 16 && n <= 7) {
        const std::set<Points> classes = everyClass(arcs, n, solved);
        FUZZ_CHECK(result.solutions == std::vector<Points>(classes.begin(), classes.end()));
    }
    return 0;
}
