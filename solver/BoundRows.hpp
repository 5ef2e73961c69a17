// SPDX-License-Identifier: MIT
// The inner loops of closing a matrix of bounds on differences: whole rows of 64-bit minimums.
// Long rows go to functions built twice on x86-64 Linux, for AVX2 and for the baseline, the
// one to run chosen when the program loads; the answer is the same either way. Short rows stay
// inline, where a call would cost more than the loop.
#pragma once

#include <cstdint>

namespace spanfold::boundRows {

using Int = std::int64_t;

// Rows at least this long are worth a call.
inline constexpr std::uint32_t longRow = 24;

Int throughLong(const Int* row, const Int* column, Int toJ, Int toP, Int* fromP,
                std::uint32_t count) noexcept;
bool lowersLong(const Int* row, const Int* via, Int through, std::uint32_t count) noexcept;

// Returns min(toP, min over k of row[k] + column[k]), and lowers each fromP[k] to toJ + row[k]
// where that is lower: row j of a matrix read once, both for the paths from j into a point
// whose column is `column`, and for those from that point through j, with toJ its entry to j.
// fromP must not overlap row or column.
inline Int through(const Int* row, const Int* column, Int toJ, Int toP, Int* fromP,
                   std::uint32_t count) noexcept {
    if (count >= longRow) return throughLong(row, column, toJ, toP, fromP, count);
    for (std::uint32_t k = 0; k < count; ++k) {
        const Int viaK = row[k] + column[k], fromK = toJ + row[k];
        toP = viaK < toP ? viaK : toP;
        fromP[k] = fromK < fromP[k] ? fromK : fromP[k];
    }
    return toP;
}

// Whether through + via[j] < row[j] for some j < count: whether a path through the point whose
// row is `via`, at `through` from row's point, lowers any of row's entries.
inline bool lowers(const Int* row, const Int* via, Int through, std::uint32_t count) noexcept {
    if (count >= longRow) return lowersLong(row, via, through, count);
    for (std::uint32_t j = 0; j < count; ++j) {
        if (through + via[j] < row[j]) return true;
    }
    return false;
}

}  // namespace spanfold::boundRows
