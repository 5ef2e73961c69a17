// SPDX-License-Identifier: MIT
// The solver's tuning constants. Why each has its value is told where it is used; none of them
// changes an exact answer, nor what an answer under an error bound promises (which sets are
// reported then may change), only how fast it comes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace spanfold::tuning {

// Distance lookups (DistanceLedger, DistanceCounts):
// a table of values, counts and directory up to this size is taken to stay in the cache;
inline constexpr std::size_t cachedTableBytes = std::size_t{512} << 10;
// values below this may be counted by value, once the search has expanded this many nodes;
inline constexpr std::uint64_t countsByValueBelow = std::uint64_t{1} << 18;
inline constexpr std::uint64_t countsByValueAfter = std::uint64_t{1} << 10;
// how far each step of a pipelined lookup runs ahead of the next;
inline constexpr std::size_t lookAhead = 16;
// how many of the latest points a placement is checked against before it settles what is owed;
inline constexpr std::size_t pointsCheckedUnsettled = 8;
// from this many distinct values on, a directory bucket holds several values, this many;
inline constexpr std::size_t largeTableValues = std::size_t{1} << 20;
inline constexpr std::size_t valuesPerLargeBucket = 4;
// with several threads, a table not in the cache of this many distances and more shares its
// lookups (about 2,900 points: a search long enough to gain), in placements with this many
// lookups and more after the latest point, or give-backs as large, among this many threads
// at the most;
inline constexpr std::size_t sharedLookupsFrom = std::size_t{1} << 22;
inline constexpr std::size_t sharedLookupsPerJob = 1024;
inline constexpr unsigned mostSharingThreads = 16;
// whether sharing pays is tried on this many jobs alone and as many shared at the start of
// each round, and sharing goes on only where it took at most this share of the time alone;
// a round is this long after trials where sharing paid, and four times as long after trials
// where it did not, up to the longest (SharingChooser);
inline constexpr std::uint32_t sharingTrials = 4;
inline constexpr double sharingMustSave = 0.9;
// a shared trial that took this many times the time alone ends the round's trials;
inline constexpr double sharingStall = 4;
inline constexpr std::uint32_t shortestSharingRound = 256;
inline constexpr std::uint32_t longestSharingRound = std::uint32_t{1} << 16;
// after this many rounds in a row found sharing no better, over at least this many
// nanoseconds in which the other programs kept the cores busy, a search takes its lookups
// alone for good (SharedLookups);
inline constexpr std::uint32_t sharingRoundsLostToLeave = 2;
inline constexpr std::int64_t sharingLoadWindow = 100'000'000;
// how far beyond the sorted values a new table's pages are made present at once.
inline constexpr std::size_t prefaultedBytes = std::size_t{1} << 20;

// The search (Search):
// how many of the latest points a new point passes before the subtree table is asked;
inline constexpr std::size_t pointsCheckedFirst = 4;
// the search steps between two looks at what it does besides searching (its helpers), and
// between two reports of its progress.
inline constexpr std::uint32_t stepsBetweenChecks = std::uint32_t{1} << 10;
inline constexpr std::uint32_t stepsBetweenReports = std::uint32_t{1} << 16;
// the expansions after which a search gains from helpers: a few milliseconds' worth.
inline constexpr std::uint64_t helpersStartAfter = std::uint64_t{1} << 14;
// the depth of the first subtrees helpers take, and the expansions below which a finished task
// was too small to be worth setting up (SearchAhead).
inline constexpr std::size_t firstHelperDepth = 8;
inline constexpr std::uint64_t smallestHelperTask = 4096;
// helpers are stopped for good once the search's thread has run less than this share of the
// time, in this many windows in a row of this many nanoseconds (CoreShareWatch): Windows
// counts a thread's time in scheduler ticks of some 15.6 ms, which would weigh too much in a
// shorter window;
inline constexpr double leastCoreShare = 0.85;
inline constexpr std::uint32_t starvedWindows = 2;
#ifdef _WIN32
inline constexpr std::int64_t coreShareWindow = 150'000'000;
#else
inline constexpr std::int64_t coreShareWindow = 100'000'000;
#endif

// The table of finished subtrees (SubtreeTable):
// subtrees of fewer nodes are searched again rather than kept;
inline constexpr std::uint32_t smallestKeptSubtree = 4;
// the size up to which the table doubles whenever it is half full;
inline constexpr std::size_t subtreeTableFreeBytes = std::size_t{2} << 20;
// its limit where the system does not tell its memory;
inline constexpr std::uint64_t subtreeTableFallbackBytes = std::uint64_t{256} << 20;
// the sampled misses of given-up subtrees it takes, at the least, before growing pays.
inline constexpr std::uint64_t fewestRegrets = 8;

// Under an error bound, the next point's cells join the overlapping windows of neighbouring
// values up to this many times b(max) wide: a cell per window tries each point once for every
// value whose window holds it, and most of those branches end in near-copies.
inline constexpr std::int64_t measuredCellBounds = 8;

// Under an error bound, the search runs first with every value's bound cut to this many
// fifths of it, then with the whole bound: the sets the first run stores fit with little
// deviation, and stand for the fits near them in the second. The first run is left out where
// that part of b(max) is below measuredFirstStageLeastBound: a search for fits within a unit
// or so of rounded measurements most often ends with none, and on the maps of 500 points with
// a bound of 3 it cost more than the second run saved.
inline constexpr std::int64_t measuredFirstStageFifths = 2;
inline constexpr std::int64_t measuredFirstStageLeastBound = 2;

// Under an error bound, a full set whose matching has no solution is rematched to the sorted
// lengths of the set that misses it least, up to this many rounds, before it is halved.
inline constexpr int measuredRematchRounds = 6;

// Under an error bound, the search for a fit in a full set of n points may visit this many
// nodes in the first pass, or measuredSizedFitSearchBudget / n^2 when that is more. A node
// costs about n^2: where nodes are cheap, a search left to the next pass costs that pass
// more than it saves, as most such searches end in no fit after some hundreds of nodes.
// Each pass after gives measuredFitSearchGrowth times more, and the one after a budget of
// measuredLastFitSearchBudget or more gives no limit.
inline constexpr std::uint32_t measuredFitSearchBudget = 32;
inline constexpr std::uint64_t measuredSizedFitSearchBudget = std::uint64_t{1} << 16;
inline constexpr std::uint32_t measuredFitSearchGrowth = 16;
inline constexpr std::uint32_t measuredLastFitSearchBudget = std::uint32_t{1} << 20;

// Points on a loop: a node looks at the latest so many fitting candidates it or its parents
// left behind, and at their arcs to the latest so many placed points, for an arc no other
// pair can have any more.
inline constexpr std::size_t loopGhostsLookedAt = 16;
inline constexpr std::size_t loopArcsLookedAt = 4;
// The loop's search looks up the arcs of a new point, and of the candidates to it, this many
// at a time, their memory fetched together.
inline constexpr std::size_t loopLookupBatch = 16;
// Once a sift of a node's candidates drops none, the loop's search lets the levels below take
// theirs as they stand for at most this many levels, while every candidate tried fits.
inline constexpr std::uint32_t loopLevelsUnsifted = 8;
// Fewer candidates than this are always sifted: the sift is cheap there, and where points
// bunch together candidates that no longer fit would keep many branches alive.
inline constexpr std::size_t loopSiftedBelow = 128;

}  // namespace spanfold::tuning
