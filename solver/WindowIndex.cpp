// SPDX-License-Identifier: MIT
#include "solver/WindowIndex.hpp"

#include <algorithm>
#include <cassert>
#include <utility>

namespace spanfold {

WindowIndex::WindowIndex(std::vector<std::int64_t> lows, std::vector<std::int64_t> highs)
    : lows_(std::move(lows)), highs_(std::move(highs)) {
    assert(lows_.size() == highs_.size());
    if (highs_.empty()) return;
    assert(lows_.front() >= 0);
    const std::size_t count = highs_.size();
    const auto widest = static_cast<std::uint64_t>(highs_.back());
    while ((widest >> shift_) > count) ++shift_;
    const std::size_t stretches = static_cast<std::size_t>(widest >> shift_) + 2;
    const auto noteFirsts = [&](const std::vector<std::int64_t>& ends,
                                std::vector<std::uint32_t>& at) {
        at.resize(stretches);
        std::size_t i = 0;
        for (std::size_t k = 0; k < stretches; ++k) {
            const auto start = static_cast<std::int64_t>(std::uint64_t{k} << shift_);
            while (i < count && ends[i] < start) ++i;
            at[k] = static_cast<std::uint32_t>(i);
        }
    };
    noteFirsts(highs_, endingFrom_);
    noteFirsts(lows_, startingFrom_);
}

// Past the two tests at its head, `length` lies above the first end, so at least 0, and at most
// the last, whose stretch was noted with the one after it.
std::size_t WindowIndex::firstEndingFrom(std::int64_t length) const noexcept {
    if (highs_.empty() || length <= highs_.front()) return 0;
    if (length > highs_.back()) return highs_.size();
    const auto k = static_cast<std::size_t>(static_cast<std::uint64_t>(length) >> shift_);
    return static_cast<std::size_t>(std::lower_bound(highs_.begin() + endingFrom_[k],
                                                     highs_.begin() + endingFrom_[k + 1], length) -
                                    highs_.begin());
}

std::size_t WindowIndex::firstStartingPast(std::int64_t length) const noexcept {
    if (lows_.empty() || length < lows_.front()) return 0;
    if (length >= lows_.back()) return lows_.size();
    const auto k = static_cast<std::size_t>(static_cast<std::uint64_t>(length) >> shift_);
    return static_cast<std::size_t>(std::upper_bound(lows_.begin() + startingFrom_[k],
                                                     lows_.begin() + startingFrom_[k + 1], length) -
                                    lows_.begin());
}

}  // namespace spanfold
