// SPDX-License-Identifier: MIT
// The arcs of a set on a loop and the smallest placement of its class.

#include "support/LoopSets.hpp"

#include <algorithm>

namespace spanfold::testing {

std::vector<std::uint64_t> loopArcs(const std::vector<std::uint64_t>& points, std::uint64_t loop) {
    std::vector<std::uint64_t> arcs;
    for (const std::uint64_t a : points) {
        for (const std::uint64_t b : points) {
            if (a != b) arcs.push_back(b > a ? b - a : loop - (a - b));
        }
    }
    std::sort(arcs.begin(), arcs.end());
    return arcs;
}

std::vector<std::uint64_t> smallestPlacement(const std::vector<std::uint64_t>& points,
                                             std::uint64_t loop) {
    std::vector<std::uint64_t> best;
    for (const std::uint64_t origin : points) {
        for (const bool clockwise : {true, false}) {
            std::vector<std::uint64_t> placed;
            for (const std::uint64_t x : points) {
                const std::uint64_t ahead = x >= origin ? x - origin : loop - (origin - x);
                placed.push_back(clockwise || ahead == 0 ? ahead : loop - ahead);
            }
            std::sort(placed.begin(), placed.end());
            if (best.empty() || placed < best) best = placed;
        }
    }
    return best;
}

}  // namespace spanfold::testing
