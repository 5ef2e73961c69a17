// SPDX-License-Identifier: MIT
// The search for point sets that fit measured distances.
//
// Why it misses no fit. Take any set X that fits, with a matching of its pairs to the values,
// and its points ordered by how far each lies from its farther end: D(x) = max(x, W - x).
// The search follows X down one path:
// - The pair {0, W} is X's widest, so W is at least the length matched to the largest value
//   and at most the window of the value matched to it: W lies in the largest value's window.
// - At each level, the next point u of X (the unplaced one of largest D) stands at D(u) from
//   0 (on the right half) or from W (on the left half), and the search tries both. Every
//   pair with an unplaced point is at most D(u) long, so every value matched to such a pair
//   is at most D(u) + its bound. The values that the pairs among placed points cannot all
//   take are matched to such pairs: the lowest window among them bounds D(u) from below
//   (threshold()). The pair {u, far end} is matched to a free value, so D(u) lies in a free
//   value's window, and the cells of expand() cover all those windows.
// - Placed in that order, points on the right half come in falling, those on the left
//   rising, and every right one stands above every left one: the order of any two placed
//   points is known, so each pair is a difference constraint, x_upper - x_lower in the hull
//   of the windows of the values it may still take. The constraints are kept as a closed
//   matrix of bounds on every difference; narrowing it, and tying a pair to a value when it
//   has no other, keeps X.
// - A node ends only on what X could not pass: a pair with no free value left, constraints
//   that contradict, open pairs that cannot all take distinct free copies (their matching in
//   X gives them such copies), or sorted bounds that miss the windows (see
//   sortedBoundsMeetWindows).
// - At the full set every free copy goes to an open pair, one each. The values an open pair
//   may take narrow to those that some such matching of them all gives it, and X's matching
//   is one (narrowByMatching()); a pair left one value is tied to it.
// - At the full set, a point that may still move by more than 2 b(max) splits the branch in
//   two parts of its interval, both searched: X lies in one. Then the pairs still open are
//   tied to values in sorted order and the constraints solved as shortest paths, within the
//   branch's bounds. When they have no solution, other matchings are tried, then the widest
//   point is halved again, and the halves tried in turn until one gives a fit: X lies in one
//   of them. Once every point is exact, the lengths in sorted order take the values in sorted
//   order, which fits whenever X does: both ends of the windows rise with the value, so two
//   pairs matched across can always swap their values.
// - A search for a fit left unfinished, over its budget, is searched again in a later pass,
//   and the last pass has no budget.
// Every stored set solves the constraints of one full matching, so it fits; it lies in the
// branch's bounds, within 2 b(max) of X at every point.
//
// The set stored is the one whose largest deviation from its matched values is smallest,
// halfway between the lowest and highest such where that rounds to one, and its mirror image;
// a set within b(max) of one stored before is dropped, so every fit lies within 3 b(max) of a
// stored set or of its mirror image. A full set whose every point lies within the reach of a
// stored set, 2 or 3 b(max) (below), is not searched further: every fit it holds is within 3
// b(max) of that set already. Without that, the many full sets a few units away from one found
// fit, each with a slightly different matching, would each be settled in turn.
//
// The search runs twice (searchMeasured()). The first run cuts every value's bound to a part
// of it (tuning::measuredFirstStageFifths) and finds the sets that fit with little deviation:
// these fit the whole bound too, and are stored. The second run, with the whole bound, is the
// one whose completeness is argued above; it starts from the sets the first stored. Where
// there are some, fits are crowded, and every set stands for the fits up to 3 b(max) around
// it: the second run then has far fewer regions to search, and the regions near the true
// points are most often held by the close fits found first. Where the first run found none,
// the first set the second run meets may fit badly and lie far from the true points, and
// stands only for the fits within 2 b(max) of it, so that a fit nearer the true points beside
// it is still searched and reported. (Letting such a set stand for 3 b(max) lost the true
// points of 2 of 10 instances of 100 points within a limit of nodes.) The first run, to find
// its sets, leaves alone only full sets within 2 b(max) of its own bound of a stored set.

#include "solver/MeasuredSearch.hpp"

#include <algorithm>
#include <cassert>
#include <limits>
#include <memory>
#include <queue>
#include <unordered_set>
#include <utility>
#include <vector>

#include "solver/BoundRows.hpp"
#include "solver/DifferenceConstraints.hpp"
#include "solver/HallIntervals.hpp"
#include "solver/RecordSolution.hpp"
#include "solver/SortByKey.hpp"
#include "solver/Tuning.hpp"
#include "solver/WindowIndex.hpp"
#include "timing/MicrosecondTimer.hpp"

namespace spanfold {
namespace {

using Int = std::int64_t;
constexpr std::int32_t open = -1;  // a pair not yet tied to a value
// No bound: far above any sum of three differences of positions, so that sums of it need no
// care and stay unbounded.
constexpr Int unbounded = Int{1} << 60;

// The free copies of each distinct value, with sums over prefixes to find the nearest
// value that still has one.
class FreeCounts {
public:
    explicit FreeCounts(const std::vector<std::uint32_t>& counts)
        : counts_(counts), tree_(counts.size() + 1, 0) {
        for (std::size_t i = 0; i < counts.size(); ++i) add(i, counts[i]);
        top_ = 1;
        while (top_ * 2 <= counts.size()) top_ *= 2;
    }

    std::uint32_t operator[](std::size_t i) const noexcept { return counts_[i]; }
    const std::vector<std::uint32_t>& all() const noexcept { return counts_; }
    int size() const noexcept { return static_cast<int>(counts_.size()); }

    void take(std::size_t i) noexcept {
        --counts_[i];
        add(i, -1);
    }
    void giveBack(std::size_t i) noexcept {
        ++counts_[i];
        add(i, 1);
    }

    // The largest index at most i with a free copy, or -1. Most often a nearby value has one,
    // so a few are looked at before the tree.
    int lastAtMost(int i) const noexcept {
        for (int near = 0; near < nearby && i >= 0; ++near, --i) {
            if (counts_[static_cast<std::size_t>(i)] > 0) return i;
        }
        if (i < 0) return -1;
        const Int before = prefix(i);
        return before == 0 ? -1 : byOrder(before);
    }
    // The smallest index at least i with a free copy, or size().
    int firstAtLeast(int i) const noexcept {
        for (int near = 0; near < nearby && i < size(); ++near, ++i) {
            if (counts_[static_cast<std::size_t>(i)] > 0) return i;
        }
        if (i >= size()) return size();
        const Int before = i > 0 ? prefix(i - 1) : 0;
        return before == total() ? size() : byOrder(before + 1);
    }
    Int total() const noexcept { return counts_.empty() ? 0 : prefix(size() - 1); }

private:
    static constexpr int nearby = 4;

    void add(std::size_t i, Int delta) noexcept {
        for (std::size_t j = i + 1; j < tree_.size(); j += j & (~j + 1)) tree_[j] += delta;
    }
    // Free copies at indices 0 .. i.
    Int prefix(int i) const noexcept {
        Int sum = 0;
        for (std::size_t j = static_cast<std::size_t>(i) + 1; j > 0; j -= j & (~j + 1)) {
            sum += tree_[j];
        }
        return sum;
    }
    // The smallest index whose prefix holds k copies.
    int byOrder(Int k) const noexcept {
        std::size_t position = 0;
        for (std::size_t step = top_; step > 0; step /= 2) {
            if (position + step < tree_.size() && tree_[position + step] < k) {
                position += step;
                k -= tree_[position];
            }
        }
        return static_cast<int>(position);
    }

