// SPDX-License-Identifier: MIT
// What a solve of measured distances or arcs must report, by brute force over every set of a
// small span: the sets that fit, and the faults of a result held to them. A set fits when its
// distances (on a loop, its arcs) match the values one to one, each within the bound of its
// value, as MeasuredMatching decides. A right result lists n ascending points from 0 for each
// solution (on a loop, the smallest placement, below its circumference), each a fit with the
// deviation the matching gives, no two within the largest bound of each other; and, when the
// search ran to its end, every fit lies within three times the largest bound of a reported
// solution (on a line, or of its mirror image; on a loop, placements against placements).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "spanfold/spanfold.hpp"
#include "support/MeasuredMatching.hpp"

namespace spanfold::testing {

using Points = std::vector<std::uint64_t>;

// A set on a loop: its points, from 0, and its circumference.
struct OnLoop {
    Points points;
    std::uint64_t loop;
};

// "{0, 2, 5}", and on a loop "{0, 2, 5} on 9".
std::string text(const Points& points);
std::string text(const OnLoop& set);

// The distances of every pair of points, in the order of the pairs.
Points pairDistances(const Points& points);
// The set read from its other end: W - x for each point x, ascending.
Points mirror(const Points& points);
// The largest difference at any point of two sets of the same size.
std::uint64_t spread(const Points& a, const Points& b);
// The points n of m = n (n - 1) / 2 distances, or of m = n (n - 1) arcs: the least n with
// at least that many.
std::size_t pointsOfDistances(std::size_t values);
std::size_t pointsOfArcs(std::size_t values);

// Every set from 0 whose distances fit the values, ascending.
std::vector<Points> fittingSets(const Points& values, Bound bound);
// Every set from 0 on every loop whose arcs fit the values, for two points or more.
std::vector<OnLoop> fittingLoops(const Points& values, Bound bound);

// The faults of a solve of `values` on a line, or on a loop: none when the result is right.
// `fits` are the brute force's; with `whole`, the search must have run to its end and cover
// them all, otherwise only what was reported is checked and `fits` may be empty.
std::vector<std::string> lineFaults(const Points& values, Bound bound, const Result& result,
                                    const std::vector<Points>& fits, bool whole = true);
std::vector<std::string> loopFaults(const Points& values, Bound bound, const Result& result,
                                    const std::vector<OnLoop>& fits, bool whole = true);

// The lines of faults, each on a line of its own after a line break and two blanks.
std::string joined(const std::vector<std::string>& lines);

}  // namespace spanfold::testing
