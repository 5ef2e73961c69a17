// SPDX-License-Identifier: MIT
#include "solver/WindowIndex.hpp"

#include <cassert>
#include <utility>

namespace spanfold {

// Picks a stretch width from the last end, then walks each ascending list once to note its first
// window per stretch. Without windows both tables stay empty, and lookups return before reading
// them.
WindowIndex::WindowIndex(std::vector<std::int64_t> lows, std::vector<std::int64_t> highs)
    : lows_(std::move(lows)), highs_(std::move(highs)) {
    assert(lows_.size() == highs_.size());
    if (highs_.empty()) return;
    assert(lows_.front() >= 0);
    const std::size_t count = highs_.size();
    const auto widest = static_cast<std::uint64_t>(highs_.back());
    while ((widest >> shift_) > count) ++shift_;
    // One entry for the widest end's stretch and one after it, since lookups read k + 1: 3 windows
    // ending at 1000 give shift 8 and 5 entries.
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

}  // namespace spanfold