    std::vector<std::uint32_t> counts_;
    std::vector<Int> tree_;  // Fenwick tree over counts_
    std::size_t top_ = 1;
};

// A placed point: where it stands in the order of placed points. Point 0 is the left end and
// point 1 the right end W.
struct PlacedPoint {
    bool right;  // on the right half: placed at its distance from 0
};

// A difference constraint x_upper - x_lower <= weight, as an edge lower -> upper.
using Edge = DifferenceEdge;

// One run of the search over the tree (see the head of this file): the part of every value's
// bound its windows take, in fifths; how far, in b(max) of that bound, a stored set's reach
// goes (see nearStored()); and the nodes visited and steps counted by the runs before: the
// nodes count against the node limit, and the steps go on to the listener's next report.
struct Stage {
    Int boundFifths;
    Int reachBounds;
    std::uint32_t nodesBefore;
    std::uint64_t stepsBefore;
};

class MeasuredSearch {
public:
    MeasuredSearch(const DistanceMultiset& distances, const ErrorBound& bound, const Stage& stage,
                   SolutionSet& solutions, RandomGenerator& random, const SearchLimits& limits,
                   Progress* progress, const FitSearchSettings& fitSearch)
        : n_(solutions.pointCount),
          solutions_(solutions),
          random_(random),
          limits_(limits),
          progress_(progress),
          fitSearch_(fitSearch),
          counts_(distinctValues(distances, bound, stage.boundFifths)),
          reach_(stage.reachBounds * largestBound_),
          steps_(stage.stepsBefore),
          visitedNodes_(stage.nodesBefore) {
        values_.shrink_to_fit();
        given_.assign(values_.size(), 0);
        skipTo_.resize(values_.size());
        for (std::size_t v = 0; v < values_.size(); ++v) skipTo_[v] = static_cast<int>(v);
        const std::size_t n = n_;
        tiedTo_.assign(n * (n - 1) / 2 + 1, open);
        openList_.reserve(n * (n - 1) / 2);
        for (std::uint32_t a = 1; a < n_; ++a) {
            for (std::uint32_t b = 0; b < a; ++b) openList_.emplace_back(b, a);
        }
        openAt_.resize(openList_.size());
        pairs_.assign(openList_.size(), {{0, static_cast<int>(values_.size()) - 1}, 0, 0, 0});
        for (std::size_t i = 0; i < openAt_.size(); ++i) openAt_[i] = static_cast<std::uint32_t>(i);
        gap_.assign(n * n, unbounded);
        pathKey_.assign(n, 0);
        points_.reserve(n);  // never moved: levels hold references into it
        // The sets a run before stored stand for the fits near them in this one.
        for (const Solution& stored : solutions_) {
            storedRows_.insert(storedRows_.end(), stored.positions(), stored.positions() + n - 1);
            ++storedCount_;
        }
    }

    std::uint64_t steps() const noexcept { return steps_; }

    // The search runs in passes. A full set whose search for a fit (see settle()) outgrows its
    // budget of nodes is left unfinished, and the pass goes on; the next pass walks the tree
    // again to settle the unfinished sets alone, with a larger budget, and the last with none.
    // A set that holds no fit can take long to show it, and by the next pass the sets found
    // meanwhile often stand for it (nearStored()).
    MeasuredResult run() {
        points_.push_back({false});
        gap_[0] = 0;
        const std::uint64_t sized =
            fitSearch_.sizedBudget / std::max<std::uint64_t>(1, std::uint64_t{n_} * n_);
        fitSearchBudget_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(
            std::max<std::uint64_t>(fitSearch_.firstBudget, sized), UINT32_MAX));
        for (;;) {
            deferred_ = false;
            ranges_.clear();  // the root's: it has no pairs (see threshold())
            visit();
            if (!deferred_ || stopped_ || cutByNodeLimit_ || solutions_.size() >= limits_.maxsols) {
                break;
            }
            ++pass_;
            unfinished_.swap(unfinishedNext_);
            unfinishedNext_.clear();
            const std::uint64_t next =
                std::uint64_t{fitSearchBudget_} * std::max<std::uint32_t>(2, fitSearch_.growth);
            fitSearchBudget_ =
                fitSearchBudget_ >= fitSearch_.lastBudget
                    ? 0
                    : static_cast<std::uint32_t>(std::min<std::uint64_t>(next, UINT32_MAX));
        }
        return {visitedNodes_, cutByNodeLimit_, stopped_};
    }

private:
    // ---- Values and their windows ----

    std::vector<std::uint32_t> distinctValues(const DistanceMultiset& distances,
                                              const ErrorBound& bound, Int boundFifths) {
        std::vector<std::uint32_t> counts;
        std::vector<Int> lows, highs;
        for (std::size_t i = 0; i < distances.size(); ++i) {
            const Int v = static_cast<Int>(distances[i]);
            if (!values_.empty() && values_.back() == v) {
                ++counts.back();
                continue;
            }
            const Int whole = static_cast<Int>(bound.of(distances[i]));
            const Int b = whole * boundFifths / 5;
            values_.push_back(v);
            lows.push_back(std::max<Int>(1, v - b));
            highs.push_back(v + b);
            counts.push_back(1);
            largestBound_ = std::max(largestBound_, b);
            wholeLargestBound_ = std::max(wholeLargestBound_, whole);
        }
        windows_ = WindowIndex(std::move(lows), std::move(highs));
        copiesThrough_.assign(1, 0);
        for (std::size_t v = 0; v < counts.size(); ++v) {
            valueOfCopy_.insert(valueOfCopy_.end(), counts[v], v);
            copiesThrough_.push_back(valueOfCopy_.size());
        }
        return counts;
    }

    // The distinct values whose windows meet [lo, hi]: an index range, as both ends of the
    // windows rise with the value.
    std::pair<int, int> valuesMeeting(Int lo, Int hi) const {
        return valuesMeeting(lo, hi, {0, static_cast<int>(windows_.size()) - 1});
    }
    // The same, known to lie within `within`. Most often a pair's lengths have not narrowed
    // past a window since it was last looked at, and the ends of `within` are the answer: they
    // are checked first. Otherwise each end is found among all the values (where the answer
    // lies within `within`, that is the answer; where it does not, the nearest end of it).
    std::pair<int, int> valuesMeeting(Int lo, Int hi, std::pair<int, int> within) const {
        if (within.first > within.second) return within;
        const auto from = static_cast<std::size_t>(within.first);
        const auto to = static_cast<std::size_t>(within.second);
        std::size_t first = from, past = to + 1;
        if (windows_.hi(from) < lo)
            first = std::clamp(windows_.firstEndingFrom(lo), from + 1, to + 1);
        if (windows_.lo(to) > hi) past = std::clamp(windows_.firstStartingPast(hi), from, to);
        return {static_cast<int>(first), static_cast<int>(past) - 1};
    }

    // ---- Pairs ----

    std::int32_t& tie(std::uint32_t a, std::uint32_t b) { return tiedTo_[pairIndex(a, b)]; }

    // True when point a stands above point b.
    bool above(std::uint32_t a, std::uint32_t b) const {
        const bool ra = points_[a].right, rb = points_[b].right;
        if (ra != rb) return ra;
        return ra ? a < b : a > b;
    }

    // The free values pair {a, b} may take, as the first and last index with a free copy
    // whose window meets its possible lengths; first > last when there is none.
    std::pair<int, int> candidates(std::uint32_t a, std::uint32_t b) {
        const auto [from, to] = valuesMet(a, b);
        if (from > to) return {1, 0};
        return {counts_.firstAtLeast(from), counts_.lastAtMost(to)};
    }

    // The values whose windows meet the lengths pair {a, b} may take, as a range of indices;
    // first > last when there is none. The range is kept for the nodes below this one, with
    // the time it was found: until the pair's lengths narrow again, it is the answer as it
    // stands, and most pairs do not narrow from one node to the next.
    // A kept range always holds the answer, as lengths only narrow down a path; so one found
    // to be the answer stays so when later narrowings are undone, even where the undo leaves
    // it and its time as they were. A pair's lengths are first written when its second point
    // is placed, without a time of change: the time of its range is cleared there.
    std::pair<int, int> valuesMet(std::uint32_t a, std::uint32_t b) {
        const std::size_t index = pairIndex(a, b);
        PairTimes& pair = pairs_[index];
        if (pair.metIsCurrent()) return pair.met;
        const std::uint32_t up = above(a, b) ? a : b, low = up == a ? b : a;
        const Int lo = std::max<Int>(1, -gap(up, low)), hi = gap(low, up);
        if (hi < lo) return {1, 0};
        const std::pair<int, int> met = valuesMeeting(lo, hi, pair.met);
        if (met.first <= met.second) keepMet(index, met);
        return met;
    }

    // Keeps `met` as the values pair `index` meets, found now, for the nodes below this one.
    void keepMet(std::size_t index, std::pair<int, int> met) {
        PairTimes& pair = pairs_[index];
        if (met != pair.met) {
            metTrail_.push_back({index, pair.met, pair.metAt});
            pair.met = met;
        }
        pair.metAt = clock_;
    }

    // ---- Changes, kept to be undone ----

    struct Mark {
        std::size_t gaps, ties, opened, met, points;
    };
    // The free values a pair may take: indices first to last.
    struct Range {
        int first, last;
    };
    struct OldGap {
        std::size_t at;
        Int gap;
    };

