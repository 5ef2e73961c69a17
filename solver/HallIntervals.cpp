// SPDX-License-Identifier: MIT
// Hall intervals found in one sweep over the items by where their ranges end: once every
// item ending at b or before is taken, the items within [a, b] are those taken that start at
// a or after, and [a, b] is a Hall interval when they are as many as its copies. Each item
// not yet taken that starts within one ends after it, so its start moves past it. The starts
// are kept as a tree over the values: taking an item adds one to every value up to its start.
// The ends are narrowed the same way, on the values mirrored.

#include "solver/HallIntervals.hpp"

#include <algorithm>
#include <limits>

namespace spanfold {
namespace {

constexpr std::int64_t none = std::numeric_limits<std::int64_t>::min() / 2;

}  // namespace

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
    below_.assign(values + 1, 0);
    for (std::size_t v = 0; v < values; ++v) below_[v + 1] = below_[v] + copies[v];
    resetTree(values, below_);
    skipTo_.resize(values + 1);
    for (std::size_t v = 0; v <= values; ++v) skipTo_[v] = static_cast<std::uint32_t>(v);
    const auto find = [&](std::size_t v) {
        while (skipTo_[v] != v) {
            skipTo_[v] = skipTo_[skipTo_[v]];
            v = skipTo_[v];
        }
        return v;
    };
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
        // Every item ending here takes its start past the Hall intervals found so far.
        for (; next < order_.size() && ranges[order_[next]].last == static_cast<int>(end); ++next) {
            Range& range = ranges[order_[next]];
            const std::size_t start = find(static_cast<std::size_t>(range.first));
            if (start > end) return false;
            range.first = static_cast<int>(start);
            addToPrefix(start, 1);
        }
        // Value a's entry is now the items within [a, end] plus the copies below a: more than
        // the copies up to end means too many items, as many means a Hall interval.
        const std::int64_t level = below_[end + 1];
        const std::int64_t most = largestUpTo(end);
        if (most > level) return false;
        if (most < level) continue;
        for (std::size_t v = find(firstAtLeast(level)); v <= end; v = find(v + 1)) {
            skipTo_[v] = static_cast<std::uint32_t>(end + 1);
        }
    }
    return true;
}

void HallIntervals::resetTree(std::size_t size, const std::vector<std::int64_t>& below) {
    leaves_ = 1;
    while (leaves_ < size) leaves_ *= 2;
    largest_.assign(2 * leaves_, none);
    added_.assign(2 * leaves_, 0);
    for (std::size_t v = 0; v < size; ++v) largest_[leaves_ + v] = below[v];
    for (std::size_t node = leaves_ - 1; node > 0; --node) {
        largest_[node] = std::max(largest_[2 * node], largest_[2 * node + 1]);
    }
}

void HallIntervals::addToPrefix(std::size_t end, std::int64_t delta) {
    // Bottom up over the nodes that cover 0 .. end, each parent then rebuilt from its children.
    std::size_t node = leaves_ + end;
    largest_[node] += delta;
    added_[node] += delta;
    while (node > 1) {
        if (node % 2 == 1) {  // its left sibling lies wholly within the prefix
            largest_[node - 1] += delta;
            added_[node - 1] += delta;
        }
        node /= 2;
        largest_[node] = std::max(largest_[2 * node], largest_[2 * node + 1]) + added_[node];
    }
}

std::int64_t HallIntervals::largestUpTo(std::size_t end) {
    // Top down: a node wholly within the prefix gives its largest; one cut by it recurses
    // into its left child and, when the prefix reaches it, the right.
    std::int64_t most = none, above = 0;
    std::size_t node = 1, lo = 0, width = leaves_;
    for (;;) {
        if (lo + width - 1 <= end) return std::max(most, largest_[node] + above);
        above += added_[node];
        width /= 2;
        if (end < lo + width) {
            node = 2 * node;
        } else {
            most = std::max(most, largest_[2 * node] + above);
            node = 2 * node + 1;
            lo += width;
        }
    }
}

std::size_t HallIntervals::firstAtLeast(std::int64_t level) {
    // Down into the left child whenever its largest reaches the level.
    std::int64_t above = 0;
    std::size_t node = 1;
    while (node < leaves_) {
        above += added_[node];
        node = largest_[2 * node] + above >= level ? 2 * node : 2 * node + 1;
    }
    return node - leaves_;
}

}  // namespace spanfold
