// SPDX-License-Identifier: MIT
// The problem of a point set: all its pairwise distances on a line, or all its arcs on a loop,
// ascending, sorted by the same collector that gathers the program's input.
#include <cstddef>

#include "input/DistanceMultiset.hpp"
#include "library/LibraryErrors.hpp"
#include "spanfold/spanfold.hpp"

namespace spanfold {

std::vector<std::uint64_t> distances(std::span<const std::uint64_t> points) {
    try {
        DistanceCollector collector;
        for (std::size_t i = 0; i < points.size(); ++i) {
            for (std::size_t j = i + 1; j < points.size(); ++j) {
                collector.add(points[i] > points[j] ? points[i] - points[j]
                                                    : points[j] - points[i]);
            }
        }
        return collector.finish().values();
    } catch (...) {
        rethrowAsLibraryError();
    }
}

std::vector<std::uint64_t> arcs(std::span<const std::uint64_t> points,
                                std::uint64_t circumference) {
    for (const std::uint64_t point : points) {
        if (point >= circumference) {
            throw InvalidInput("points must lie on the loop, below its circumference");
        }
    }
    try {
        DistanceCollector collector;
        for (std::size_t i = 0; i < points.size(); ++i) {
            for (std::size_t j = i + 1; j < points.size(); ++j) {
                if (points[i] == points[j]) {
                    collector.add(0);
                    collector.add(0);
                    continue;
                }
                // Both ways round: the arc from the lower point up, and the rest of the loop.
                const std::uint64_t up =
                    points[i] > points[j] ? points[i] - points[j] : points[j] - points[i];
                collector.add(up);
                collector.add(circumference - up);
            }
        }
        return collector.finish().values();
    } catch (...) {
        rethrowAsLibraryError();
    }
}

}  // namespace spanfold
