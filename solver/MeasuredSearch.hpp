// SPDX-License-Identifier: MIT
// The search for point sets that fit measured distances: distances known only up to an error
// bound, each to be matched one to one with a pair of points whose true distance lies within
// the bound of it.
//
// It keeps the exact search's shape: the next point explains the largest distance still
// free, standing at that distance from 0 or from the far end W, tried in the order the random
// generator draws. What noise adds is kept as constraints rather than guesses: each placed
// point is an interval of positions, each pair of placed points a difference constraint from
// the values it may still be matched with, and a pair is tied to one value only when no
// other is left to it. Finished sets are solved exactly for their positions.
#pragma once

#include <cstdint>
#include <stdexcept>

#include "input/DistanceMultiset.hpp"
#include "solver/ErrorBound.hpp"
#include "solver/RandomGenerator.hpp"
#include "solver/SearchLimits.hpp"
#include "solver/SolutionSet.hpp"
#include "solver/Solve.hpp"
#include "solver/SolveSettings.hpp"
#include "timing/Progress.hpp"

namespace spanfold {

struct MeasuredResult {
    std::uint32_t visitedNodes = 0;
    // The node limit ended the search before the tree did: other solutions may exist.
    bool cutByNodeLimit = false;
    // The progress listener asked the search to stop.
    bool stoppedOnRequest = false;
};

// Searches the point sets that fit `distances` under `bound`: every stored solution fits, and
// every set that fits has a stored solution within 3 b(max) at every point, of it or of its
// mirror image, unless a limit cut the search. No two stored solutions lie within b(max) of
// each other at every point. `solutions.pointCount` must be set from the distances' count; the
// distances must be positive and at most largestMeasuredValue, and the bound below the largest of
// them.
MeasuredResult searchMeasured(const DistanceMultiset& distances, const ErrorBound& bound,
                              SolutionSet& solutions, RandomGenerator& random,
                              const SearchLimits& limits, Progress* progress = nullptr,
                              const FitSearchSettings& fitSearch = {});

// The largest deviation of a point set from the measured distances: the smallest D for which
// its pairwise distances match the values one to one, each within D and within the bound of
// its value; -1 when they match under no D. `points` ascending, from 0.
std::int64_t largestDeviation(const Position* points, std::uint32_t count,
                              const DistanceMultiset& distances, const ErrorBound& bound);

// The largest value, and the most points, an error bound may be used with: the search keeps a
// matrix of the differences of every two points, and sums of differences along any chain of
// pairs, as long as the shortest-path passes make them, then stay exact in 64-bit signed
// arithmetic.
inline constexpr std::uint64_t largestMeasuredValue = (std::uint64_t{1} << 32) - 1;
inline constexpr std::uint32_t mostMeasuredPoints = 4096;

}  // namespace spanfold

namespace spanfold {

// An error bound that reaches the largest distance: with it every set of the right size would
// fit.
class LooseBound : public std::domain_error {
public:
    LooseBound()
        : std::domain_error("the error bound reaches the largest distance: every set would fit") {}
};

// The solve of measured distances, as solve (Solve.hpp) is that of exact ones: checks the
// distances as it does, then that they are at most largestMeasuredValue ("input values too
// large for an error bound", std::invalid_argument) and that the bound stays below the
// largest (LooseBound), and that they have at most mostMeasuredPoints points ("an error
// bound takes at most 4096 points", std::invalid_argument), and searches alone on the calling
// thread: the settings' limits, progress and fitSearch are heard, the rest is the exact
// search's.
SolveResult solveMeasured(const DistanceMultiset& distances, const ErrorBound& bound,
                          SolutionSet& solutions, RandomGenerator& random,
                          const SolveSettings& settings);

}  // namespace spanfold
