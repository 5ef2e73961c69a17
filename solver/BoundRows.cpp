// SPDX-License-Identifier: MIT
#include "solver/BoundRows.hpp"

// Both loops vectorise; AVX2 compares four 64-bit lanes at once, where the baseline has no
// 64-bit compare at all. Choosing at load time needs the ELF loader's indirect functions.
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__)
#define SPANFOLD_ROW_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define SPANFOLD_ROW_CLONES
#endif

namespace spanfold::boundRows {

SPANFOLD_ROW_CLONES
Int throughLong(const Int* __restrict row, const Int* __restrict column, Int toJ, Int toP,
                Int* __restrict fromP, std::uint32_t count) noexcept {
    for (std::uint32_t k = 0; k < count; ++k) {
        const Int viaK = row[k] + column[k], fromK = toJ + row[k];
        toP = viaK < toP ? viaK : toP;
        fromP[k] = fromK < fromP[k] ? fromK : fromP[k];
    }
    return toP;
}

SPANFOLD_ROW_CLONES
bool lowersLong(const Int* __restrict row, const Int* __restrict via, Int through,
                std::uint32_t count) noexcept {
    // The least difference over the whole row, with no early exit, so that it vectorises:
    // most rows lower nothing, and are read to the end anyway.
    Int least = 0;
    for (std::uint32_t j = 0; j < count; ++j) {
        const Int difference = through + via[j] - row[j];
        least = difference < least ? difference : least;
    }
    return least < 0;
}

}  // namespace spanfold::boundRows