    Mark mark() const {
        return {gapsTrail_.size(), tiesTrail_.size(), openTrail_.size(), metTrail_.size(),
                points_.size()};
    }

    void undo(const Mark& to) {
        undoneAt_ = ++clock_;
        while (gapsTrail_.size() > to.gaps) {
            gap_[gapsTrail_.back().at] = gapsTrail_.back().gap;
            gapsTrail_.pop_back();
        }
        while (tiesTrail_.size() > to.ties) {
            const auto [a, b] = tiesTrail_.back();
            std::int32_t& value = tie(a, b);
            counts_.giveBack(static_cast<std::size_t>(value));
            value = open;
            tiesTrail_.pop_back();
        }
        while (metTrail_.size() > to.met) {
            const KeptMet& kept = metTrail_.back();
            pairs_[kept.index].met = kept.met;
            pairs_[kept.index].metAt = kept.at;
            metTrail_.pop_back();
        }
        while (openTrail_.size() > to.opened) {
            const OpenSwap last = openTrail_.back();
            if (last.opened) {
                --openCount_;
                swapOpen(last.at, openCount_);
            } else {
                swapOpen(last.at, openCount_);
                ++openCount_;
            }
            openTrail_.pop_back();
        }
        points_.resize(to.points);
    }

    // The open pairs are the first openCount_ of openList_: a pair is opened by moving it to
    // the end of them and closed by moving it past their end, each a swap kept to be undone.
    static std::size_t pairIndex(std::uint32_t a, std::uint32_t b) {
        if (a < b) std::swap(a, b);
        return std::size_t{a} * (a - 1) / 2 + b;
    }
    void swapOpen(std::size_t i, std::size_t j) {
        std::swap(openList_[i], openList_[j]);
        openAt_[pairIndex(openList_[i].first, openList_[i].second)] = static_cast<std::uint32_t>(i);
        openAt_[pairIndex(openList_[j].first, openList_[j].second)] = static_cast<std::uint32_t>(j);
    }
    void openPair(std::uint32_t a, std::uint32_t b) {
        const std::size_t at = openAt_[pairIndex(a, b)];
        swapOpen(at, openCount_);
        ++openCount_;
        openTrail_.push_back({at, true});
    }
    void closePair(std::uint32_t a, std::uint32_t b) {
        const std::size_t at = openAt_[pairIndex(a, b)];
        --openCount_;
        swapOpen(at, openCount_);
        openTrail_.push_back({at, false});
    }

    void tieTo(std::uint32_t a, std::uint32_t b, int value) {
        closePair(a, b);
        tie(a, b) = value;
        counts_.take(static_cast<std::size_t>(value));
        if (counts_[static_cast<std::size_t>(value)] == 0) usedUpAt_ = ++clock_;
        tiesTrail_.emplace_back(a, b);
    }

    // ---- Differences of positions ----
    //
    // gap(a, b) bounds x_b - x_a from above, over the placed points; the matrix is kept closed:
    // every entry is the shortest path of constraints between its two points.

    Int gap(std::uint32_t a, std::uint32_t b) const { return gap_[std::size_t{a} * n_ + b]; }
    Int lowest(std::uint32_t p) const { return -gap(p, 0); }
    Int highest(std::uint32_t p) const { return gap(0, p); }

    // Sets entry (a, b) to c when that is lower, to be undone later.
    void lower(std::uint32_t a, std::uint32_t b, Int c) {
        if (c < gap_[std::size_t{a} * n_ + b]) setLower(a, b, c);
    }
    void setLower(std::uint32_t a, std::uint32_t b, Int c) {
        const std::size_t at = std::size_t{a} * n_ + b;
        gapsTrail_.push_back({at, gap_[at]});
        gap_[at] = c;
        changed_ = true;
        if (a != b) pairs_[pairIndex(a, b)].changedAt = ++clock_;
    }

    // Lowers each entry (i, j), j < count, to through + via[j] where that is lower: a row closed
    // through one point, whose row is `via`. Most entries stay, so the loop reads only, through
    // pointers of its own, and leaves the rare change to setLower().
    void lowerRow(std::uint32_t i, Int through, const Int* via, std::uint32_t count) {
        const Int* const row = &gap_[std::size_t{i} * n_];
        if (!boundRows::lowers(row, via, through, count)) return;
        for (std::uint32_t j = 0; j < count; ++j) {
            const Int c = through + via[j];
            if (c < row[j]) setLower(i, j, c);
        }
    }

    // Narrows the entries of pair {a, b} to the hull of the windows of the values it may take,
    // tying it when one value is left to it; the matrix is closed again by the caller. False
    // when no value is left.
    bool applyPair(std::uint32_t a, std::uint32_t b) {
        Int lo = 0, hi = 0;
        std::int32_t& value = tie(a, b);
        if (value == open) {
            const auto [first, last] = candidates(a, b);
            if (first > last) return false;
            if (first == last) tieTo(a, b, first);
            lo = windows_.lo(static_cast<std::size_t>(first));
            hi = windows_.hi(static_cast<std::size_t>(last));
        } else {
            lo = windows_.lo(static_cast<std::size_t>(value));
            hi = windows_.hi(static_cast<std::size_t>(value));
        }
        const std::uint32_t up = above(a, b) ? a : b, low = up == a ? b : a;
        lower(low, up, hi);
        lower(up, low, -lo);
        return true;
    }

    // Closes the matrix again after entries of point p alone were lowered: first p's row and
    // column, through every other point, then every entry through p. False on a contradiction,
    // or once the listener asked to stop.
    bool closeThrough(std::uint32_t p) {
        const auto count = static_cast<std::uint32_t>(points_.size());
        // Every path into p is a path that avoids p, then one step into it, and so out of it:
        // the other entries, closed before p's were lowered, and p's own as they are now give
        // the shortest at once. Read row by row, as the matrix is laid out: column p is copied
        // out first, and p's row is built up as a sum over the rows.
        column_.resize(count);
        fromP_.resize(count);
        const Int* const rowP = &gap_[std::size_t{p} * n_];
        for (std::uint32_t j = 0; j < count; ++j) {
            column_[j] = gap(j, p);
            fromP_[j] = rowP[j];
        }
        for (std::uint32_t j = 0; j < count; ++j) {
            if (j == p) continue;
            if (!stepBy(count)) return false;
            const Int* const rowJ = &gap_[std::size_t{j} * n_];
            lower(j, p,
                  boundRows::through(rowJ, column_.data(), rowP[j], column_[j], fromP_.data(),
                                     count));
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            if (i != p) lower(p, i, fromP_[i]);
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            if (i != p && gap(i, p) + gap(p, i) < 0) return false;
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            if (!stepBy(count)) return false;
            lowerRow(i, gap(i, p), &gap_[std::size_t{p} * n_], count);
        }
        return true;
    }

    // Closes the whole matrix (Floyd and Warshall). False on a contradiction, or once the
    // listener asked to stop.
    bool closeAll() {
        const auto count = static_cast<std::uint32_t>(points_.size());
        for (std::uint32_t k = 0; k < count; ++k) {
            if (!stepBy(std::uint64_t{count} * count)) return false;
            for (std::uint32_t i = 0; i < count; ++i) {
                const Int toK = gap(i, k);
                if (toK < unbounded) lowerRow(i, toK, &gap_[std::size_t{k} * n_], count);
            }
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            if (gap(i, i) < 0) return false;
        }
        return true;
    }

    // Applies every pair's constraint until nothing changes, or a few rounds have passed:
    // later rounds narrow little. False on a contradiction, or once the listener asked to stop.
    // The matrix is closed again through the points whose pairs narrowed, one at a time, or
    // whole when that is as cheap.
    // A pair is applied again only when its bounds narrowed, a value ran out of free copies or
    // a change was undone since it was last applied: otherwise it would change nothing. So
    // after a branch narrows a few points, and when a node settles just after it was placed,
    // only the pairs with something new are looked at.
    bool propagate() {
        const auto count = static_cast<std::uint32_t>(points_.size());
        for (int round = 0; round < 4; ++round) {
            narrowed_.clear();
            for (std::uint32_t a = 1; a < count; ++a) {
                if (!stepBy(a)) return false;
                for (std::uint32_t b = 0; b < a; ++b) {
                    PairTimes& pair = pairs_[pairIndex(a, b)];
                    std::uint64_t& applied = pair.appliedAt;
                    if (pair.changedAt <= applied && usedUpAt_ <= applied && undoneAt_ <= applied) {
                        continue;
                    }
                    changed_ = false;
                    if (!applyPair(a, b)) return false;
                    applied = clock_;
                    if (changed_) {
                        narrowed_.push_back(a);
                        narrowed_.push_back(b);
                    }
                }
            }
            if (narrowed_.empty()) break;
            if (!closeNarrowed()) return false;
        }
        return true;
    }

