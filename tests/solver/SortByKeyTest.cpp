// SPDX-License-Identifier: MIT
// The stable sort by a small integer key, in each of its ways: few items against many keys,
// enough to count by digits, and many against few keys.
#include "solver/SortByKey.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace spanfold {
namespace {

struct Item {
    std::size_t key;
    std::uint32_t id;  // where it stood before the sort
};

TEST(SortByKey, SortsByKeyKeepingEveryItemAndTheOrderOfEqualKeys) {
    std::mt19937_64 random(5);
    std::vector<Item> scratch;
    std::vector<std::size_t> bucketEnds;
    const struct {
        std::size_t keys, items;
    } rows[] = {
        {1, 1},
        {3, 5},
        {100, 30},
        {100, 10},
        {1000, 3},
        {2048, 600},
        {2049, 500},
        {1 << 19, 200},
        {1 << 19, 5000},
        {(1 << 22) + 5, 40000},
        {std::numeric_limits<std::size_t>::max(), 3000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.keys << " keys, " << row.items << " items");
        for (const bool clustered : {false, true}) {
            std::vector<Item> items(row.items);
            for (std::uint32_t i = 0; i < row.items; ++i) {
                // Clustered keys repeat, and share their high digits.
                const std::size_t span = clustered ? std::min<std::size_t>(row.keys, 64) : row.keys;
                const std::size_t base = clustered ? row.keys - span : 0;
                items[i] = {base + static_cast<std::size_t>(random() % span), i};
            }
            std::vector<Item> sorted = items;
            sortByKey(
                sorted, row.keys, [](const Item& item) { return item.key; }, scratch, bucketEnds);
            ASSERT_EQ(sorted.size(), items.size());
            std::vector<bool> seen(items.size(), false);
            for (std::size_t i = 0; i < sorted.size(); ++i) {
                if (i > 0) {
                    ASSERT_LE(sorted[i - 1].key, sorted[i].key) << "at " << i;
                    if (sorted[i - 1].key == sorted[i].key) {
                        ASSERT_LT(sorted[i - 1].id, sorted[i].id) << "equal keys swapped at " << i;
                    }
                }
                ASSERT_FALSE(seen[sorted[i].id]);
                seen[sorted[i].id] = true;
                ASSERT_EQ(sorted[i].key, items[sorted[i].id].key);
            }
        }
    }
}

}  // namespace
}  // namespace spanfold
