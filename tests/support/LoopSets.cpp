// SPDX-License-Identifier: MIT
// The arcs of a set on a loop and the smallest placement of its class.

#include "support/LoopSets.hpp"

#include <algorithm>
#include <utility>

namespace spanfold::testing {

// Lists the clockwise arcs of a point set on a loop, and picks one placement to stand for all its
// rotations and reflections. smallestPlacement chooses among the candidates that placementsOnLoop
// builds, while loopArcs works from the points alone. For {0, 2, 5} on a loop of 9 the arcs are 2,
// 3, 4, 5, 6 and 7.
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

std::vector<std::vector<std::uint64_t>> placementsOnLoop(const std::vector<std::uint64_t>& points,
                                                         std::uint64_t loop) {
    std::vector<std::vector<std::uint64_t>> placements;
    for (const std::uint64_t origin : points) {
        for (const bool clockwise : {true, false}) {
            std::vector<std::uint64_t> placed;
            for (const std::uint64_t x : points) {
                const std::uint64_t ahead = x >= origin ? x - origin : loop - (origin - x);
                // The origin stays at 0 when the direction is reversed; loop - 0 would put it at
                // the circumference itself.
                placed.push_back(clockwise || ahead == 0 ? ahead : loop - ahead);
            }
            std::sort(placed.begin(), placed.end());
            placements.push_back(std::move(placed));
        }
    }
    return placements;
}

std::vector<std::uint64_t> smallestPlacement(const std::vector<std::uint64_t>& points,
                                             std::uint64_t loop) {
    const std::vector<std::vector<std::uint64_t>> placements = placementsOnLoop(points, loop);
    // Vectors compare lexicographically, and the dereference needs at least one point.
    return *std::min_element(placements.begin(), placements.end());
}

}  // namespace spanfold::testing
