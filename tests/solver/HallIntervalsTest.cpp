// SPDX-License-Identifier: MIT
// Narrowing ranges of values to what a matching of every item to its own copy can give each:
// hand-checked cases, and small random cases held to every matching enumerated.
#include "solver/HallIntervals.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace spanfold {
namespace {

using Range = HallIntervals::Range;
using Ranges = std::vector<Range>;
using Copies = std::vector<std::uint32_t>;

std::string text(const Ranges& ranges) {
    std::ostringstream out;
    for (const Range& range : ranges) out << '[' << range.first << ',' << range.last << ']';
    return out.str();
}

// The least and greatest value each item takes over every matching of the items to copies
// within their ranges; nothing when there is no matching.
std::optional<Ranges> everyMatching(const Ranges& ranges, Copies copies) {
    Ranges seen(ranges.size(), {1 << 30, -1});
    std::vector<int> taken(ranges.size());
    bool any = false;
    const auto assign = [&](auto&& self, std::size_t item) -> void {
        if (item == ranges.size()) {
            any = true;
            for (std::size_t i = 0; i < ranges.size(); ++i) {
                seen[i].first = std::min(seen[i].first, taken[i]);
                seen[i].last = std::max(seen[i].last, taken[i]);
            }
            return;
        }
        for (int v = ranges[item].first; v <= ranges[item].last; ++v) {
            auto& left = copies[static_cast<std::size_t>(v)];
            if (left == 0) continue;
            --left;
            taken[item] = v;
            self(self, item + 1);
            ++left;
        }
    };
    assign(assign, 0);
    if (!any) return std::nullopt;
    return seen;
}

// The same by matchings found one at a time, for cases too large to enumerate: value v is in
// item i's narrowed range when a matching gives i a copy of v, and the others one each (a
// copy at a time, by augmenting paths).
std::optional<Ranges> byAugmentingPaths(const Ranges& ranges, const Copies& copies) {
    const auto fits = [&](std::size_t fixed, int value) {
        Copies left = copies;
        if (left[static_cast<std::size_t>(value)] == 0) return false;
        --left[static_cast<std::size_t>(value)];
        // holders[v]: the items holding copies of value v.
        std::vector<std::vector<std::size_t>> holders(copies.size());
        std::vector<bool> visited;
        const auto augment = [&](auto&& self, std::size_t item) -> bool {
            for (int v = ranges[item].first; v <= ranges[item].last; ++v) {
                const auto at = static_cast<std::size_t>(v);
                if (visited[at]) continue;
                visited[at] = true;
                if (left[at] > 0) {
                    --left[at];
                    holders[at].push_back(item);
                    return true;
                }
                for (std::size_t& holder : holders[at]) {
                    if (self(self, holder)) {
                        holder = item;
                        return true;
                    }
                }
            }
            return false;
        };
        for (std::size_t item = 0; item < ranges.size(); ++item) {
            if (item == fixed) continue;
            visited.assign(copies.size(), false);
            if (!augment(augment, item)) return false;
        }
        return true;
    };
    Ranges seen(ranges.size(), {1 << 30, -1});
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        for (int v = ranges[i].first; v <= ranges[i].last; ++v) {
            if (!fits(i, v)) continue;
            seen[i].first = std::min(seen[i].first, v);
            seen[i].last = std::max(seen[i].last, v);
        }
        if (seen[i].first > seen[i].last) return std::nullopt;
    }
    return seen;
}

// Of the random cases: how many had a matching, and how many of those narrowed some range.
struct Counts {
    int matched = 0, narrowedSome = 0;
};

// Narrows `ranges` and holds the answer to `expected`, the ranges some matching gives.
void checkNarrowing(HallIntervals& hall, const Ranges& ranges, const Copies& copies,
                    const std::optional<Ranges>& expected, Counts& counts) {
    Ranges narrowed = ranges;
    const bool answer = hall.narrow(narrowed, copies);
    ASSERT_EQ(answer, expected.has_value())
        << "copies " << testing::PrintToString(copies) << " ranges " << text(ranges);
    if (!answer) return;
    ++counts.matched;
    if (text(narrowed) != text(ranges)) ++counts.narrowedSome;
    ASSERT_EQ(text(narrowed), text(*expected))
        << "copies " << testing::PrintToString(copies) << " ranges " << text(ranges);
}

struct Case {
    const char* name;
    Copies copies;
    Ranges ranges;
    std::optional<Ranges> narrowed;  // nothing: no matching
};