    // Closes the matrix again through the points in narrowed_ (with repeats), one at a time,
    // or whole when that is as cheap. False on a contradiction, or once the listener asked to
    // stop.
    bool closeNarrowed() {
        std::sort(narrowed_.begin(), narrowed_.end());
        narrowed_.erase(std::unique(narrowed_.begin(), narrowed_.end()), narrowed_.end());
        if (narrowed_.size() * 2 >= points_.size()) return closeAll();
        for (const std::uint32_t p : narrowed_) {
            if (!closeThrough(p)) return false;
        }
        return true;
    }

    // The same for the pairs of point p alone: what a new point changes most.
    bool propagateFrom(std::uint32_t p) {
        const auto count = static_cast<std::uint32_t>(points_.size());
        for (int round = 0; round < 4; ++round) {
            if (!stepBy(count)) return false;
            changed_ = false;
            for (std::uint32_t q = 0; q < count; ++q) {
                if (q != p && !applyPair(p, q)) return false;
            }
            if (!changed_) break;
            if (!closeThrough(p)) return false;
        }
        return true;
    }

    // ---- The search ----

    void step() { stepBy(1); }

    // Counts `work` steps, each about as long as a lookup: long loops count what they do, so
    // that the listener is asked as often within them. False once it asked to stop.
    bool stepBy(std::uint64_t work) {
        const std::uint64_t every = tuning::stepsBetweenReports;
        const bool report = steps_ / every != (steps_ + work) / every;
        steps_ += work;
        if (report && progress_ != nullptr && !stopped_) {
            stopped_ =
                !progress_->update(Progress::Phase::searching, visitedNodes_, solutions_.size());
        }
        return !stopped_;
    }

    // Adds a point at a distance from lo to hi from its far end (0 on the right half, W on
    // the left), with every pair to the placed points open, and visits it when the constraints
    // leave it room.
    void place(Int lo, Int hi, bool right) {
        step();
        if (stopped_ || cutByNodeLimit_) return;
        const Mark before = mark();
        const auto p = static_cast<std::uint32_t>(points_.size());
        points_.push_back({right});
        pathKey_[p] = keyOf(pathKey_[p - 1], lo, hi, right);
        const std::uint32_t end = right || p == 1 ? 0 : 1;
        // Known only through its far end: x_p - x_0 in [lo, hi], or x_W - x_p.
        const Int toP = right ? hi : -lo, fromP = right ? -lo : hi;
        for (std::uint32_t i = 0; i < p; ++i) {
            const Int toEnd = gap(i, end), fromEnd = gap(end, i);
            gap_[std::size_t{i} * n_ + p] = std::min(unbounded, toEnd + toP);
            gap_[std::size_t{p} * n_ + i] = std::min(unbounded, fromP + fromEnd);
        }
        gap_[std::size_t{p} * n_ + p] = 0;
        for (std::uint32_t q = 0; q < p; ++q) {
            openPair(q, p);
            pairs_[pairIndex(q, p)].metAt = 0;  // lengths written above, not by setLower()
        }
        bool fits = propagateFrom(p) && openPairsMatch();
        // The point on the right half is at least as far from 0 as from W, and so on the left.
        if (fits && p > 1) {
            fits = right ? gap(0, p) + gap(1, p) >= 0 : gap(p, 1) + gap(p, 0) >= 0;
        }
        visitOrCut(fits);
        undo(before);
    }

    // Whether the open pairs can all take distinct free copies. The values whose windows meet
    // a pair's possible lengths are a range of indices, so the pairs taken by the end of their
    // ranges, each given the lowest free copy left in its range, match them all whenever any
    // matching does. The ranges are left in ranges_, sorted by where they end, for
    // threshold() when the node is expanded.
    // Each pair's range is kept where later nodes of the path start their search for theirs:
    // a pair's lengths only narrow down the path. False too once the listener asked to stop.
    bool openPairsMatch() {
        ranges_.clear();
        if (!stepBy(openCount_)) return false;
        for (std::size_t i = 0; i < openCount_; ++i) {
            const auto [a, b] = openList_[i];
            const auto [first, last] = valuesMet(a, b);
            if (first > last) return false;
            ranges_.push_back({first, last});
        }
        // Taken by where they end, in any order among those that end together, each given
        // the lowest free copy in it, they match all whenever any matching does.
        sortByKey(
            ranges_, static_cast<std::size_t>(counts_.size()),
            [](const Range& range) { return range.last; }, bucketed_, bucketEnds_);
        bool matched = true;
        for (const Range& range : ranges_) {
            const int value = nextUngiven(range.first);
            if (value > range.last) {
                matched = false;
                break;
            }
            const auto v = static_cast<std::size_t>(value);
            if (given_[v]++ == 0) givenTo_.push_back(v);
        }
        for (const std::size_t v : givenTo_) {
            given_[v] = 0;
            skipTo_[v] = static_cast<int>(v);
        }
        givenTo_.clear();
        return matched;
    }

    // The lowest value index from i on with a free copy not yet given in openPairsMatch(), or
    // size() when there is none. A value found used up points past itself, and every value
    // the walk passed is pointed straight to where it ended.
    int nextUngiven(int i) {
        const int end = counts_.size();
        int at = i;
        while (at < end) {
            const auto v = static_cast<std::size_t>(at);
            if (skipTo_[v] != at) {
                at = skipTo_[v];
            } else if (given_[v] < counts_[v]) {
                break;
            } else {
                skipTo_[v] = at + 1;
                givenTo_.push_back(v);  // to be put back
                ++at;
            }
        }
        while (i < at) {
            const auto v = static_cast<std::size_t>(i);
            const int next = skipTo_[v];
            skipTo_[v] = at;
            i = next;
        }
        return at;
    }

    // Visits a node that fits, or, with the node limit reached, notes that the limit left a
    // node that fits unvisited: the search was cut only if one was.
    void visitOrCut(bool fits) {
        if (!fits) return;
        if (visitedNodes_ >= limits_.maxnodes) {
            cutByNodeLimit_ = true;
            return;
        }
        visit();
    }

    void visit() {
        ++visitedNodes_;
        if (points_.size() == n_) {
            settleOnce();
        } else {
            expand();
        }
    }

    // Settles a full set, unless an earlier pass settled it to the end. Its placements, one
    // key for the path, tell it from the others.
    void settleOnce() {
        const std::uint64_t key = pathKey_[n_ - 1];
        if (pass_ > 0 && unfinished_.count(key) == 0) return;
        const bool deferredBefore = deferred_;
        deferred_ = false;
        settle();
        if (deferred_) unfinishedNext_.insert(key);
        deferred_ = deferred_ || deferredBefore;
    }

    // A key for a path of placements, from that of the path to its last point's parent.
    // Two paths with one key would only settle a set again.
    static std::uint64_t keyOf(std::uint64_t parent, Int lo, Int hi, bool right) {
        const auto mixed = [](std::uint64_t x) {
            x ^= x >> 30;
            x *= 0xbf58476d1ce4e5b9;
            x ^= x >> 27;
            x *= 0x94d049bb133111eb;
            return x ^ (x >> 31);
        };
        return mixed(parent + mixed(static_cast<std::uint64_t>(lo) * 2 + (right ? 1 : 0)) +
                     mixed(static_cast<std::uint64_t>(hi)) * 3);
    }

    // The lowest that the next point's distance from its far end may be: the window of the
    // largest free copy that the open pairs among placed points cannot take. The open pairs'
    // ranges are those openPairsMatch() left when the node was placed: nothing has changed
    // since.
    Int threshold(int top) {
        stepBy(ranges_.size());
        const int highest = ranges_.empty() ? -1 : ranges_.back().last;  // sorted by their ends
        // Most often no open pair is long enough to take the largest free copy.
        if (highest < top) return windows_.lo(static_cast<std::size_t>(top));
        // Going down from the top, each copy taken by the open pair that can go least further
        // down: the first copy left over is one no matching gives them. The pairs are met from
        // the end of ranges_, which openPairsMatch() left sorted by where they end.
        std::priority_queue<int> lowestReach;  // of the pairs met: how far down each reaches
        std::size_t next = ranges_.size();
        for (int i = top; i >= 0; i = counts_.lastAtMost(i - 1)) {
            while (next > 0 && ranges_[next - 1].last >= i) {
                lowestReach.push(ranges_[--next].first);
            }
            for (std::uint32_t copy = 0; copy < counts_[static_cast<std::size_t>(i)]; ++copy) {
                while (!lowestReach.empty() && lowestReach.top() > i) lowestReach.pop();
                if (lowestReach.empty()) return windows_.lo(static_cast<std::size_t>(i));
                lowestReach.pop();
            }
        }
        return 1;
    }

