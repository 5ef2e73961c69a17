// SPDX-License-Identifier: MIT
// Hall intervals found in one sweep over the items by where their ranges end, each item taking
// the lowest copy left from its start: once every item ending at b or before is taken, a Hall
// interval ending at b is a stretch of values up to b whose copies are all taken, and the
// longest is the one that reaches down to the highest copy left. Each item not yet taken that
// starts within one ends after it, so its start moves past it. The ends are narrowed the same
// way, on the values mirrored.

#include "solver/HallIntervals.hpp"

#include <algorithm>

namespace spanfold {

bool HallIntervals::narrow(std::vector<Range>& ranges, const std::vector<std::uint32_t>& copies) {
    // A value without copies is taken by no item: the sweeps run over the others alone, as
    // many as the items or fewer where most values are used up, and the ends are put back.
    const std::size_t values = copies.size();
    kept_.clear();
    rank_.resize(values + 1);
    for (std::size_t v = 0; v < values; ++v) {
        rank_[v] = static_cast<std::uint32_t>(kept_.size());
        if (copies[v] > 0) kept_.push_back(static_cast<std::uint32_t>(v));
    }
    rank_[values] = static_cast<std::uint32_t>(kept_.size());
    for (Range& range : ranges) {
        if (range.first > range.last) return false;
        const auto first = static_cast<int>(rank_[static_cast<std::size_t>(range.first)]);
        const auto last = static_cast<int>(rank_[static_cast<std::size_t>(range.last) + 1]) - 1;
        if (first > last) return false;
        range = {first, last};
    }
    keptCopies_.resize(kept_.size());
    for (std::size_t k = 0; k < kept_.size(); ++k) keptCopies_[k] = copies[kept_[k]];
    bool matched = narrowStarts(ranges, keptCopies_);
    if (matched) {
        const int top = static_cast<int>(kept_.size()) - 1;
        std::reverse(keptCopies_.begin(), keptCopies_.end());
        for (Range& range : ranges) range = {top - range.last, top - range.first};
        matched = narrowStarts(ranges, keptCopies_);
        for (Range& range : ranges) range = {top - range.last, top - range.first};
    }
    for (Range& range : ranges) {
        range = {static_cast<int>(kept_[static_cast<std::size_t>(range.first)]),
                 static_cast<int>(kept_[static_cast<std::size_t>(range.last)])};
    }
    return matched;
}

bool HallIntervals::narrowStarts(std::vector<Range>& ranges,
                                 const std::vector<std::uint32_t>& copies) {
    const std::size_t values = copies.size();
    left_.assign(copies.begin(), copies.end());
    // Three walks over the values, each pointing past values it has passed, the pointers
    // halved as they are followed: up past the Hall intervals found, up to the lowest value
    // with a copy left, and down (by index + 1, 0 for none) to the highest.
    const auto walk = [](std::vector<std::uint32_t>& to, std::size_t v) {
        while (to[v] != v) {
            to[v] = to[to[v]];
            v = to[v];
        }
        return v;
    };
    skipTo_.resize(values + 1);
    freeUp_.resize(values + 1);
    freeDown_.resize(values + 1);
    for (std::size_t v = 0; v <= values; ++v) {
        skipTo_[v] = freeUp_[v] = freeDown_[v] = static_cast<std::uint32_t>(v);
    }
    // The items by where they end, counted into place.
    endsBefore_.assign(values + 1, 0);
    for (const Range& range : ranges) ++endsBefore_[static_cast<std::size_t>(range.last) + 1];
    for (std::size_t v = 0; v < values; ++v) endsBefore_[v + 1] += endsBefore_[v];
    order_.resize(ranges.size());
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        order_[endsBefore_[static_cast<std::size_t>(ranges[i].last)]++] =
            static_cast<std::uint32_t>(i);
    }
    for (std::size_t next = 0; next < order_.size();) {
        const auto end = static_cast<std::size_t>(ranges[order_[next]].last);
        // Every item ending here takes its start past the Hall intervals found so far, and
        // the lowest copy left from there: taken by where they end, the items all get one
        // so whenever any matching gives them one.
        for (; next < order_.size() && ranges[order_[next]].last == static_cast<int>(end); ++next) {
            Range& range = ranges[order_[next]];
            const std::size_t start = walk(skipTo_, static_cast<std::size_t>(range.first));
            const std::size_t taken = walk(freeUp_, start);
            if (taken > end) return false;
            range.first = static_cast<int>(start);
            if (--left_[taken] == 0) {
                freeUp_[taken] = static_cast<std::uint32_t>(taken + 1);
                freeDown_[taken + 1] = static_cast<std::uint32_t>(taken);
            }
        }
        // With every copy of `end` taken, the values from the one above the highest with a
        // copy left up to `end` are a Hall interval: each copy there went to an item that
        // starts within it (one starting lower would have taken the copy left below), and
        // ends by `end`, as no other item is taken yet. No Hall interval ending here starts
        // lower, as each holds no copy left.
        if (left_[end] > 0) continue;
        const std::size_t from = walk(freeDown_, end + 1);
        for (std::size_t v = walk(skipTo_, from); v <= end; v = walk(skipTo_, v + 1)) {
            skipTo_[v] = static_cast<std::uint32_t>(end + 1);
        }
    }
    return true;
}

}  // namespace spanfold
