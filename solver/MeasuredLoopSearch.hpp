// SPDX-License-Identifier: MIT
// The search for points on a loop whose arcs were measured: each arc known only up to an error
// bound, and matched one to one with an ordered pair of points whose true clockwise arc lies
// within the bound of it. The circumference is measured too: it is whatever the arcs allow,
// unless the caller gives it.
//
// Points are placed in their order round the loop, each as an interval of positions, and a
// finished set is narrowed by halving until its positions are exact or one of its sets fits.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "input/DistanceMultiset.hpp"
#include "solver/ErrorBound.hpp"
#include "solver/RandomGenerator.hpp"
#include "solver/SolutionSet.hpp"
#include "solver/Solve.hpp"

namespace spanfold {

// The circumferences a loop may have, from lowest to highest.
struct CircumferenceRange {
    Position lowest = 1;
    Position highest = 1;
};

// The circumferences that the arcs allow under `bound`: the arcs of a pair add up to the
// circumference, so the arcs must pair up to it, each within its bound. Sorted, the i-th
// smallest pairs with the i-th largest whenever any pairing does. With `given`, that one
// alone; no arcs describe a single point, whose loop is whatever was given, or 1. Throws
// std::invalid_argument when there is none: "arcs do not pair up into one circumference", or
// "... into the given circumference".
CircumferenceRange measuredCircumferences(const DistanceMultiset& arcs, const ErrorBound& bound,
                                          std::optional<Position> given);

// The largest deviation of a loop's arcs from the measured ones: the smallest D for which its
// n (n - 1) clockwise arcs match the values one to one, each within D and within the value's
// bound; -1 when they match under no D. `points` distinct and below `circumference`.
std::int64_t largestLoopDeviation(const std::vector<Position>& points, Position circumference,
                                  const DistanceMultiset& arcs, const ErrorBound& bound);

// The solve of measured arcs on a loop, as solveCircle (CircleSearch.hpp) is that of exact
// ones: the timer read first, then the arcs checked ("all input values must be positive
// integers", "invalid number of distances", the limits of solveMeasured (MeasuredSearch.hpp),
// then measuredCircumferences), then the search, alone on the calling thread.
//
// Every stored solution fits: it is the smallest placement of a set, with its circumference,
// whose arcs match the values within their bounds. Every set that fits has a placement within
// 3 b(max) at every point, and in its circumference, of a placement of a stored solution,
// unless a limit cut the search; a solution, as found, lies farther than b(max) from every
// placement of those stored before it. A node is a placement, a part of a circumference's
// interval or a half of a point's; maxsols counts solutions.
// `circumferences` gets each stored solution's circumference, in the set's order.
SolveResult solveMeasuredLoop(const DistanceMultiset& arcs, std::optional<Position> circumference,
                              const ErrorBound& bound, SolutionSet& solutions,
                              std::vector<Position>& circumferences, RandomGenerator& random,
                              const SolveSettings& settings);

}  // namespace spanfold