    // The next point's distance from its far end lies from the threshold to the largest free
    // window, and no farther than the point before it, and within the window of the free value
    // its pair with that end takes. That range is cut into cells, from the largest such value
    // down: each the part below the cells before it of the value's window, joined with the
    // windows of the values below it while they overlap, up to tuning::measuredCellBounds
    // times b(max) wide. No set is found in two cells, and the cells cover every window. A
    // point whose interval spans more than one window is split at the full set if it must be.
    // Each cell is tried on both halves in the order the generator draws.
    void expand() {
        const int top = counts_.lastAtMost(counts_.size() - 1);
        assert(top >= 0);
        const Int lowest = threshold(top);
        Int highest = windows_.hi(static_cast<std::size_t>(top));
        const auto p = static_cast<std::uint32_t>(points_.size());
        if (p > 2) {
            // No farther from its far end than the point placed before it.
            const std::uint32_t last = p - 1;
            highest = std::min(highest, points_[last].right ? gap(0, last) : gap(last, 1));
        }
        bool first = true;
        Int ceiling = highest;
        for (int value = top; value >= 0 && windows_.hi(static_cast<std::size_t>(value)) >= lowest;
             value = counts_.lastAtMost(value - 1)) {
            Int lo = std::max(lowest, windows_.lo(static_cast<std::size_t>(value)));
            const Int hi = std::min(ceiling, windows_.hi(static_cast<std::size_t>(value)));
            if (lo > hi) continue;
            for (int below = counts_.lastAtMost(value - 1); below >= 0;
                 below = counts_.lastAtMost(value - 1)) {
                const auto v = static_cast<std::size_t>(below);
                const Int joined = std::max(lowest, windows_.lo(v));
                if (windows_.hi(v) < std::max(lo - 1, lowest) ||
                    hi - joined > tuning::measuredCellBounds * largestBound_) {
                    break;
                }
                lo = std::min(lo, joined);
                value = below;
            }
            ceiling = lo - 1;
            if (!first && solutions_.size() >= limits_.maxsols) break;
            if (stopped_ || cutByNodeLimit_) break;
            first = false;
            // W itself, and the point after it on the right only: the mirror image of every
            // set is searched with it. At d from 0, or at W - d, the same place only when all
            // of it is exact.
            const bool one =
                p <= 2 || (lo == hi && gap(0, 1) == -gap(1, 0) && gap(0, 1) - hi == lo);
            if (one) {
                place(lo, hi, true);
                continue;
            }
            const bool rightFirst = random_.nextBit();
            for (int j = 0; j < 2; ++j) {
                if (j > 0 && solutions_.size() >= limits_.maxsols) break;
                place(lo, hi, (j == 0) == rightFirst);
            }
        }
    }

    // ---- The full set ----

    // The stored sets a settled branch meets: rows from..to of meeting_, and the count of sets
    // stored when it looked. Its parts start from them.
    struct Meeting {
        std::size_t from, to, stored;
    };

    // The pairs' constraints under `valueOf`, a value for each pair, with each window cut to
    // within `deviation` of its value, then widened by `slack` on both sides.
    void constraints(const std::vector<std::int32_t>& valueOf, Int deviation,
                     std::vector<Edge>& edges, Int slack = 0) const {
        edges.clear();
        for (std::uint32_t a = 1; a < n_; ++a) {
            for (std::uint32_t b = 0; b < a; ++b) {
                const auto v = static_cast<std::size_t>(valueOf[pairIndex(a, b)]);
                const Int lo = std::max(windows_.lo(v), values_[v] - deviation) - slack;
                const Int hi = std::min(windows_.hi(v), values_[v] + deviation) + slack;
                const std::uint32_t up = above(a, b) ? a : b, low = up == a ? b : a;
                edges.push_back({low, up, hi});
                edges.push_back({up, low, -lo});
            }
        }
        // Within the bounds the branch has come to.
        for (std::uint32_t p = 1; p < n_; ++p) {
            edges.push_back({0, p, highest(p)});
            edges.push_back({p, 0, -lowest(p)});
        }
    }

    // Whether the lengths the pairs may still have can match the values one to one at all.
    // Sorted, the i-th shortest length must lie in the i-th value's window; and whatever the
    // lengths within their bounds, the i-th shortest lies between the i-th lowest lower bound
    // and the i-th lowest upper bound. False too once the listener asked to stop.
    // Counted rather than sorted: the lower bounds meet the windows so when for every value v
    // at least as many pairs may be as short as v's window reaches (their first value met is
    // v or below) as there are copies of v and the values below it; the upper bounds the same
    // way from the top.
    bool sortedBoundsMeetWindows() {
        if (!stepBy(valueOfCopy_.size())) return false;
        const std::size_t values = values_.size();
        firstMet_.assign(values + 1, 0);
        lastMet_.assign(values + 1, 0);
        for (std::uint32_t a = 1; a < n_; ++a) {
            for (std::uint32_t b = 0; b < a; ++b) {
                const PairTimes& pair = pairs_[pairIndex(a, b)];
                const std::uint32_t up = above(a, b) ? a : b, low = up == a ? b : a;
                const auto [first, last] =
                    pair.metIsCurrent() ? pair.met
                                        : valuesMeeting(-gap(up, low), gap(low, up), pair.met);
                if (first >= static_cast<int>(values) || last < 0) return false;
                ++firstMet_[static_cast<std::size_t>(first)];
                ++lastMet_[static_cast<std::size_t>(last)];
            }
        }
        const std::size_t pairs = valueOfCopy_.size();
        std::size_t reachDown = 0, reachUp = 0;
        for (std::size_t v = 0; v < values; ++v) {
            reachDown += firstMet_[v];
            if (reachDown < copiesThrough_[v + 1]) return false;
            const std::size_t w = values - 1 - v;
            reachUp += lastMet_[w];
            if (reachUp < pairs - copiesThrough_[w]) return false;
        }
        return true;
    }

    // The lowest solution of the constraints `edges` with x_0 = 0, or with `lowest` false the
    // highest; false when there is none, or when the search was stopped meanwhile.
    bool lowestSolution(const std::vector<Edge>& edges, std::vector<Int>& x, bool lowest = true) {
        return solveDifferenceConstraints(edges, n_, x, lowest,
                                          [&] { return stepBy(edges.size()); });
    }

    // The full set. While some point may still move by more than 2 b(max), the branch is split
    // in two halves of its interval, or at the edge of a stored set's reach. Then the open
    // pairs are tied in sorted order and the constraints solved: the solution stands for every
    // set this branch holds. When they have no solution, a search for a fit begins: the
    // matching of a nearest set's sorted lengths is tried, then the widest point is halved
    // until a half gives a fit, the half nearer that set first.
    void settle() {
        if (!propagate() || !sortedBoundsMeetWindows() || !narrowByMatching()) {
            return;
        }
        const std::size_t meetingMark = meeting_.size();
        if (nearStored()) {
            meeting_.resize(meetingMark);
            return;
        }
        const Meeting mine{meetingFrom_, meeting_.size(), storedCount_};
        const Meeting* const parent = parentMeeting_;
        parentMeeting_ = &mine;
        settleParts(mine);
        parentMeeting_ = parent;
        meeting_.resize(meetingMark);
    }

