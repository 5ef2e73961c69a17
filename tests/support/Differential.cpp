// SPDX-License-Identifier: MIT
// Running the program's search and the reference search alike, and describing where they part.

#include "support/Differential.hpp"

#include <stdexcept>

#include "support/RecordingListener.hpp"
#include "support/ReferenceSearch.hpp"

namespace spanfold::testing {
namespace {

// Gives a set as text, {0, 3, 7} for three points and {} for none, so that a failed comparison can
// be read straight from the test's message.
std::string describe(const PointSet& points) {
    std::string text = "{";
    for (std::size_t i = 0; i < points.size(); ++i) {
        text += (i == 0 ? "" : ", ") + std::to_string(points[i]);
    }
    return text + "}";
}

// The first index where two sequences of point sets differ, described.
std::string firstDifferentEntry(const char* what, const std::vector<PointSet>& expected,
                                const std::vector<PointSet>& actual) {
    // Runs to the end of the longer sequence, so a sequence that is only the beginning of the
    // other still differs, at its first absent entry. With two solutions expected and a third {0,
    // 4} found, the text is "solution 2: {0, 4} instead of nothing".
    for (std::size_t i = 0; i < expected.size() || i < actual.size(); ++i) {
        if (i < expected.size() && i < actual.size() && expected[i] == actual[i]) continue;
        const std::string e = i < expected.size() ? describe(expected[i]) : "nothing";
        const std::string a = i < actual.size() ? describe(actual[i]) : "nothing";
        return std::string(what) + " " + std::to_string(i) + ": " + a + " instead of " + e;
    }
    // Empty text stands for agreement; firstDifference() and compareWith() both test for it with
    // empty().
    return "";
}

}  // namespace

// Only std::invalid_argument becomes part of the outcome, as its message; any other exception
// reaches the caller. After a refusal the counts keep their zeros.
Outcome runProgram(const DistanceMultiset& distances, SearchLimits limits, bool listen,
                   std::uint32_t seed, const ProgramPaths& paths) {
    RandomGenerator random(seed);
    RecordingListener listener;
    SolutionSet solutions;
    Outcome outcome;
    try {
        const SolveResult result = solve(distances, solutions, random,
                                         {.limits = limits,
                                          .listener = listen ? &listener : nullptr,
                                          .table = paths.table,
                                          .lookup = paths.lookup,
                                          .threads = paths.threads});
        outcome.visited = result.visitedNodes;
        outcome.expanded = result.expandedNodes;
        outcome.helpersGaveUp = result.helpersGaveUp;
        outcome.helpersOutOfReach = result.helpersOutOfReach;
        outcome.helpersOutOfMemory = result.helpersOutOfMemory;
        outcome.helperExpansions = result.helperExpansions;
        outcome.cutByNodeLimit = result.cutByNodeLimit;
    } catch (const std::invalid_argument& e) {
        outcome.error = e.what();
    }
    // Read outside the try block, so a refused input also reports the generator's state, the
    // listed nodes and the stored solutions, and is compared on them too.
    outcome.seedAfter = random.seed();
    outcome.nodes = listener.nodes;
    outcome.solutions = storedSolutions(solutions);
    return outcome;
}

// Fills the same Outcome as runProgram(), but leaves the program's own fields, such as expanded
// and helperExpansions, at their defaults; firstDifference() does not compare those.
Outcome runReference(const DistanceMultiset& distances, SearchLimits limits, bool listen,
                     std::uint32_t seed) {
    RecordingListener listener;
    reference::Solutions solutions;
    Outcome outcome;
    try {
        const reference::Result result =
            reference::solve(distances, limits, listen ? &listener : nullptr, solutions, seed);
        outcome.visited = result.visitedNodes;
        outcome.cutByNodeLimit = result.cutByNodeLimit;
    } catch (const std::invalid_argument& e) {
        outcome.error = e.what();
    }
    // The seed was handed to the reference search itself, so it is read only after the call.
    outcome.seedAfter = seed;
    outcome.nodes = listener.nodes;
    outcome.solutions.assign(solutions.begin(), solutions.end());
    return outcome;
}

// The order decides which difference is reported: a refusal comes first, since the differing
// counts would only be its consequence, then the single values, and the node and solution lists
// last. The lists are compared entry by entry, so their order counts too.
std::string firstDifference(const Outcome& expected, const Outcome& actual) {
    if (actual.error != expected.error) {
        return "error \"" + actual.error + "\" instead of \"" + expected.error + "\"";
    }
    if (actual.visited != expected.visited) {
        return "visited " + std::to_string(actual.visited) + " instead of " +
               std::to_string(expected.visited);
    }
    if (actual.seedAfter != expected.seedAfter) {
        return "seed after " + std::to_string(actual.seedAfter) + " instead of " +
               std::to_string(expected.seedAfter);
    }
    if (actual.cutByNodeLimit != expected.cutByNodeLimit) {
        return std::string("cut by the node limit: ") + (actual.cutByNodeLimit ? "yes" : "no") +
               " instead of " + (expected.cutByNodeLimit ? "yes" : "no");
    }
    std::string difference = firstDifferentEntry("node", expected.nodes, actual.nodes);
    if (difference.empty()) {
        difference = firstDifferentEntry("solution", expected.solutions, actual.solutions);
    }
    return difference;
}

std::string compareWith(Outcome expected, const DistanceMultiset& distances, SearchLimits limits,
                        bool listen, std::uint32_t seed, const ProgramPaths& paths) {
    // `expected` is a copy, so the caller's outcome keeps its nodes for a later run that listens.
    // Left in place here, they would differ at node 0 from the program's empty list.
    if (!listen) expected.nodes.clear();  // only a listener sees them
    const std::string difference =
        firstDifference(expected, runProgram(distances, limits, listen, seed, paths));
    if (difference.empty()) return difference;
    // Adds what is needed to repeat the case, as in "visited 7 instead of 9 (maxsols 1, maxnodes
    // 100, seed 5, listening)".
    return difference + " (maxsols " + std::to_string(limits.maxsols) + ", maxnodes " +
           std::to_string(limits.maxnodes) + ", seed " + std::to_string(seed) +
           (listen ? ", listening)" : ")");
}

}  // namespace spanfold::testing