TEST(HallIntervals, NarrowsHandCheckedCases) {
    const std::vector<Case> cases = {
        {"two items hold values 0 and 1, so the third starts after them",
         {1, 1, 1},
         {{0, 1}, {0, 1}, {0, 2}},
         Ranges{{0, 1}, {0, 1}, {2, 2}}},
        {"the same from above: the third ends before them",
         {1, 1, 1},
         {{1, 2}, {0, 2}, {1, 2}},
         Ranges{{1, 2}, {0, 0}, {1, 2}}},
        {"a Hall interval in the middle: a range starting in it starts after it, and one around "
         "it loses the end that range needs",
         {1, 1, 1, 1},
         {{1, 2}, {1, 2}, {0, 3}, {2, 3}},
         Ranges{{1, 2}, {1, 2}, {0, 0}, {3, 3}}},
        {"two copies of one value hold two items",
         {2, 1},
         {{0, 0}, {0, 1}, {0, 1}},
         Ranges{{0, 0}, {0, 1}, {0, 1}}},
        {"a value with no copy left is stepped over",
         {1, 0, 1},
         {{0, 2}, {0, 0}},
         Ranges{{2, 2}, {0, 0}}},
        {"more items than copies within a range",
         {1, 1, 1},
         {{0, 1}, {0, 1}, {1, 1}},
         std::nullopt},
        {"an empty range", {1, 1}, {{1, 0}}, std::nullopt},
        {"a nested Hall interval inside a wider one",
         {1, 1, 1, 1, 1},
         {{2, 2}, {1, 3}, {1, 3}, {0, 4}, {0, 4}},
         Ranges{{2, 2}, {1, 3}, {1, 3}, {0, 4}, {0, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The hand-checked answer is the one every matching gives.
        const std::optional<Ranges> expected = everyMatching(c.ranges, c.copies);
        ASSERT_EQ(expected.has_value(), c.narrowed.has_value());
        if (expected) {
            ASSERT_EQ(text(*expected), text(*c.narrowed));
        }
        Ranges ranges = c.ranges;
        HallIntervals hall;
        ASSERT_EQ(hall.narrow(ranges, c.copies), c.narrowed.has_value()) << text(ranges);
        if (c.narrowed) {
            EXPECT_EQ(text(ranges), text(*c.narrowed));
        }
    }
}

TEST(HallIntervals, NarrowsToTheValuesSomeMatchingGives) {
    std::mt19937 random(20261214);
    HallIntervals hall;  // one, to show that nothing of a call stays for the next
    Counts counts;
    for (int round = 0; round < 4000; ++round) {
        const int values = 1 + static_cast<int>(random() % 7);
        Copies copies(static_cast<std::size_t>(values));
        for (auto& count : copies) count = static_cast<std::uint32_t>(random() % 3);
        const int items = 1 + static_cast<int>(random() % 6);
        Ranges ranges(static_cast<std::size_t>(items));
        for (Range& range : ranges) {
            const int a = static_cast<int>(random() % static_cast<unsigned>(values));
            const int b = static_cast<int>(random() % static_cast<unsigned>(values));
            range = {std::min(a, b), std::max(a, b)};
        }
        checkNarrowing(hall, ranges, copies, everyMatching(ranges, copies), counts);
        if (HasFatalFailure()) return;
    }
    // The draws must reach both kinds of case, or the table above proves little.
    EXPECT_GT(counts.matched, 400);
    EXPECT_GT(counts.narrowedSome, 100);
}

// Longer runs of values and more items than can be enumerated, so that the sweeps meet long
// chains of Hall intervals and of values passed, nested and side by side.
TEST(HallIntervals, NarrowsLargerCasesAsMatchingsDo) {
    std::mt19937 random(20261218);
    HallIntervals hall;
    Counts counts;
    for (int round = 0; round < 600; ++round) {
        const int values = 8 + static_cast<int>(random() % 17);
        Copies copies(static_cast<std::size_t>(values));
        for (auto& count : copies) count = static_cast<std::uint32_t>(random() % 4);
        const int items = 4 + static_cast<int>(random() % 17);
        Ranges ranges(static_cast<std::size_t>(items));
        for (Range& range : ranges) {
            const int a = static_cast<int>(random() % static_cast<unsigned>(values));
            const int width = static_cast<int>(random() % 6);
            range = {a, std::min(values - 1, a + width)};
        }
        checkNarrowing(hall, ranges, copies, byAugmentingPaths(ranges, copies), counts);
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(counts.matched, 150);
    EXPECT_GT(counts.narrowedSome, 100);
}

}  // namespace
}  // namespace spanfold
