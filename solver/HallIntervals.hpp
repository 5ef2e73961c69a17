// SPDX-License-Identifier: MIT
// Narrowing the values that items may take when every item takes one value, each value has a
// number of copies, and no copy is taken twice: ranges of values, narrowed to the values some
// such matching gives each item. The tolerant searches use it on the pairs of a set still free
// to take one of several measured values.
//
// The values a group of items can take are too few when the items whose ranges lie within
// [a, b] are as many as the copies of a .. b: a Hall interval. They take every copy there,
// so no other item can take one, and each other item's range that starts (or ends) within it
// starts after it (or ends before it). Removing every Hall interval from every range it does
// not hold leaves each end a value that some matching gives its item, and that is all a range
// kept as its two ends can say.
#pragma once

#include <cstdint>
#include <vector>

namespace spanfold {

class HallIntervals {
public:
    // Item i takes a value from ranges[i].first to ranges[i].last, indices into `copies`, the
    // copies of each value (ranges with first > last take none). Narrows every range to run
    // from the least to the greatest value that some matching of every item to a copy of its
    // own gives it, and returns true; returns false, leaving the ranges unspecified, when
    // there is no such matching. There may be more copies than items.
    struct Range {
        int first, last;
    };
    bool narrow(std::vector<Range>& ranges, const std::vector<std::uint32_t>& copies);

private:
    // One pass: the starts, taken past every Hall interval they lie in. Every value has copies.
    bool narrowStarts(std::vector<Range>& ranges, const std::vector<std::uint32_t>& copies);

    std::vector<std::uint32_t> order_;       // of the items, by where they end
    std::vector<std::uint32_t> endsBefore_;  // items ending before each value, as they are placed
    std::vector<std::uint32_t> skipTo_;      // past the Hall intervals found, by value
    std::vector<std::uint32_t> left_;        // copies not yet taken, by value
    std::vector<std::uint32_t> freeUp_;      // towards the lowest value with a copy left
    std::vector<std::uint32_t> freeDown_;    // towards the highest, by value + 1
    std::vector<std::uint32_t> kept_;        // the values with copies
    std::vector<std::uint32_t> rank_;        // the values with copies before each value
    std::vector<std::uint32_t> keptCopies_;  // their copies, then mirrored
};

}  // namespace spanfold
