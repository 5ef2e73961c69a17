// SPDX-License-Identifier: MIT
// Finding windows by a length, held to a scan of every window: windows packed close and
// spread far, with ties, one or none, and lengths below, between, at and past their ends.
#include "solver/WindowIndex.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace spanfold {
namespace {

using Int = std::int64_t;

struct Windows {
    std::vector<Int> lows, highs;
};

// `count` windows whose ends rise by steps up to `step` each, some steps 0 (ties), starting
// from `first`; each window from 0 to `width` wide.
Windows randomWindows(std::mt19937_64& random, std::size_t count, Int first, Int step, Int width) {
    Windows w;
    Int lo = first, hi = first + width;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) {
            const bool tie = random() % 4 == 0;
            lo += tie ? 0 : static_cast<Int>(random() % static_cast<std::uint64_t>(step + 1));
            hi += tie ? 0 : static_cast<Int>(random() % static_cast<std::uint64_t>(step + 1));
            hi = std::max(hi, lo);
        }
        w.lows.push_back(lo);
        w.highs.push_back(hi);
    }
    return w;
}

std::size_t scannedFirstEndingFrom(const Windows& w, Int length) {
    std::size_t i = 0;
    while (i < w.highs.size() && w.highs[i] < length) ++i;
    return i;
}

std::size_t scannedFirstStartingPast(const Windows& w, Int length) {
    std::size_t i = 0;
    while (i < w.lows.size() && w.lows[i] <= length) ++i;
    return i;
}

TEST(WindowIndex, FindsWhatAScanFinds) {
    struct Shape {
        std::size_t count;
        Int first, step, width;
    };
    const Shape shapes[] = {
        {0, 1, 1, 0},                                    // no window
        {1, 5, 1, 0},                                    // one window, one length wide
        {1, 1, 1, 1000},                                 // one wide window
        {40, 1, 3, 4},                                   // packed, many to a stretch
        {40, 0, 50, 10},                                 // a window from 0
        {60, 1, 1000, 3},                                // spread: stretches with no window
        {200, 100, 20, 60},                              // overlapping
        {50, Int{1} << 50, Int{1} << 40, Int{1} << 30},  // far from 0: wide stretches
    };
    std::mt19937_64 random(5);
    for (const Shape& shape : shapes) {
        for (int trial = 0; trial < 20; ++trial) {
            const Windows w =
                randomWindows(random, shape.count, shape.first, shape.step, shape.width);
            const WindowIndex index(w.lows, w.highs);
            ASSERT_EQ(index.size(), shape.count);
            std::vector<Int> lengths = {-1, 0, 1, Int{1} << 62};
            for (std::size_t i = 0; i < shape.count; ++i) {
                for (const Int end : {w.lows[i], w.highs[i]}) {
                    lengths.insert(lengths.end(), {end - 1, end, end + 1});
                }
            }
            const Int top = shape.count == 0 ? 10 : w.highs.back() + 10;
            for (int k = 0; k < 50; ++k) {
                lengths.push_back(static_cast<Int>(random() % static_cast<std::uint64_t>(top)));
            }
            for (const Int length : lengths) {
                EXPECT_EQ(index.firstEndingFrom(length), scannedFirstEndingFrom(w, length))
                    << "ending from " << length << ", " << shape.count << " windows";
                EXPECT_EQ(index.firstStartingPast(length), scannedFirstStartingPast(w, length))
                    << "starting past " << length << ", " << shape.count << " windows";
            }
            // Every window that meets [lo, hi], and no other, lies in the run meeting() gives.
            for (int k = 0; k < 200; ++k) {
                const auto pick = [&] {
                    return lengths[static_cast<std::size_t>(random() % lengths.size())];
                };
                Int lo = pick();
                Int hi = pick();
                if (lo > hi) std::swap(lo, hi);
                const WindowIndex::Run run = index.meeting(lo, hi);
                ASSERT_LE(run.first, run.end);
                for (std::size_t i = 0; i < shape.count; ++i) {
                    const bool meets = w.lows[i] <= hi && w.highs[i] >= lo;
                    EXPECT_EQ(meets, i >= run.first && i < run.end)
                        << "window " << i << " and [" << lo << ", " << hi << "], " << shape.count
                        << " windows";
                }
            }
            for (std::size_t i = 0; i < shape.count; ++i) {
                EXPECT_EQ(index.lo(i), w.lows[i]);
                EXPECT_EQ(index.hi(i), w.highs[i]);
            }
        }
    }
}

}  // namespace
}  // namespace spanfold
