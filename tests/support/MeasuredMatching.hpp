// SPDX-License-Identifier: MIT
// Measured values as the tests see them: an error bound on each value, and a matching of
// lengths to the values one to one, each within the bound of its value, by augmenting paths
// written here rather than taken from the search, to hold its fits and deviations to.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace spanfold::testing {

// The error bound of a solve's options, on a measured value:
// tolerance + floor(relative * value).
struct Bound {
    std::uint64_t tolerance = 0;
    double relative = 0.0;

    std::uint64_t of(std::uint64_t value) const {
        return tolerance +
               static_cast<std::uint64_t>(std::floor(relative * static_cast<double>(value)));
    }
};

inline std::uint64_t gap(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : b - a; }

// A matching of lengths, added one at a time, with the measured values: a length may take a
// value within min(limit, b(value)) of it. Kuhn's augmenting paths; a length that cannot be
// matched leaves the matching as it was, so a set of lengths fits exactly when every add
// succeeds.
class Matching {
public:
    Matching(const std::vector<std::uint64_t>& values, Bound bound, std::uint64_t limit);

    bool add(std::uint64_t length);

private:
    static constexpr std::size_t none = static_cast<std::size_t>(-1);

    bool augment(std::size_t length, std::vector<char>& tried);

    const std::vector<std::uint64_t>* values_;
    std::vector<std::uint64_t> allowance_;
    std::vector<std::size_t> owner_;  // the length each value is matched with
    std::vector<std::uint64_t> lengths_;
};

// The smallest D for which `lengths` match the values one to one, each within
// min(D, b(value)); nothing when they do not match at all.
std::optional<std::uint64_t> matchedDeviation(const std::vector<std::uint64_t>& lengths,
                                              const std::vector<std::uint64_t>& values,
                                              Bound bound);

}  // namespace spanfold::testing
