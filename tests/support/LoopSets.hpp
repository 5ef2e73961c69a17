// SPDX-License-Identifier: MIT
// Sets of points on a loop as the tests see them: their arcs and the placement that stands for
// their class, both by the plain definitions, to hold the loop's search to.
#pragma once

#include <cstdint>
#include <vector>

namespace spanfold::testing {

// Every clockwise arc from one point of `points` to another, on a loop of `loop`, ascending.
std::vector<std::uint64_t> loopArcs(const std::vector<std::uint64_t>& points, std::uint64_t loop);

// The 2n placements of the set with one of its points at 0, read either way round, each
// ascending: from each point in turn, clockwise then counter-clockwise.
std::vector<std::vector<std::uint64_t>> placementsOnLoop(const std::vector<std::uint64_t>& points,
                                                         std::uint64_t loop);

// The smallest of the 2n placements of the set with one of its points at 0, read either way
// round: every placement built and sorted.
std::vector<std::uint64_t> smallestPlacement(const std::vector<std::uint64_t>& points,
                                             std::uint64_t loop);

}  // namespace spanfold::testing
