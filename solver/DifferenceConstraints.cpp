// SPDX-License-Identifier: MIT
#include "solver/DifferenceConstraints.hpp"

namespace spanfold {

bool solveDifferenceConstraints(const std::vector<DifferenceEdge>& edges, std::uint32_t count,
                                std::vector<std::int64_t>& x, bool lowest) {
    return solveDifferenceConstraints(edges, count, x, lowest, [] { return true; });
}

namespace detail {

bool pointersCycle(const std::vector<std::uint32_t>& via, std::vector<std::uint32_t>& walk) {
    const auto count = static_cast<std::uint32_t>(via.size());
    // 0: not reached yet; otherwise the number of the walk that reached the point.
    walk.assign(count, 0);
    std::uint32_t number = 0;
    for (std::uint32_t start = 0; start < count; ++start) {
        if (walk[start] != 0) continue;
        ++number;
        std::uint32_t at = start;
        while (at < count && walk[at] == 0) {
            walk[at] = number;
            at = via[at];
        }
        // A walk that runs into a point it reached itself has gone round a cycle.
        if (at < count && walk[at] == number) return true;
    }
    return false;
}

}  // namespace detail
}  // namespace spanfold
