// SPDX-License-Identifier: MIT
// The search for points on a loop: the input holds, for every ordered pair of distinct
// points, the clockwise arc from one to the other, so each pair gives two arcs that add up to
// the loop's circumference. A solution is a set of positions on [0, L) with a point at 0, and
// two sets that a rotation or a reflection of the loop maps onto each other are one solution,
// stored once as the lexicographically smallest of its placements with a point at 0.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "input/DistanceMultiset.hpp"
#include "solver/RandomGenerator.hpp"
#include "solver/SolutionSet.hpp"
#include "solver/Solve.hpp"

namespace spanfold {

// The number of points n with n (n - 1) == arcCount, or 0 when there is none.
std::uint64_t pointCountForArcs(std::uint64_t arcCount) noexcept;

// The circumference the arcs describe: `given` when set, else the smallest arc plus the
// largest. Throws std::invalid_argument when the arcs, in sorted order, do not pair up to it,
// the i-th smallest with the i-th largest: "arcs do not pair up into one circumference", or
// "... into the given circumference" when it was given. No arcs describe a single point,
// whose loop is whatever was given, or 1.
Position checkedCircumference(const DistanceMultiset& arcs, std::optional<Position> given);

// The representative of a set on a loop of `circumference`: the lexicographically smallest of
// its placements with a point at 0, clockwise or counter-clockwise. `points` are distinct and
// below the circumference, in any order; they are replaced by the representative, ascending.
void representativeOnLoop(std::vector<Position>& points, Position circumference);

// The solve of arcs on a loop, as solve (Solve.hpp) is that of distances on a line: the timer
// read first, then the arcs checked ("all input values must be positive integers", "invalid
// number of distances" for a count that is not n (n - 1), then checkedCircumference), then the
// search, alone on the calling thread. It takes the arcs over and lets them go once their
// shorter halves are gathered, before its table is built. The settings' limits and progress
// are heard; a node is a placement, and maxsols counts solutions up to rotation and
// reflection. `circumferenceOut`, when given, gets the circumference searched on.
SolveResult solveCircle(DistanceMultiset&& arcs, std::optional<Position> circumference,
                        SolutionSet& solutions, RandomGenerator& random,
                        const SolveSettings& settings, Position* circumferenceOut = nullptr);

}  // namespace spanfold