    // The rest of settle(), for a full set no stored set holds, which `meeting` meets.
    void settleParts(const Meeting& meeting) {
        std::uint32_t widest = 0;
        for (std::uint32_t p = 1; p < n_; ++p) {
            if (highest(p) - lowest(p) > highest(widest) - lowest(widest)) widest = p;
        }
        const Int width = highest(widest) - lowest(widest);
        if (width > 2 * largestBound_) {
            if (!splitAtStoredReach(meeting)) halve(widest, false);
            return;
        }
        std::vector<Int> x;
        if (width == 0) {
            x.resize(n_);
            for (std::uint32_t p = 0; p < n_; ++p) x[p] = lowest(p);
        }
        const std::vector<std::int32_t> valueOf =
            width == 0 ? sortedMatching(x) : matchingByMiddles();
        std::vector<Edge> edges;
        constraints(valueOf, largestBound_, edges);
        if (lowestSolution(edges, x)) {
            ++fits_;
            record(valueOf, x);
            return;
        }
        // With every point exact, the sorted matching fits whenever the sorted bounds meet the
        // windows: there is nothing left to halve.
        if (width == 0) return;
        if (searchingForFit_) {
            halve(widest, true);
            return;
        }
        if (rematched()) return;
        searchingForFit_ = true;
        fitSearchStart_ = visitedNodes_;
        halve(widest, true);
        searchingForFit_ = false;
        guide_.clear();
    }

    // At the full set every free copy is taken by an open pair, one each: the values an open
    // pair may take narrow to those some matching of them all gives it (HallIntervals), its
    // lengths to the hull of their windows, and a pair left one value is tied to it. Once:
    // narrowing again after the matrix closes finds little more on small sets, and on large
    // ones costs more than it saves. False when no matching is left, on a contradiction, or
    // once the listener asked to stop.
    bool narrowByMatching() {
        hallRanges_.clear();
        hallPairs_.clear();
        for (std::size_t i = 0; i < openCount_; ++i) {
            const auto [a, b] = openList_[i];
            const auto [first, last] = candidates(a, b);
            hallRanges_.push_back({first, last});
            hallPairs_.emplace_back(a, b);
        }
        if (!stepBy(hallRanges_.size() + static_cast<std::size_t>(counts_.size()))) return false;
        if (!hall_.narrow(hallRanges_, counts_.all())) return false;
        narrowed_.clear();
        for (std::size_t i = 0; i < hallPairs_.size(); ++i) {
            const auto [a, b] = hallPairs_[i];
            const auto [first, last] = hallRanges_[i];
            const std::uint32_t up = above(a, b) ? a : b, low = up == a ? b : a;
            changed_ = false;
            lower(low, up, windows_.hi(static_cast<std::size_t>(last)));
            lower(up, low, -windows_.lo(static_cast<std::size_t>(first)));
            if (first == last) tieTo(a, b, first);
            if (changed_) {
                narrowed_.push_back(a);
                narrowed_.push_back(b);
            }
        }
        return narrowed_.empty() || (closeNarrowed() && propagate());
    }

    // Looks for a fit in a branch whose matching has none, by the set that misses it least:
    // the constraints are solved with every window widened by the least slack that gives them
    // a solution, and the set halfway between the lowest and highest solution then takes the
    // values in the sorted order of its lengths. That matching is solved as it is, and when it
    // has no solution either, it is widened in turn, a few rounds. True when a fit was found
    // and recorded. The last set is left in guide_: the search that follows tries the half
    // holding it first.
    bool rematched() {
        guide_.clear();
        std::vector<std::int32_t> valueOf = matchingByMiddles();
        std::vector<Edge> edges;
        std::vector<Int> x, y;
        for (int round = 0; round < tuning::measuredRematchRounds; ++round) {
            Int low = 1, high = 1;
            for (;;) {
                constraints(valueOf, largestBound_, edges, high);
                if (lowestSolution(edges, x)) break;
                if (stopped_ || high > largestBound_ + unbounded / 4) return false;
                low = high + 1;
                high *= 2;
            }
            while (low < high) {
                const Int middle = low + (high - low) / 2;
                constraints(valueOf, largestBound_, edges, middle);
                if (lowestSolution(edges, y)) {
                    high = middle;
                    x.swap(y);
                } else {
                    if (stopped_) return false;
                    low = middle + 1;
                }
            }
            constraints(valueOf, largestBound_, edges, high);
            if (lowestSolution(edges, y, false)) {
                for (std::size_t i = 0; i < x.size(); ++i) x[i] += (y[i] - x[i]) / 2;
            }
            std::vector<std::int32_t> next = sortedMatching(x);
            constraints(next, largestBound_, edges);
            if (lowestSolution(edges, y)) {
                ++fits_;
                record(next, y);
                return true;
            }
            guide_ = x;
            if (stopped_ || next == valueOf) return false;
            valueOf = std::move(next);
        }
        return false;
    }

    // Every pair takes a copy in the order of its length in `x`, tied pairs too: with the
    // points at x, the matching that fits if any does.
    std::vector<std::int32_t> sortedMatching(const std::vector<Int>& x) const {
        struct Length {
            Int length;
            std::uint32_t a, b;
        };
        std::vector<Length> lengths;
        lengths.reserve(valueOfCopy_.size());
        for (std::uint32_t a = 1; a < n_; ++a) {
            for (std::uint32_t b = 0; b < a; ++b) {
                lengths.push_back({x[a] > x[b] ? x[a] - x[b] : x[b] - x[a], a, b});
            }
        }
        sortByLength(lengths, [](const Length& length) { return length.length; });
        std::vector<std::int32_t> valueOf(tiedTo_.size(), open);
        for (std::size_t i = 0; i < lengths.size(); ++i) {
            valueOf[pairIndex(lengths[i].a, lengths[i].b)] =
                static_cast<std::int32_t>(valueOfCopy_[i]);
        }
        return valueOf;
    }

    // Splits a wide branch at the edge of the reach of the stored set that holds most of it,
    // when it holds at least half of its points: every interval meets the set's reach (see
    // nearStored()) about each of its points, and one reaches at least b(max)/2 past its edge. The
    // part inside is soon left to that set (nearStored()), where halves split in the middle would
    // both straddle the edge, and be settled one fit after another, each near a copy of that
    // set. A thinner part outside most often holds no fit, and a whole search to show it costs
    // more than the straddling halves. The point reaching farthest past is split; of the sets
    // that hold as many points, the first in the lexicographic order of their positions; false
    // when no stored set qualifies. The sets looked at are those nearStored() found meeting the
    // branch: the others meet none of its parts.
    bool splitAtStoredReach(const Meeting& meeting) {
        const Int reach = reach_;
        const Int least = std::max<Int>(1, largestBound_ / 2);  // how far past the edge
        std::uint32_t bestHeld = 0, bestPoint = 0;
        Int bestAt = 0;
        bool bestInsideAbove = false;
        const Int* best = nullptr;
        for (std::size_t c = meeting.from; c < meeting.to; ++c) {
            const Int* const stored = storedRow(meeting_[c]);
            std::uint32_t held = 0, point = 0;
            Int at = 0, past = least - 1;
            bool insideAbove = false;
            for (std::uint32_t i = 1; i < n_; ++i) {
                const Int there = stored[i - 1];
                const Int lo = lowest_[i], hi = highest_[i];
                if (lo >= there - reach && hi <= there + reach) ++held;
                if (there - reach - lo > past) {
                    past = there - reach - lo;
                    point = byPosition_[i];
                    at = there - reach - 1;
                    insideAbove = true;
                }
                if (hi - (there + reach) > past) {
                    past = hi - (there + reach);
                    point = byPosition_[i];
                    at = there + reach;
                    insideAbove = false;
                }
            }
            if (past < least || held < bestHeld) continue;
            if (held == bestHeld && (best == nullptr || !rowBefore(stored, best))) continue;
            bestHeld = held;
            bestPoint = point;
            bestAt = at;
            bestInsideAbove = insideAbove;
            best = stored;
        }
        if (bestHeld == 0 || 2 * bestHeld < n_ - 1) return false;
        split(bestPoint, bestAt, false, bestInsideAbove);
        return true;
    }

