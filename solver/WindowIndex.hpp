// SPDX-License-Identifier: MIT
// Windows of lengths, found by a length. The tolerant searches give each distinct measured
// value a window, the lengths it may stand for, and both ends of the windows rise with the
// value. Many times a node they ask which windows meet some lengths: the first window that
// ends at a length or past it, and the first that starts past one.
//
// Lengths are cut into stretches of 2^shift, about as many as the windows, and the first
// window to end (and to start) in each stretch is noted once: an end is then sought among the
// few windows of one stretch rather than among them all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace spanfold {

class WindowIndex {
public:
    WindowIndex() = default;
    // Windows [lows[i], highs[i]]: lows and highs of one size, each ascending (ties allowed),
    // and none below 0.
    WindowIndex(std::vector<std::int64_t> lows, std::vector<std::int64_t> highs);

    std::size_t size() const noexcept { return lows_.size(); }
    bool empty() const noexcept { return lows_.empty(); }
    std::int64_t lo(std::size_t i) const noexcept { return lows_[i]; }
    std::int64_t hi(std::size_t i) const noexcept { return highs_[i]; }

    // The first window that ends at `length` or above; size() when none does.
    std::size_t firstEndingFrom(std::int64_t length) const noexcept;
    // The first window that starts above `length`; size() when none does.
    std::size_t firstStartingPast(std::int64_t length) const noexcept;

private:
    std::vector<std::int64_t> lows_, highs_;
    unsigned shift_ = 0;
    // By stretch: the first window that ends (starts) in it or after it.
    std::vector<std::uint32_t> endingFrom_, startingFrom_;
};

}  // namespace spanfold
