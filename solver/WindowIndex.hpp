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

#include <algorithm>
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
    std::int64_t lo(std::size_t i) const noexcept { return lows_[i]; }
    std::int64_t hi(std::size_t i) const noexcept { return highs_[i]; }

    // The first window that ends at `length` or above; size() when none does.
    std::size_t firstEndingFrom(std::int64_t length) const noexcept;
    // The first window that starts above `length`; size() when none does.
    std::size_t firstStartingPast(std::int64_t length) const noexcept;

    // The windows that meet [lo, hi], lo <= hi: as both ends rise with the index, one run of
    // them, from `first` to before `end` (first == end when none does).
    struct Run {
        std::size_t first, end;
    };
    Run meeting(std::int64_t lo, std::int64_t hi) const noexcept {
        const std::size_t first = firstEndingFrom(lo);
        return {first, std::max(first, firstStartingPast(hi))};
    }

private:
    std::vector<std::int64_t> lows_, highs_;
    unsigned shift_ = 0;
    // By stretch: the first window that ends (starts) in it or after it.
    std::vector<std::uint32_t> endingFrom_, startingFrom_;
};

// Inline, as the searches ask for these in their inner loops. Past the two tests at the head
// of each, `length` lies above the first end, so at least 0, and at most the last, whose
// stretch was noted with the one after it.
inline std::size_t WindowIndex::firstEndingFrom(std::int64_t length) const noexcept {
    if (highs_.empty() || length <= highs_.front()) return 0;
    if (length > highs_.back()) return highs_.size();
    const auto k = static_cast<std::size_t>(static_cast<std::uint64_t>(length) >> shift_);
    const auto* const from = highs_.data();
    return static_cast<std::size_t>(
        std::lower_bound(from + endingFrom_[k], from + endingFrom_[k + 1], length) - from);
}

inline std::size_t WindowIndex::firstStartingPast(std::int64_t length) const noexcept {
    if (lows_.empty() || length < lows_.front()) return 0;
    if (length >= lows_.back()) return lows_.size();
    const auto k = static_cast<std::size_t>(static_cast<std::uint64_t>(length) >> shift_);
    const auto* const from = lows_.data();
    return static_cast<std::size_t>(
        std::upper_bound(from + startingFrom_[k], from + startingFrom_[k + 1], length) - from);
}

}  // namespace spanfold
