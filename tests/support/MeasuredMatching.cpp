// SPDX-License-Identifier: MIT
#include "support/MeasuredMatching.hpp"

#include <algorithm>

namespace spanfold::testing {

// Matches lengths to values one to one by augmenting paths, and finds the smallest limit under
// which a whole list matches. matchedDeviation builds a fresh Matching for each candidate limit
// and adds lengths until one fails. A Matching keeps a pointer to the values, so the caller's
// vector must outlive it and its copies.
Matching::Matching(const std::vector<std::uint64_t>& values, Bound bound, std::uint64_t limit)
    : values_(&values), owner_(values.size(), none) {
    for (const std::uint64_t v : values) allowance_.push_back(std::min(limit, bound.of(v)));
}

bool Matching::add(std::uint64_t length) {
    lengths_.push_back(length);
    std::vector<char> tried(values_->size(), 0);
    if (augment(lengths_.size() - 1, tried)) return true;
    // owner_ is written only along a path that succeeds, so after a failure dropping the length is
    // enough.
    lengths_.pop_back();
    return false;
}

bool Matching::augment(std::size_t length, std::vector<char>& tried) {
    for (std::size_t v = 0; v < values_->size(); ++v) {
        if (tried[v] || gap(lengths_[length], (*values_)[v]) > allowance_[v]) continue;
        // Marked before the recursion, so one add tries each value at most once and ends.
        tried[v] = 1;
        if (owner_[v] == none || augment(owner_[v], tried)) {
            owner_[v] = length;
            return true;
        }
    }
    return false;
}

std::optional<std::uint64_t> matchedDeviation(const std::vector<std::uint64_t>& lengths,
                                              const std::vector<std::uint64_t>& values,
                                              Bound bound) {
    if (lengths.size() != values.size()) return std::nullopt;
    // The answer is 0 or one of these gaps, since the permitted pairs change at no other limit.
    std::vector<std::uint64_t> candidates{0};
    for (const std::uint64_t d : lengths) {
        for (const std::uint64_t v : values) {
            if (gap(d, v) <= bound.of(v)) candidates.push_back(gap(d, v));
        }
    }
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    for (const std::uint64_t limit : candidates) {
        Matching matching(values, bound, limit);
        if (std::all_of(lengths.begin(), lengths.end(),
                        [&](std::uint64_t d) { return matching.add(d); })) {
            return limit;
        }
    }
    return std::nullopt;
}

}  // namespace spanfold::testing