    // Whether every point's interval lies within the reach of the same point of one stored set,
    // 2 or 3 b(max) (see the head of this file): every fit this branch holds is then covered
    // by that set. Leaves the points from left to right in byPosition_, with their bounds, and
    // when false the stored sets whose reach meets every interval of the branch at the end of
    // meeting_, from meetingFrom_. A part of a branch meets only sets that the branch meets, or
    // that were stored since the branch looked: those alone are looked at (see Meeting). With
    // hundreds of sets stored, most parts meet a few.
    bool nearStored() {
        meetingFrom_ = meeting_.size();
        byPosition_.resize(n_);
        for (std::uint32_t p = 0; p < n_; ++p) byPosition_[p] = p;
        std::sort(byPosition_.begin(), byPosition_.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return above(b, a); });
        lowest_.resize(n_);
        highest_.resize(n_);
        for (std::uint32_t i = 0; i < n_; ++i) {
            lowest_[i] = lowest(byPosition_[i]);
            highest_[i] = highest(byPosition_[i]);
        }
        const Int reach = reach_;
        // Whether stored set `row` meets the branch, and whether it holds all of it.
        const auto look = [&](std::size_t row) {
            const Int* const stored = storedRow(row);
            bool holds = true;
            for (std::uint32_t i = 1; i < n_; ++i) {
                const Int lo = lowest_[i], hi = highest_[i];
                const Int from = stored[i - 1] - reach, to = stored[i - 1] + reach;
                if (hi < from || lo > to) return false;
                holds = holds && lo >= from && hi <= to;
            }
            if (holds) return true;
            meeting_.push_back(row);
            return false;
        };
        if (parentMeeting_ == nullptr) {
            for (std::size_t row = 0; row < storedCount_; ++row) {
                if (look(row)) return true;
            }
            return false;
        }
        for (std::size_t c = parentMeeting_->from; c < parentMeeting_->to; ++c) {
            if (look(meeting_[c])) return true;
        }
        for (std::size_t row = parentMeeting_->stored; row < storedCount_; ++row) {
            if (look(row)) return true;
        }
        return false;
    }

    // The stored sets, each a row of its positions after 0 in storedRows_, in the order they
    // were stored.
    const Int* storedRow(std::size_t row) const { return &storedRows_[row * (n_ - 1)]; }

    // Whether stored row a comes before row b in the lexicographic order of positions.
    bool rowBefore(const Int* a, const Int* b) const {
        return std::lexicographical_compare(a, a + (n_ - 1), b, b + (n_ - 1));
    }

    // Sorts pairs by a length of theirs, pairs of equal length in the order they came.
    template <typename Item, typename LengthOf>
    static void sortByLength(std::vector<Item>& items, LengthOf lengthOf) {
        if (items.empty()) return;
        Int least = lengthOf(items.front()), most = least;
        for (const Item& item : items) {
            least = std::min(least, lengthOf(item));
            most = std::max(most, lengthOf(item));
        }
        // Lengths past 2^32 may span more keys than a 32-bit size counts: compared there.
        if (static_cast<std::uint64_t>(most - least) >= std::numeric_limits<std::size_t>::max()) {
            std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
                return lengthOf(a) < lengthOf(b);
            });
            return;
        }
        std::vector<Item> scratch;
        std::vector<std::size_t> bucketEnds;
        sortByKey(
            items, static_cast<std::size_t>(most - least) + 1,
            [&](const Item& item) { return static_cast<std::size_t>(lengthOf(item) - least); },
            scratch, bucketEnds);
    }

    // A value for every pair: the tied pairs keep theirs and the open ones take the free copies
    // in the order of their middles.
    std::vector<std::int32_t> matchingByMiddles() const {
        struct Pending {
            Int middle;
            std::uint32_t a, b;
        };
        std::vector<Pending> pending;
        std::vector<std::int32_t> valueOf = tiedTo_;
        for (std::uint32_t a = 1; a < n_; ++a) {
            for (std::uint32_t b = 0; b < a; ++b) {
                if (valueOf[pairIndex(a, b)] != open) continue;
                const std::uint32_t up = above(a, b) ? a : b, low = up == a ? b : a;
                pending.push_back({(gap(low, up) - gap(up, low)) / 2, a, b});
            }
        }
        sortByLength(pending, [](const Pending& pair) { return pair.middle; });
        int copy = counts_.firstAtLeast(0);
        std::uint32_t usedOfCopy = 0;
        for (const Pending& pair : pending) {
            while (usedOfCopy == counts_[static_cast<std::size_t>(copy)]) {
                copy = counts_.firstAtLeast(copy + 1);
                usedOfCopy = 0;
            }
            ++usedOfCopy;
            valueOf[pairIndex(pair.a, pair.b)] = copy;
        }
        return valueOf;
    }

    // Settles the two halves of point p's interval, the lower first; with `untilFit`, only
    // until a half gives a fit, and the half holding the guide first: everything the branch
    // holds is within 2 b(max) of that fit.
    void halve(std::uint32_t p, bool untilFit) {
        const Int middle = lowest(p) + (highest(p) - lowest(p)) / 2;
        split(p, middle, untilFit, untilFit && !guide_.empty() && guide_[p] > middle);
    }

    // Settles point p's interval up to `at`, and past it, the upper part first with
    // `upperFirst`. With `untilFit`, only until a part gives a fit, or until the search for a
    // fit outgrows its budget: then the branch is left to the next pass.
    void split(std::uint32_t p, Int at, bool untilFit, bool upperFirst) {
        const std::uint64_t fitsBefore = fits_;
        for (int part = 0; part < 2; ++part) {
            if (part > 0 && solutions_.size() >= limits_.maxsols) break;
            if (untilFit && fits_ != fitsBefore) break;
            if (untilFit && fitSearchBudget_ > 0 &&
                visitedNodes_ - fitSearchStart_ > fitSearchBudget_) {
                deferred_ = true;
                break;
            }
            step();
            if (stopped_ || cutByNodeLimit_) break;
            const Mark before = mark();
            if ((part == 0) != upperFirst) {
                lower(0, p, at);
            } else {
                lower(p, 0, -(at + 1));
            }
            visitOrCut(closeThrough(p) && propagate());
            undo(before);
        }
    }

    // Stores the set of least deviation for the matching `valueOf`, and its mirror image,
    // unless one within b(max) of it is stored already.
    void record(const std::vector<std::int32_t>& valueOf, std::vector<Int> x) {
        std::vector<Edge> edges;
        Int low = 0, high = largestBound_;
        while (low < high) {
            const Int middle = low + (high - low) / 2;
            constraints(valueOf, middle, edges);
            std::vector<Int> y;
            if (lowestSolution(edges, y)) {
                high = middle;
                x = std::move(y);
            } else {
                low = middle + 1;
            }
        }
        // Halfway between the lowest and the highest solution of least deviation, where that,
        // rounded, is one.
        constraints(valueOf, high, edges);
        std::vector<Int> top;
        if (lowestSolution(edges, top, false)) {
            for (std::size_t i = 0; i < top.size(); ++i) top[i] = x[i] + (top[i] - x[i]) / 2;
            const bool holds = std::all_of(edges.begin(), edges.end(), [&](const Edge& e) {
                return top[e.to] - top[e.from] <= e.weight;
            });
            if (holds) x = std::move(top);
        }
        std::sort(x.begin(), x.end());
        const std::uint32_t n = n_;
        auto sorted = std::make_unique<Position[]>(n - 1);
        for (std::uint32_t i = 1; i < n; ++i) sorted[i - 1] = static_cast<Position>(x[i]);
        if (n > 2) {
            const Position width = sorted[n - 2];
            auto mirrored = std::make_unique<Position[]>(n - 1);
            for (std::uint32_t i = 0; i + 2 < n; ++i) mirrored[i] = width - sorted[n - 3 - i];
            mirrored[n - 2] = width;
            if (drawsAtCompleteNode(n, solutions_.size(), limits_.maxsols) && random_.nextBit()) {
                std::swap(sorted, mirrored);
            }
            if (solutions_.size() < limits_.maxsols) store(std::move(mirrored));
        }
        if (solutions_.size() < limits_.maxsols) store(std::move(sorted));
    }

    void store(std::unique_ptr<Position[]> positions) {
        const std::uint32_t count = n_ - 1;
        const auto near = [&](const Solution& other) {
            for (std::uint32_t i = 0; i < count; ++i) {
                const Position a = positions[i], b = other.positions()[i];
                if ((a > b ? a - b : b - a) > static_cast<Position>(wholeLargestBound_)) {
                    return false;
                }
            }
            return true;
        };
        if (std::any_of(solutions_.begin(), solutions_.end(), near)) return;
        const Position* const kept = positions.get();
        if (!solutions_.insert(Solution(std::move(positions)))) return;
        for (std::uint32_t i = 0; i < count; ++i) storedRows_.push_back(static_cast<Int>(kept[i]));
        ++storedCount_;
    }

    const std::uint32_t n_;
    SolutionSet& solutions_;
    RandomGenerator& random_;
    const SearchLimits limits_;
    Progress* const progress_;
    const FitSearchSettings fitSearch_;

    std::vector<Int> values_;                 // distinct, ascending
    WindowIndex windows_;                     // of the values, built with them
    Int largestBound_ = 0;                    // b(max) of this run's windows
    Int wholeLargestBound_ = 0;               // and of the whole bound: near-copies lie within it
    std::vector<std::size_t> valueOfCopy_;    // the distinct value of each copy, ascending
    std::vector<std::size_t> copiesThrough_;  // copies of the values before each, and in all
    FreeCounts counts_;                       // built from the values: declared after them
    const Int reach_;                         // see nearStored(); from largestBound_

    std::vector<PlacedPoint> points_;   // in placement order
    std::vector<std::int32_t> tiedTo_;  // by pair of placed points
    // Every pair of points, the open ones first (see openPair()), and where each stands.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> openList_;
    std::vector<std::uint32_t> openAt_;  // by pairIndex(); at most 4096 points make no more
    std::size_t openCount_ = 0;
    struct OpenSwap {
        std::size_t at;
        bool opened;  // opened, or closed by a tie
    };
    std::vector<OpenSwap> openTrail_;
    // Of each pair, by pairIndex(), side by side as they are read together: the values its
    // lengths met when last looked at down the path (see valuesMet()), and the times (see
    // clock_) when that was, when its bounds last narrowed and when propagate() last applied
    // it. A time of 0 is never.
    struct PairTimes {
        std::pair<int, int> met;
        std::uint64_t metAt, changedAt, appliedAt;
        // Whether `met` was found since the bounds last narrowed.
        bool metIsCurrent() const { return metAt != 0 && changedAt <= metAt; }
    };
    std::vector<PairTimes> pairs_;
    struct KeptMet {
        std::size_t index;
        std::pair<int, int> met;
        std::uint64_t at;
    };
    std::vector<KeptMet> metTrail_;
    // sortedBoundsMeetWindows()'s own: the pairs whose lengths' first (last) value met is each.
    std::vector<std::size_t> firstMet_, lastMet_;
    std::vector<Range> ranges_;
    // narrowByMatching()'s own: the open pairs and the values each may take.
    HallIntervals hall_;
    std::vector<HallIntervals::Range> hallRanges_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> hallPairs_;
    std::vector<Range> bucketed_;  // openPairsMatch()'s sort's own
    std::vector<std::size_t> bucketEnds_;
    // openPairsMatch()'s own: copies given to pairs, and where to look on from a value whose
    // copies are all given, by value; both put back after each call.
    std::vector<std::uint32_t> given_;
    std::vector<int> skipTo_;
    std::vector<std::size_t> givenTo_;
    std::vector<std::uint32_t> byPosition_;  // the placed points from left to right
    std::vector<Int> lowest_, highest_;      // their bounds, in that order
    std::vector<Int> storedRows_;            // see storedRow()
    std::size_t storedCount_ = 0;
    // The stored sets that the branches settled on the way here meet, each branch's a run of
    // rows (see Meeting); meetingFrom_ is where the one settled last starts.
    std::vector<std::size_t> meeting_;
    std::size_t meetingFrom_ = 0;
    const Meeting* parentMeeting_ = nullptr;
    std::vector<Int> gap_;             // n by n, of the placed points
    std::vector<Int> column_, fromP_;  // closeThrough()'s own
    std::vector<OldGap> gapsTrail_;
    bool changed_ = false;
    // Ticks at every narrowed bound, every value left without a free copy and every undo, so
    // that propagate() can tell which pairs have something new to apply (when each pair's
    // bounds last narrowed, when it was last applied, when a value last ran out and when a
    // change was last undone), and valuesMet() whether a pair's kept values are still the
    // answer (found since its bounds last narrowed).
    std::uint64_t clock_ = 0;
    std::uint64_t usedUpAt_ = 0;
    std::uint64_t undoneAt_ = 0;
    std::vector<std::uint32_t> narrowed_;  // propagate()'s points whose pairs narrowed
    std::vector<std::pair<std::uint32_t, std::uint32_t>> tiesTrail_;

    // The search for a fit under way in a full set (settle()): where it began, the nearest set
    // it tries first, and its budget of nodes in this pass (0: none); deferred_ says one was
    // left unfinished.
    bool searchingForFit_ = false;
    std::uint32_t fitSearchStart_ = 0;
    std::vector<Int> guide_;
    std::uint32_t fitSearchBudget_ = 0;
    bool deferred_ = false;
    // The passes over the tree, and the keys of the full sets left unfinished by the last
    // pass (settleOnce()) and by this one; pathKey_ by placed points.
    std::uint32_t pass_ = 0;
    std::unordered_set<std::uint64_t> unfinished_, unfinishedNext_;
    std::vector<std::uint64_t> pathKey_;

    std::uint64_t steps_ = 0;
    std::uint32_t visitedNodes_ = 0;
    std::uint64_t fits_ = 0;  // full sets found to fit, stored or not
    bool cutByNodeLimit_ = false;
    bool stopped_ = false;
};

}  // namespace

