// SPDX-License-Identifier: MIT
// A sort by a small integer key that leaves items of equal keys in any order: the tolerant
// searches sort the ranges of values their pairs may take by where each ends, many times a
// node, and match them greedily in that order, which needs nothing more.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace spanfold {

// Sorts `items` by key(item), each below `keys`. Counted into buckets when the items are many
// against the keys, else compared; `scratch` and `bucketEnds` are the caller's, kept between
// calls so that they are not allocated again.
template <typename Item, typename Key>
void sortByKey(std::vector<Item>& items, std::size_t keys, Key key, std::vector<Item>& scratch,
               std::vector<std::size_t>& bucketEnds) {
    if (items.size() * 4 < keys) {
        std::sort(items.begin(), items.end(),
                  [&](const Item& a, const Item& b) { return key(a) < key(b); });
        return;
    }
    bucketEnds.assign(keys + 1, 0);
    for (const Item& item : items) ++bucketEnds[static_cast<std::size_t>(key(item)) + 1];
    for (std::size_t k = 0; k < keys; ++k) bucketEnds[k + 1] += bucketEnds[k];
    scratch.resize(items.size());
    for (const Item& item : items)
        scratch[bucketEnds[static_cast<std::size_t>(key(item))]++] = item;
    items.swap(scratch);
}

}  // namespace spanfold
