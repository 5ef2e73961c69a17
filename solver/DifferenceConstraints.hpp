// SPDX-License-Identifier: MIT
// Systems of difference constraints, x_to - x_from <= weight over points 0 .. count - 1 with
// x_0 = 0, solved as shortest paths (Bellman and Ford): the tolerant searches settle a full
// set with them.
#pragma once

#include <cstdint>
#include <vector>

namespace spanfold {

struct DifferenceEdge {
    std::uint32_t from;
    std::uint32_t to;
    std::int64_t weight;
};

// The least solution of `edges` with x_0 = 0, or with `lowest` false the greatest: shortest
// paths to point 0, or from it. False when there is none, or when `beforePass`, called before
// each pass over the edges, returns false. The edges must bound every point from 0 both ways,
// so that a contradiction is a cycle of negative weight reached from 0.
//
// A contradiction shows as a cycle among the last relaxation of each point long before the
// n passes that prove it, and a set with no solution is the common case of a search, so the
// pointers are looked at after every pass: a cycle among them always has negative weight.
template <typename BeforePass>
bool solveDifferenceConstraints(const std::vector<DifferenceEdge>& edges, std::uint32_t count,
                                std::vector<std::int64_t>& x, bool lowest, BeforePass&& beforePass);

// The same with nothing to call between passes.
bool solveDifferenceConstraints(const std::vector<DifferenceEdge>& edges, std::uint32_t count,
                                std::vector<std::int64_t>& x, bool lowest);

namespace detail {

// Whether the pointers `via` (each point's last relaxation, or count for none) hold a cycle.
bool pointersCycle(const std::vector<std::uint32_t>& via, std::vector<std::uint32_t>& walk);

}  // namespace detail

template <typename BeforePass>
bool solveDifferenceConstraints(const std::vector<DifferenceEdge>& edges, std::uint32_t count,
                                std::vector<std::int64_t>& x, bool lowest,
                                BeforePass&& beforePass) {
    // No path yet: far above any path's length, so that it needs no care in sums.
    constexpr std::int64_t none = std::int64_t{1} << 60;
    std::vector<std::int64_t> distance(count, none);
    std::vector<std::uint32_t> via(count, count);
    std::vector<std::uint32_t> walk;
    distance[0] = 0;
    for (std::uint32_t pass = 0; pass < count; ++pass) {
        if (!beforePass()) return false;
        bool changed = false;
        for (const DifferenceEdge& e : edges) {
            const std::uint32_t from = lowest ? e.to : e.from, to = lowest ? e.from : e.to;
            if (distance[from] >= none) continue;
            if (distance[from] + e.weight < distance[to]) {
                distance[to] = distance[from] + e.weight;
                via[to] = from;
                changed = true;
            }
        }
        if (!changed) {
            x.resize(count);
            for (std::uint32_t i = 0; i < count; ++i) x[i] = lowest ? -distance[i] : distance[i];
            return true;
        }
        if (detail::pointersCycle(via, walk)) return false;
    }
    return false;
}

}  // namespace spanfold