MeasuredResult searchMeasured(const DistanceMultiset& distances, const ErrorBound& bound,
                              SolutionSet& solutions, RandomGenerator& random,
                              const SearchLimits& limits, Progress* progress,
                              const FitSearchSettings& fitSearch) {
    // b(d) rises with d, and so does the part of it: both are largest at the largest value.
    const Int whole =
        distances.empty() ? 0 : static_cast<Int>(bound.of(distances[distances.size() - 1]));
    const Int part = whole * tuning::measuredFirstStageFifths / 5;
    Stage last{5, 2, 0, 0};
    if (part >= tuning::measuredFirstStageLeastBound && part < whole) {
        // Gone before the second run starts: each holds a matrix of n^2 bounds.
        MeasuredSearch narrow(distances, bound, {tuning::measuredFirstStageFifths, 2, 0, 0},
                              solutions, random, limits, progress, fitSearch);
        const std::uint32_t storedBefore = solutions.size();
        const MeasuredResult result = narrow.run();
        if (result.cutByNodeLimit || result.stoppedOnRequest ||
            solutions.size() >= limits.maxsols) {
            return result;
        }
        last.nodesBefore = result.visitedNodes;
        last.stepsBefore = narrow.steps();
        if (solutions.size() > storedBefore) last.reachBounds = 3;
    }
    MeasuredSearch search(distances, bound, last, solutions, random, limits, progress, fitSearch);
    return search.run();
}

SolveResult solveMeasured(const DistanceMultiset& distances, const ErrorBound& bound,
                          SolutionSet& solutions, RandomGenerator& random,
                          const SolveSettings& settings) {
    // The start reading comes first: an unusable timer is reported before bad input.
    const CounterReading start = readCounter();
    solutions.pointCount = checkedPointCount(distances);
    if (!distances.empty()) {
        const Distance largest = distances[distances.size() - 1];
        if (largest > largestMeasuredValue) {
            throw std::invalid_argument("input values too large for an error bound");
        }
        if (bound.of(largest) >= largest) throw LooseBound();
    }
    if (solutions.pointCount > mostMeasuredPoints) {
        throw std::invalid_argument("an error bound takes at most 4096 points");
    }
    const MeasuredResult searched =
        searchMeasured(distances, bound, solutions, random, settings.limits, settings.progress,
                       settings.fitSearch);
    SolveResult result;
    result.visitedNodes = searched.visitedNodes;
    result.expandedNodes = searched.visitedNodes;
    result.cutByNodeLimit = searched.cutByNodeLimit;
    result.stoppedOnRequest = searched.stoppedOnRequest;
    result.elapsedMicros = static_cast<std::uint64_t>(elapsedMicroseconds(start));
    return result;
}

std::int64_t largestDeviation(const Position* points, std::uint32_t count,
                              const DistanceMultiset& distances, const ErrorBound& bound) {
    // Both ends of the values' windows rise with the value, so the lengths match the values
    // one to one exactly when the i-th shortest lies in the i-th smallest value's window.
    std::vector<Position> lengths;
    lengths.reserve(distances.size());
    for (std::uint32_t i = 0; i < count; ++i) {
        for (std::uint32_t j = i + 1; j < count; ++j) lengths.push_back(points[j] - points[i]);
    }
    if (lengths.size() != distances.size()) return -1;
    std::sort(lengths.begin(), lengths.end());
    std::uint64_t largest = 0;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        const std::uint64_t d = distances[i];
        const std::uint64_t off = lengths[i] > d ? lengths[i] - d : d - lengths[i];
        if (off > bound.of(d)) return -1;
        largest = std::max(largest, off);
    }
    return static_cast<std::int64_t>(largest);
}

}  // namespace spanfold
