// SPDX-License-Identifier: MIT
// The one decision of what a search's threads do.

#include "solver/ThreadPlan.hpp"

#include <algorithm>
#include <cstdint>

#include "memory/Pages.hpp"
#include "solver/Solve.hpp"
#include "solver/Tuning.hpp"

namespace spanfold {
namespace {

// Whether a search of `distances` distances may expand `expansions` nodes. Its tree is binary
// (a node has two candidates at the most, y and W - y) and its nodes hold sets of 1 to n points,
// so it has fewer than 2^n nodes. A count that fits no number of points is not judged here.
bool mayExpand(std::size_t distances, std::uint64_t expansions) noexcept {
    constexpr std::size_t distancesOf64Points = 64 * 63 / 2;
    const std::uint64_t points = distances < distancesOf64Points ? pointCountFor(distances) : 64;
    return points == 0 || points >= 64 || (std::uint64_t{1} << points) > expansions;
}

}  // namespace

ThreadPlan planThreads(const SolveSettings& settings, std::size_t tableBytes,
                       std::size_t distances) noexcept {
    // A listener sees the search alone, every node in its order.
    if (settings.listener != nullptr || settings.threads.count <= 1) return {};
    // Nor does a search use a thread that can never start its helpers (it ends first) and has
    // no lookups worth sharing: it is decided without asking the system for its processors,
    // which takes longer than such a search.
    if (!mayExpand(distances, settings.threads.startAfter) &&
        distances < settings.lookup.sharedFrom) {
        return {};
    }
    const unsigned processors = settings.threads.processors != 0 ? settings.threads.processors
                                                                 : pages::availableProcessors();
    const unsigned given = std::min(settings.threads.count, processors);
    if (given <= 1) return {};
    if (staysInCache(tableBytes, settings.lookup)) return {1, given - 1};
    // A table not in the cache: lookups are shared on a problem large enough for a search to
    // last, among a few threads at the most, beyond which they wait on each other more than on
    // memory.
    const bool shares = distances >= settings.lookup.sharedFrom;
    if (!settings.threads.helpersOnLargeTables) {
        return shares ? ThreadPlan{std::min(given, tuning::mostSharingThreads), 0} : ThreadPlan{};
    }
    if (!shares) return {1, given - 1};
    const unsigned helpers = given / 2;
    return {std::min(given - helpers, tuning::mostSharingThreads), helpers};
}

}  // namespace spanfold
