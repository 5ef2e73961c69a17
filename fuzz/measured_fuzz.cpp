// SPDX-License-Identifier: MIT
// A whole solve of measured distances, on a line or on a loop, through the library, on small
// sets whose values carry errors within the bound, and on arbitrary small values, with
// arbitrary bounds, limits and seeds. Bad input is refused with one of the solve's own
// messages and nothing else escapes; every reported solution fits the values, with the
// deviation the tests' own matching gives, and no two are near-copies; neither limit is
// exceeded; a search that ran to its end covers every set that fits, as a brute force over
// every set of the span finds them (on a loop, of two points or more: one point fits no arcs
// on any loop).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "FuzzCheck.hpp"
#include "spanfold/spanfold.hpp"
#include "support/LoopSets.hpp"
#include "support/MeasuredMatching.hpp"
#include "support/MeasuredModel.hpp"

namespace {

using spanfold::testing::Bound;
using spanfold::testing::Points;

bool isKnownMessage(const std::string& text) {
    static const char* const known[] = {
        "invalid number of distances",
        "all input values must be positive integers",
        "arcs do not pair up into one circumference",
        "arcs do not pair up into the given circumference",
        "the error bound reaches the largest distance: every set would fit",
    };
    return std::find(std::begin(known), std::end(known), text) != std::end(known);
}

// `exact` moved by an error within the tolerance, drawn from `byte`: never below 1, so within
// the bound of the value it becomes.
std::uint64_t measured(std::uint64_t exact, std::uint8_t byte, std::uint64_t tolerance) {
    const std::uint64_t moved = exact + byte % (2 * tolerance + 1);
    return moved > tolerance ? moved - tolerance : 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 10 || size > 48) return 0;
    spanfold::Options options;
    options.threads = 1;
    if (data[0] % 5 != 0) options.maxSolutions = data[0] % 5u;
    if (data[1] % 4 != 0) options.maxNodes = 1u + ((std::uint32_t{data[1]} << 8) | data[2]);
    options.seed = std::uint32_t{data[3]} | std::uint32_t{data[4]} << 8 |
                   std::uint32_t{data[5]} << 16 | std::uint32_t{data[6]} << 24;
    options.circle = (data[7] & 1) != 0;
    const bool arbitrary = (data[7] >> 1) % 3 == 0;
    static const double relatives[] = {0.0, 0.0, 0.05, 0.25};
    const Bound bound{data[8] % 4u, relatives[(data[8] >> 2) % 4]};
    options.tolerance = bound.tolerance;
    options.relativeTolerance = bound.relative;
    const std::uint8_t* const bytes = data + 9;
    const std::size_t count = size - 9;

    // The values: a set's distances or arcs, each moved within the tolerance, or arbitrary
    // small ones.
    Points values;
    if (arbitrary) {
        const std::size_t most = options.circle ? 12 : 15;
        for (std::size_t i = 0; i < count && values.size() < most; ++i) {
            values.push_back(bytes[i] % 24);
        }
    } else {
        Points truth{0};
        const std::size_t points = options.circle ? 4 : 5;
        std::size_t used = 0;
        for (; used + 1 < count && truth.size() < points; ++used) {
            truth.push_back(truth.back() + 1 + bytes[used] % 6);
        }
        const Points exact = options.circle ? spanfold::testing::loopArcs(
                                                  truth, truth.back() + 1 + bytes[count - 1] % 5)
                                            : spanfold::testing::pairDistances(truth);
        for (std::size_t i = 0; i < exact.size(); ++i) {
            values.push_back(measured(exact[i], bytes[(used + i) % count], bound.tolerance));
        }
    }
    std::sort(values.begin(), values.end());

    spanfold::Result result;
    try {
        result = spanfold::solve(values, options);
    } catch (const std::invalid_argument& error) {
        // InvalidInput and InvalidOption alike; a set's own values are refused only when the
        // bound reaches the largest of them.
        if (!isKnownMessage(error.what())) std::fprintf(stderr, "%s\n", error.what());
        FUZZ_CHECK(isKnownMessage(error.what()));
        FUZZ_CHECK(arbitrary || bound.of(values.back()) >= values.back());
        return 0;
    }

    if (options.maxNodes) FUZZ_CHECK(result.visitedNodes <= *options.maxNodes);
    if (options.maxSolutions) FUZZ_CHECK(result.solutions.size() <= *options.maxSolutions);
    const bool whole = result.stoppedBy == spanfold::StopReason::none;
    const std::vector<std::string> faults =
        options.circle
            ? spanfold::testing::loopFaults(values, bound, result,
                                            whole && !values.empty()
                                                ? spanfold::testing::fittingLoops(values, bound)
                                                : std::vector<spanfold::testing::OnLoop>{},
                                            whole)
            : spanfold::testing::lineFaults(
                  values, bound, result,
                  whole ? spanfold::testing::fittingSets(values, bound) : std::vector<Points>{},
                  whole);
    if (!faults.empty()) {
        std::fprintf(stderr, "values %s, tolerance %llu, relative %g:%s\n",
                     spanfold::testing::text(values).c_str(),
                     static_cast<unsigned long long>(bound.tolerance), bound.relative,
                     spanfold::testing::joined(faults).c_str());
    }
    FUZZ_CHECK(faults.empty());
    return 0;
}
