// SPDX-License-Identifier: MIT
// A stable sort by a small integer key: the tolerant searches sort the ranges of values their
// pairs may take by where each ends, many times a node, and the pairs by their lengths when
// they give them copies in that order. Items of equal keys keep their order, so that what the
// searches report does not hang on how a library's sort orders them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace spanfold {

// Sorts `items` by key(item), each below `keys`. Counted into buckets by the whole key when
// the items are many against the keys; by a few digits of it in turn, the lowest first, when
// they are many enough to fill the digits' buckets; else compared. `scratch` and `bucketEnds`
// are the caller's, kept between calls so that they are not allocated again.
template <typename Item, typename Key>
void sortByKey(std::vector<Item>& items, std::size_t keys, Key key, std::vector<Item>& scratch,
               std::vector<std::size_t>& bucketEnds) {
    // Counts the items into `buckets` buckets by (key >> shift) & mask, in their order within
    // each.
    const auto countInto = [&](unsigned shift, std::size_t mask, std::size_t buckets) {
        bucketEnds.assign(buckets + 1, 0);
        for (const Item& item : items) {
            ++bucketEnds[((static_cast<std::size_t>(key(item)) >> shift) & mask) + 1];
        }
        for (std::size_t k = 0; k < buckets; ++k) bucketEnds[k + 1] += bucketEnds[k];
        scratch.resize(items.size());
        for (const Item& item : items) {
            scratch[bucketEnds[(static_cast<std::size_t>(key(item)) >> shift) & mask]++] = item;
        }
        items.swap(scratch);
    };
    if (items.empty()) return;
    if (items.size() * 4 >= keys) {
        countInto(0, ~std::size_t{0}, keys);
        return;
    }
    unsigned bits = 0;
    while (bits < 8 * sizeof(std::size_t) && (keys - 1) >> bits != 0) ++bits;
    const unsigned passes = (bits + 10) / 11;
    const unsigned digit = (bits + passes - 1) / passes;
    if (items.size() * 4 < (std::size_t{1} << digit)) {
        std::stable_sort(items.begin(), items.end(),
                         [&](const Item& a, const Item& b) { return key(a) < key(b); });
        return;
    }
    for (unsigned pass = 0; pass < passes; ++pass) {
        countInto(pass * digit, (std::size_t{1} << digit) - 1, std::size_t{1} << digit);
    }
}

}  // namespace spanfold
