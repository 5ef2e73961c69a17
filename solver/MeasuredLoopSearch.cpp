// SPDX-License-Identifier: MIT
// The search for points on a loop whose arcs were measured.
//
// Why it misses no fit. Take any set X that fits, with its circumference L and a matching of
// its n (n - 1) arcs to the values. Rotate X so that one of its smallest gaps between
// neighbours starts at 0 and runs clockwise: x_0 = 0 < x_1 < ... < x_(n-1) < L, with x_1 the
// smallest gap. The search follows X down one path:
// - L lies in the range measuredCircumferences() gives, as X's arcs pair up to it.
// - The smallest value is matched to some arc, at least x_1 long, so x_1 is at most the top of
//   the smallest value's window. Every later gap is at least x_1, so x_k stands at least x_1
//   past x_(k-1), and leaves room for n - k more gaps of at least x_1 before L.
// - x_k is the arc from 0 to the k-th point, matched to some value: it lies in that value's
//   window. The search cuts the range above into cells, from the lowest value up, each the
//   part of the value's window above the cells before it, joined with the windows above it
//   while they overlap (up to a width): the cells cover every window, and x_k lies in exactly
//   one.
// - Each new point's interval is narrowed to the hull of where its arcs to every placed point
//   could be measured at all, and so is L's; and a node ends when the arcs among placed points
//   cannot all take distinct copies of the values (greedily, by the end of their ranges of
//   values, which decides it for ranges): X passes both, its own matching being one.
// - At the full set every copy goes to an arc, one each: the values an arc may take narrow to
//   those that some such matching of all the arcs gives it, X's own being one, and the
//   intervals of its two ends and of L to what those values allow.
// - At the full set, a circumference interval wider than 2 b(max) is cut in three, the part
//   within b(max) of the likeliest circumference first (the mean of the smallest arc plus the
//   largest, the second smallest plus the second largest, and so on), and a point that may
//   still move by more than 2 b(max) splits the branch in two halves of its interval: X lies
//   in one part. Then the arcs are matched to the values in the order of their middles, L
//   taken at the middle of its interval, and the constraints solved as shortest paths within
//   the branch's bounds. When they have no solution, the widest interval is halved and the
//   halves tried in turn until one gives a fit: X lies in one of them. Once everything is
//   exact, the arcs in sorted order take the values in sorted order, which fits whenever X
//   does, both ends of the windows rising with the value.
// Every stored set solves the constraints of one full matching within the branch's bounds, so
// it fits and lies within 2 b(max) of X at every point and in L, in the placement the branch
// holds. A set that lies, in that placement, within b(max) of a placement of one stored before
// is dropped, so every fit lies within 3 b(max) of a placement of a stored one. A full set
// whose every interval, L's too, lies within 2 b(max) of a placement of a stored set is not
// searched further: every fit it holds is within 2 b(max) of that placement already.

#include "solver/MeasuredLoopSearch.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <utility>

#include "solver/CircleSearch.hpp"
#include "solver/DifferenceConstraints.hpp"
#include "solver/HallIntervals.hpp"
#include "solver/MeasuredSearch.hpp"
#include "solver/SortByKey.hpp"
#include "solver/Tuning.hpp"
#include "solver/WindowIndex.hpp"
#include "timing/MicrosecondTimer.hpp"

namespace spanfold {
namespace {

using Int = std::int64_t;

// An arc's possible lengths, or a value's window: lo to hi.
struct Span {
    Int lo, hi;
};

using Edge = DifferenceEdge;

// The 2n placements of a set on a loop with a point at 0, the k-th point of each placement
// being `placement(r, forward)[k]`: read clockwise or counter-clockwise from its r-th point.
Int placedAt(const std::vector<Position>& points, Position loop, std::size_t r, bool forward,
             std::size_t k) {
    const std::size_t n = points.size();
    const Int at = static_cast<Int>(points[r]);
    const Int other = static_cast<Int>(forward ? points[(r + k) % n] : points[(r + n - k) % n]);
    const Int length = forward ? other - at : at - other;
    return length < 0 ? length + static_cast<Int>(loop) : length;
}

class MeasuredLoopSearch {
public:
    MeasuredLoopSearch(const DistanceMultiset& arcs, const ErrorBound& bound,
                       CircumferenceRange loop, SolutionSet& solutions, RandomGenerator& random,
                       const SearchLimits& limits, Progress* progress)
        : n_(solutions.pointCount),
          solutions_(solutions),
          random_(random),
          limits_(limits),
          progress_(progress) {
        std::vector<Int> lows, highs;
        for (std::size_t i = 0; i < arcs.size(); ++i) {
            const auto d = static_cast<Int>(arcs[i]);
            if (values_.empty() || values_.back() != d) {
                values_.push_back(d);
                copiesBefore_.push_back(i);
                const auto b = static_cast<Int>(bound.of(arcs[i]));
                lows.push_back(std::max<Int>(1, d - b));
                highs.push_back(d + b);
                largestBound_ = std::max(largestBound_, b);
            }
        }
        copiesBefore_.push_back(arcs.size());
        // The circumference the pairs of arcs give on average, smallest with largest.
        long double sum = 0;
        const std::size_t m = arcs.size();
        for (std::size_t i = 0; i < m / 2; ++i) {
            sum += static_cast<long double>(arcs[i]) + static_cast<long double>(arcs[m - 1 - i]);
        }
        likelyLoop_ = m < 2 ? static_cast<Int>(loop.lowest)
                            : static_cast<Int>(std::llround(sum / static_cast<long double>(m / 2)));
        // The union of the windows, as disjoint spans from the lowest up.
        std::vector<Int> anyLows, anyHighs;
        for (std::size_t v = 0; v < lows.size(); ++v) {
            if (!anyHighs.empty() && lows[v] <= anyHighs.back() + 1) {
                anyHighs.back() = std::max(anyHighs.back(), highs[v]);
            } else {
                anyLows.push_back(lows[v]);
                anyHighs.push_back(highs[v]);
            }
        }
        windows_ = WindowIndex(std::move(lows), std::move(highs));
        anyArc_ = WindowIndex(std::move(anyLows), std::move(anyHighs));
        nextFree_.resize(arcs.size() + 1);
        std::iota(nextFree_.begin(), nextFree_.end(), std::size_t{0});
        lo_.assign(n_ + 1, 0);
        hi_.assign(n_ + 1, 0);
        changedAt_.assign(n_ + 1, 1);
        lo_[n_] = static_cast<Int>(loop.lowest);
        hi_[n_] = static_cast<Int>(loop.highest);
    }

    void run() {
        placed_ = 1;
        ++visitedNodes_;
        if (n_ == 1) {
            // One point, with nothing to compare: its loop is the lowest circumference.
            if (limits_.maxsols > 0) {
                solutions_.insert(Solution(std::make_unique<Position[]>(0)));
                stored_.push_back({{0}, static_cast<Position>(lo_[n_])});
            }
        } else {
            expand();
        }
    }

    std::uint32_t visitedNodes() const noexcept { return visitedNodes_; }
    bool cutByNodeLimit() const noexcept { return cutByNodeLimit_; }
    bool stoppedOnRequest() const noexcept { return stopped_; }

    // The circumference of each stored solution, in the set's order.
    std::vector<Position> circumferences() const {
        std::vector<Position> loops;
        for (const Solution& solution : solutions_) {
            for (const Stored& s : stored_) {
                if (std::equal(s.points.begin() + 1, s.points.end(), solution.positions())) {
                    loops.push_back(s.loop);
                    break;
                }
            }
        }
        return loops;
    }

private:
    // ---- Values ----

    // The values whose windows meet [lo, hi], as copies: the first and one past the last.
    std::pair<std::size_t, std::size_t> copiesMeeting(Int lo, Int hi) const {
        const auto [first, end] = windows_.meeting(lo, hi);
        return {copiesBefore_[first], copiesBefore_[end]};
    }

    // Narrows [lo, hi] to the hull of its part in [shiftLo, shiftHi] + u for some arc length u
    // any window holds. False when nothing is left.
    bool narrowToArcs(Int& lo, Int& hi, Int shiftLo, Int shiftHi) const {
        // Past the top of the union nothing is left, known before the second lookup; through
        // meeting(), which always makes both, loops of 16 points ran 0.4% more instructions.
        const std::size_t first = anyArc_.firstEndingFrom(lo - shiftHi);
        if (first == anyArc_.size()) return false;
        const std::size_t end = std::max(first, anyArc_.firstStartingPast(hi - shiftLo));
        if (end == first) return false;
        lo = std::max(lo, anyArc_.lo(first) + shiftLo);
        hi = std::min(hi, anyArc_.hi(end - 1) + shiftHi);
        return lo <= hi;
    }

    // Narrows [lo, hi] to the hull of its part in [shiftLo, shiftHi] - u.
    bool narrowToArcsBelow(Int& lo, Int& hi, Int shiftLo, Int shiftHi) const {
        Int negLo = -hi, negHi = -lo;
        if (!narrowToArcs(negLo, negHi, -shiftHi, -shiftLo)) return false;
        lo = -negHi;
        hi = -negLo;
        return true;
    }

    // ---- Intervals, kept to be undone ----

    struct Old {
        std::uint32_t at;
        Int lo, hi;
    };

    void set(std::uint32_t at, Int lo, Int hi) {
        trail_.push_back({at, lo_[at], hi_[at]});
        lo_[at] = lo;
        hi_[at] = hi;
        changedAt_[at] = ++clock_;
    }

    // Widening an interval back changes it as much as narrowing it: both count as changes.
    void undo(std::size_t to) {
        while (trail_.size() > to) {
            const Old& old = trail_.back();
            lo_[old.at] = old.lo;
            hi_[old.at] = old.hi;
            changedAt_[old.at] = ++clock_;
            trail_.pop_back();
        }
    }

    Int width(std::uint32_t at) const { return hi_[at] - lo_[at]; }

    // ---- The checks ----

    // Narrows point k and the circumference by k's arcs to every point placed before it.
    // False when nothing is left; `missed` is then the point that no arc from it reaches k
    // by, where that was why.
    bool narrowNewPoint(std::uint32_t k, std::uint32_t& missed) {
        Int lo = lo_[k], hi = hi_[k], loopLo = lo_[n_], loopHi = hi_[n_];
        for (std::uint32_t i = 0; i < k; ++i) {
            // The arc from i to k, and the one from k round to i, L - (x_k - x_i).
            if (!narrowToArcs(lo, hi, lo_[i], hi_[i])) {
                missed = i;
                return false;
            }
            if (!narrowToArcsBelow(lo, hi, lo_[i] + loopLo, hi_[i] + loopHi)) return false;
            if (!narrowToArcs(loopLo, loopHi, lo - hi_[i], hi - lo_[i])) return false;
        }
        set(k, lo, hi);
        if (loopLo != lo_[n_] || loopHi != hi_[n_]) set(n_, loopLo, loopHi);
        return true;
    }

    // Whether no arc from point i ends anywhere in [lo, hi]. Then narrowNewPoint() finds
    // nothing left of any interval within [lo, hi] either.
    bool missesArcsFrom(std::uint32_t i, Int lo, Int hi) const {
        return !narrowToArcs(lo, hi, lo_[i], hi_[i]);
    }

    // Whether the arcs from one of the points in `missed` (the latest first; `none` for no
    // point) miss the whole cell. The one that does is made the latest.
    bool missedByOneOf(std::uint32_t (&missed)[2], std::uint32_t none, const Span& cell) const {
        for (std::uint32_t& point : missed) {
            if (point != none && missesArcsFrom(point, cell.lo, cell.hi)) {
                std::swap(point, missed[0]);
                return true;
            }
        }
        return false;
    }

    // Whether the arcs among the first `count` points can all take distinct copies of the
    // values. Each arc may take a range of copies, those of the values whose windows meet its
    // possible lengths; taken by the end of their ranges, each given the lowest copy left in
    // its range, they all get one whenever any matching gives them one.
    // An arc's range is looked up again only when the intervals it hangs on changed since it
    // was last found (arcRanges_): from one node to the next, most have not.
    bool arcsMatch(std::uint32_t count) {
        ranges_.clear();
        const Int loopLo = lo_[n_], loopHi = hi_[n_];
        const std::size_t pairs = std::size_t{count} * (count - 1) / 2;
        if (arcRanges_.size() < pairs) arcRanges_.resize(pairs);
        std::size_t pair = 0;
        for (std::uint32_t j = 1; j < count; ++j) {
            for (std::uint32_t i = 0; i < j; ++i) {
                ArcRanges& known = arcRanges_[pair++];
                const std::uint64_t endsAt = std::max(changedAt_[i], changedAt_[j]);
                const bool forwardKnown = known.forwardAt >= endsAt;
                if (!forwardKnown || known.backAt < std::max(endsAt, changedAt_[n_])) {
                    const Int forwardLo = std::max<Int>(1, lo_[j] - hi_[i]);
                    const Int forwardHi = hi_[j] - lo_[i];
                    const Int backLo = std::max<Int>(1, loopLo - forwardHi);
                    const Int backHi = loopHi - forwardLo;
                    if (forwardLo > forwardHi || backLo > backHi) return false;
                    if (!forwardKnown) {
                        known.forward = copiesMeeting(forwardLo, forwardHi);
                        if (known.forward.first == known.forward.second) return false;
                        known.forwardAt = clock_;
                    }
                    known.back = copiesMeeting(backLo, backHi);
                    if (known.back.first == known.back.second) return false;
                    known.backAt = clock_;
                }
                ranges_.push_back(known.forward);
                ranges_.push_back(known.back);
            }
        }
        stepBy(ranges_.size());
        sortByKey(
            ranges_, nextFree_.size(),
            [](const std::pair<std::size_t, std::size_t>& range) { return range.second; },
            bucketed_, bucketEnds_);
        bool all = true;
        touched_.clear();
        for (const auto& [first, end] : ranges_) {
            const std::size_t copy = freeFrom(first);
            if (copy >= end) {
                all = false;
                break;
            }
            nextFree_[copy] = copy + 1;
            touched_.push_back(copy);
        }
        for (const std::size_t copy : touched_) nextFree_[copy] = copy;
        return all;
    }

    // The lowest copy from `copy` on not yet given, or the count of copies.
    std::size_t freeFrom(std::size_t copy) {
        std::size_t at = copy;
        while (nextFree_[at] != at) at = nextFree_[at];
        // Every copy passed points straight to where the walk ended.
        while (nextFree_[copy] != at) {
            const std::size_t next = nextFree_[copy];
            nextFree_[copy] = at;
            touched_.push_back(copy);
            copy = next;
        }
        return at;
    }

    // ---- The search ----

    void step() { stepBy(1); }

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

    bool over() const {
        return stopped_ || cutByNodeLimit_ || solutions_.size() >= limits_.maxsols;
    }

    void visitOrCut(bool fits) {
        if (!fits || stopped_) return;
        if (visitedNodes_ >= limits_.maxnodes) {
            cutByNodeLimit_ = true;
            return;
        }
        ++visitedNodes_;
        if (placed_ == n_) {
            settle();
        } else {
            expand();
        }
    }

    // The next point's cells, from the lowest value whose window meets the room it has up:
    // each the part of that window above the cells before it, joined with the windows above
    // it while they overlap, up to tuning::measuredCellBounds times b(max) wide; tried from the
    // lowest up or the highest down, as the generator draws.
    void expand() {
        const std::uint32_t k = placed_;
        const Int loopHi = hi_[n_];
        const auto after = static_cast<Int>(n_ - k);  // gaps still to come, the closing one too
        Int from = 1, to = 0;
        if (k == 1) {
            to = std::min(windows_.hi(0), loopHi / static_cast<Int>(n_));
        } else {
            from = lo_[k - 1] + lo_[1];
            to = loopHi - after * lo_[1];
        }
        if (from > to) return;
        std::vector<Span> cells;
        Int above = from;
        const std::size_t values = windows_.size();
        for (std::size_t w = windows_.firstEndingFrom(from); w < values && windows_.lo(w) <= to;
             ++w) {
            const Int lo = std::max(above, windows_.lo(w));
            Int hi = std::min(to, windows_.hi(w));
            if (lo > hi) continue;
            while (w + 1 < values && windows_.lo(w + 1) <= hi + 1 &&
                   std::min(to, windows_.hi(w + 1)) - lo <=
                       tuning::measuredCellBounds * largestBound_) {
                ++w;
                hi = std::max(hi, std::min(to, windows_.hi(w)));
            }
            cells.push_back({lo, hi});
            above = hi + 1;
        }
        if (cells.size() > 1 && random_.nextBit()) std::reverse(cells.begin(), cells.end());
        // Most cells end at once, no arc from some placed point reaching them, and the cells
        // beside such a one mostly end by one of the points that ended the cells before: the
        // last two such points are asked first, as a whole cell one misses holds nothing.
        std::uint32_t missed[2] = {k, k};  // the latest first; k for none
        for (const Span& cell : cells) {
            if (over()) return;
            step();
            if (missedByOneOf(missed, k, cell)) continue;
            const std::size_t before = trail_.size();
            set(k, cell.lo, cell.hi);
            placed_ = k + 1;
            std::uint32_t by = k;
            visitOrCut(narrowNewPoint(k, by) && arcsMatch(placed_));
            if (by < k && by != missed[0]) {
                missed[1] = missed[0];
                missed[0] = by;
            }
            placed_ = k;
            undo(before);
        }
    }

    // ---- The full set ----

    void settle() {
        if (!narrowByMatching() || nearStored()) return;
        if (width(n_) > 2 * largestBound_) {
            splitLoop();
            return;
        }
        std::uint32_t widest = 1;
        for (std::uint32_t at = 2; at <= n_; ++at) {
            if (width(at) > width(widest)) widest = at;
        }
        if (width(widest) > 2 * largestBound_) {
            halve(widest, false);
            return;
        }
        if (fitInBranch()) return;
        // With everything exact, the sorted matching decides: nothing is left to halve.
        if (width(widest) > 0) halve(widest, true);
    }

    // At the full set every copy is taken by an arc, one each: the values an arc may take
    // narrow to those that some matching of them all gives it (HallIntervals), and the
    // intervals of its two ends and of the circumference to what its length then allows. Once,
    // in one sweep over the pairs. False when nothing is left to some interval.
    bool narrowByMatching() {
        hallRanges_.clear();
        for (std::uint32_t j = 1; j < n_; ++j) {
            for (std::uint32_t i = 0; i < j; ++i) {
                const Int forwardLo = std::max<Int>(1, lo_[j] - hi_[i]);
                const Int forwardHi = hi_[j] - lo_[i];
                hallRanges_.push_back(valuesMeeting(forwardLo, forwardHi));
                hallRanges_.push_back(
                    valuesMeeting(std::max<Int>(1, lo_[n_] - forwardHi), hi_[n_] - forwardLo));
            }
        }
        if (copies_.empty()) {
            for (std::size_t v = 0; v < values_.size(); ++v) {
                copies_.push_back(
                    static_cast<std::uint32_t>(copiesBefore_[v + 1] - copiesBefore_[v]));
            }
        }
        if (!stepBy(hallRanges_.size() + copies_.size())) return false;
        if (!hall_.narrow(hallRanges_, copies_)) return false;
        std::size_t arc = 0;
        for (std::uint32_t j = 1; j < n_; ++j) {
            for (std::uint32_t i = 0; i < j; ++i) {
                const HallIntervals::Range forward = hallRanges_[arc++];
                const HallIntervals::Range back = hallRanges_[arc++];
                // x_j - x_i lies in the forward arc's windows, and L less it in the back arc's.
                const Int lengthLo =
                    std::max(windows_.lo(static_cast<std::size_t>(forward.first)),
                             lo_[n_] - windows_.hi(static_cast<std::size_t>(back.last)));
                const Int lengthHi =
                    std::min(windows_.hi(static_cast<std::size_t>(forward.last)),
                             hi_[n_] - windows_.lo(static_cast<std::size_t>(back.first)));
                const Int loopLo =
                    std::max(lo_[n_], windows_.lo(static_cast<std::size_t>(back.first)) + lengthLo);
                const Int loopHi =
                    std::min(hi_[n_], windows_.hi(static_cast<std::size_t>(back.last)) + lengthHi);
                const Int jLo = std::max(lo_[j], lo_[i] + lengthLo);
                const Int jHi = std::min(hi_[j], hi_[i] + lengthHi);
                const Int iLo = std::max(lo_[i], lo_[j] - lengthHi);
                const Int iHi = std::min(hi_[i], hi_[j] - lengthLo);
                if (lengthLo > lengthHi || loopLo > loopHi || jLo > jHi || iLo > iHi) return false;
                if (jLo != lo_[j] || jHi != hi_[j]) set(j, jLo, jHi);
                if (iLo != lo_[i] || iHi != hi_[i]) set(i, iLo, iHi);
                if (loopLo != lo_[n_] || loopHi != hi_[n_]) set(n_, loopLo, loopHi);
            }
        }
        return true;
    }

    // The distinct values whose windows meet [lo, hi], as indices; first > last when none do.
    HallIntervals::Range valuesMeeting(Int lo, Int hi) const {
        const auto [first, end] = windows_.meeting(lo, hi);
        return {static_cast<int>(first), static_cast<int>(end) - 1};
    }

    // Settles the lower half of an interval, then the upper; with `untilFit`, only until a half
    // gives a fit: everything the branch holds is within 2 b(max) of it.
    void halve(std::uint32_t at, bool untilFit) {
        const std::uint64_t fitsBefore = fits_;
        const Int lo = lo_[at], hi = hi_[at], middle = lo + (hi - lo) / 2;
        for (int half = 0; half < 2; ++half) {
            if (over() || (untilFit && fits_ != fitsBefore)) break;
            step();
            const std::size_t before = trail_.size();
            if (half == 0) {
                set(at, lo, middle);
            } else {
                set(at, middle + 1, hi);
            }
            visitOrCut(arcsMatch(n_));
            undo(before);
        }
    }

    // Settles the circumferences within b(max) of the likeliest one first, then those below
    // and those above: a fit found first near the likeliest circumference leaves the others
    // to be dropped as its near-copies rather than stored in its place.
    void splitLoop() {
        const Int lo = lo_[n_], hi = hi_[n_], reach = largestBound_;
        const Int likely = std::clamp(likelyLoop_, lo, hi);
        const Span parts[] = {{std::max(lo, likely - reach), std::min(hi, likely + reach)},
                              {lo, likely - reach - 1},
                              {likely + reach + 1, hi}};
        for (const Span& part : parts) {
            if (over()) break;
            if (part.lo > part.hi) continue;
            step();
            const std::size_t before = trail_.size();
            set(n_, part.lo, part.hi);
            visitOrCut(arcsMatch(n_));
            undo(before);
        }
    }

    // Whether every interval lies within 2 b(max) of one stored set, in some rotation or
    // reflection of it: every fit this branch holds is then covered by that set.
    bool nearStored() const {
        const Int reach = 2 * largestBound_;
        for (const Stored& s : stored_) {
            const auto loop = static_cast<Int>(s.loop);
            if (lo_[n_] < loop - reach || hi_[n_] > loop + reach) continue;
            for (std::size_t r = 0; r < n_; ++r) {
                for (const bool forward : {true, false}) {
                    bool near = true;
                    for (std::uint32_t k = 1; k < n_ && near; ++k) {
                        const Int at = placedAt(s.points, s.loop, r, forward, k);
                        near = lo_[k] >= at - reach && hi_[k] <= at + reach;
                    }
                    if (near) return true;
                }
            }
        }
        return false;
    }

    // The arcs of the branch, each pair (i, j) with i before j giving the arc from i to j and
    // the one from j round to i, matched to copies in the order of their middles.
    std::vector<std::size_t> matchingByMiddles(Int loop) const {
        struct Pending {
            Int middle;
            std::size_t arc;
        };
        std::vector<Pending> pending;
        std::size_t arc = 0;
        for (std::uint32_t j = 1; j < n_; ++j) {
            for (std::uint32_t i = 0; i < j; ++i) {
                const Int forward = (lo_[j] - hi_[i] + hi_[j] - lo_[i]) / 2;
                pending.push_back({forward, arc++});
                pending.push_back({loop - forward, arc++});
            }
        }
        std::stable_sort(pending.begin(), pending.end(),
                         [](const Pending& a, const Pending& b) { return a.middle < b.middle; });
        std::vector<std::size_t> copyOf(pending.size());
        for (std::size_t c = 0; c < pending.size(); ++c) copyOf[pending[c].arc] = c;
        return copyOf;
    }

    // The distinct value of each copy.
    std::size_t valueOfCopy(std::size_t copy) const {
        return static_cast<std::size_t>(
            std::upper_bound(copiesBefore_.begin(), copiesBefore_.end(), copy) -
            copiesBefore_.begin() - 1);
    }

    // The constraints of the matching `copyOf` on a loop of `loop`, each window cut to within
    // `deviation` of its value, within the branch's bounds.
    void constraints(const std::vector<std::size_t>& copyOf, Int loop, Int deviation,
                     std::vector<Edge>& edges) const {
        edges.clear();
        for (std::uint32_t k = 1; k < n_; ++k) {
            edges.push_back({0, k, hi_[k]});
            edges.push_back({k, 0, -lo_[k]});
        }
        std::size_t arc = 0;
        for (std::uint32_t j = 1; j < n_; ++j) {
            for (std::uint32_t i = 0; i < j; ++i) {
                const Span forward = cut(copyOf[arc++], deviation);
                const Span back = cut(copyOf[arc++], deviation);
                // x_j - x_i within the forward window, and loop - (x_j - x_i) within the back one.
                const Int lo = std::max(forward.lo, loop - back.hi);
                const Int hi = std::min(forward.hi, loop - back.lo);
                edges.push_back({i, j, hi});
                edges.push_back({j, i, -lo});
            }
        }
    }

    Span cut(std::size_t copy, Int deviation) const {
        const std::size_t v = valueOfCopy(copy);
        return {std::max(windows_.lo(v), values_[v] - deviation),
                std::min(windows_.hi(v), values_[v] + deviation)};
    }

    // Tries the matching by middles with the circumference at the middle of its interval; on a
    // fit, records it.
    bool fitInBranch() {
        const Int loop = lo_[n_] + width(n_) / 2;
        const std::vector<std::size_t> copyOf = matchingByMiddles(loop);
        std::vector<Edge> edges;
        constraints(copyOf, loop, largestBound_, edges);
        std::vector<Int> x;
        if (!solveConstraints(edges, x, true)) return false;
        ++fits_;
        record(copyOf, loop);
        return true;
    }

    // The least solution of `edges` with x_0 = 0, or with `lowest` false the greatest; false when
    // there is none, or when the search was stopped meanwhile.
    bool solveConstraints(const std::vector<Edge>& edges, std::vector<Int>& x, bool lowest) {
        return solveDifferenceConstraints(edges, n_, x, lowest,
                                          [&] { return stepBy(edges.size()); });
    }

    // The least deviation under which the matching `copyOf` has a solution on a loop of
    // `loop` within the branch's bounds, that solution's least points in `x`; -1 when it has
    // none under the bounds themselves.
    Int leastDeviation(const std::vector<std::size_t>& copyOf, Int loop, std::vector<Int>& x) {
        std::vector<Edge> edges;
        Int low = 0, high = largestBound_;
        constraints(copyOf, loop, high, edges);
        if (!solveConstraints(edges, x, true)) return -1;
        while (low < high) {
            const Int middle = low + (high - low) / 2;
            constraints(copyOf, loop, middle, edges);
            std::vector<Int> y;
            if (solveConstraints(edges, y, true)) {
                high = middle;
                x = std::move(y);
            } else {
                low = middle + 1;
            }
        }
        return high;
    }

    // Stores the set of least deviation for the matching `copyOf`, halfway between the lowest
    // and highest such where that, rounded, is one. The circumference starts at `loop` and
    // moves a unit at a time, within the branch's bounds, while that lowers the deviation:
    // the least deviation falls and then rises along the circumference, as a linear
    // program's optimum does along one of its bounds.
    void record(const std::vector<std::size_t>& copyOf, Int loop) {
        std::vector<Int> x;
        Int deviation = leastDeviation(copyOf, loop, x);
        if (deviation < 0) return;  // stopped on request
        for (const Int direction : {Int{-1}, Int{1}}) {
            std::vector<Int> y;
            for (Int next = loop + direction; lo_[n_] <= next && next <= hi_[n_];
                 next += direction) {
                const Int lower = leastDeviation(copyOf, next, y);
                if (lower < 0 || lower >= deviation) break;
                deviation = lower;
                loop = next;
                x = std::move(y);
            }
        }
        std::vector<Edge> edges;
        constraints(copyOf, loop, deviation, edges);
        std::vector<Int> top;
        if (solveConstraints(edges, top, false)) {
            for (std::size_t i = 0; i < top.size(); ++i) top[i] = x[i] + (top[i] - x[i]) / 2;
            const bool holds = std::all_of(edges.begin(), edges.end(), [&](const Edge& e) {
                return top[e.to] - top[e.from] <= e.weight;
            });
            if (holds) x = std::move(top);
        }
        store(std::vector<Position>(x.begin(), x.end()), loop);
    }

    // Stores the set of `points`, as its smallest placement, unless they lie within b(max) of
    // a placement of a stored set at every point and in the circumference. They are compared as
    // found, in the branch's own placement: a placement taken from another point would move
    // every point by as much as that point's own error.
    void store(std::vector<Position> points, Int loop) {
        const Int reach = largestBound_;
        for (const Stored& s : stored_) {
            const auto other = static_cast<Int>(s.loop);
            if (loop < other - reach || loop > other + reach) continue;
            for (std::size_t r = 0; r < n_; ++r) {
                for (const bool forward : {true, false}) {
                    bool near = true;
                    for (std::uint32_t k = 1; k < n_ && near; ++k) {
                        const Int at = placedAt(s.points, s.loop, r, forward, k);
                        const auto mine = static_cast<Int>(points[k]);
                        near = mine >= at - reach && mine <= at + reach;
                    }
                    if (near) return;
                }
            }
        }
        representativeOnLoop(points, static_cast<Position>(loop));
        auto positions = std::make_unique<Position[]>(n_ - 1);
        std::copy(points.begin() + 1, points.end(), positions.get());
        if (!solutions_.insert(Solution(std::move(positions)))) return;
        stored_.push_back({std::move(points), static_cast<Position>(loop)});
    }

    struct Stored {
        std::vector<Position> points;  // the smallest placement, from 0
        Position loop;
    };

    const std::uint32_t n_;
    SolutionSet& solutions_;
    RandomGenerator& random_;
    const SearchLimits limits_;
    Progress* const progress_;

    std::vector<Int> values_;                // distinct, ascending
    WindowIndex windows_;                    // of each distinct value
    std::vector<std::size_t> copiesBefore_;  // copies of the values below each, and all of them
    WindowIndex anyArc_;                     // the union of the windows, as disjoint spans
    Int largestBound_ = 0;
    Int likelyLoop_ = 0;

    // Intervals of the points, in their order round the loop, then of the circumference.
    std::vector<Int> lo_, hi_;
    std::vector<Old> trail_;
    // Ticks at every change of an interval, narrowed or undone, and when each last changed.
    // It starts at 1, so that a time of 0 is before every change.
    std::uint64_t clock_ = 1;
    std::vector<std::uint64_t> changedAt_;
    // The ranges of copies of the two arcs of each pair among placed points (j > i at
    // j (j - 1) / 2 + i), as arcsMatch() last found them, and when.
    struct ArcRanges {
        std::pair<std::size_t, std::size_t> forward, back;
        std::uint64_t forwardAt = 0, backAt = 0;
    };
    std::vector<ArcRanges> arcRanges_;
    std::uint32_t placed_ = 0;

    // arcsMatch()'s own: the arcs' ranges of copies, and the copies given, each pointing on
    // toward the next copy not given; put back after each call.
    std::vector<std::pair<std::size_t, std::size_t>> ranges_;
    // narrowByMatching()'s own: the copies of each value, and the values each arc may take.
    std::vector<std::uint32_t> copies_;
    HallIntervals hall_;
    std::vector<HallIntervals::Range> hallRanges_;
    std::vector<std::pair<std::size_t, std::size_t>> bucketed_;  // arcsMatch()'s sort's own
    std::vector<std::size_t> bucketEnds_;
    std::vector<std::size_t> nextFree_;
    std::vector<std::size_t> touched_;

    std::vector<Stored> stored_;
    std::uint32_t visitedNodes_ = 0;
    std::uint64_t steps_ = 0;
    std::uint64_t fits_ = 0;  // full sets found to fit, stored or not
    bool cutByNodeLimit_ = false;
    bool stopped_ = false;
};

}  // namespace

CircumferenceRange measuredCircumferences(const DistanceMultiset& arcs, const ErrorBound& bound,
                                          std::optional<Position> given) {
    const std::size_t m = arcs.size();
    if (m == 0) {
        const Position loop = given.value_or(1);
        return {loop, loop};
    }
    // Arcs are checked to be at most largestMeasuredValue, so these sums stay exact.
    const auto lowOf = [&](std::size_t i) {
        const Distance d = arcs[i], b = bound.of(d);
        return d > b ? d - b : Distance{1};
    };
    const auto highOf = [&](std::size_t i) { return arcs[i] + bound.of(arcs[i]); };
    Position lowest = 1, highest = std::numeric_limits<Position>::max();
    for (std::size_t i = 0; i < m - 1 - i; ++i) {
        lowest = std::max(lowest, lowOf(i) + lowOf(m - 1 - i));
        highest = std::min(highest, highOf(i) + highOf(m - 1 - i));
    }
    if (given) {
        if (*given < lowest || *given > highest) {
            throw std::invalid_argument("arcs do not pair up into the given circumference");
        }
        return {*given, *given};
    }
    if (lowest > highest) throw std::invalid_argument("arcs do not pair up into one circumference");
    return {lowest, highest};
}

std::int64_t largestLoopDeviation(const std::vector<Position>& points, Position circumference,
                                  const DistanceMultiset& arcs, const ErrorBound& bound) {
    std::vector<Position> lengths;
    for (std::size_t i = 0; i < points.size(); ++i) {
        for (std::size_t j = 0; j < points.size(); ++j) {
            if (i == j) continue;
            lengths.push_back(points[j] > points[i] ? points[j] - points[i]
                                                    : circumference - (points[i] - points[j]));
        }
    }
    if (lengths.size() != arcs.size()) return -1;
    std::sort(lengths.begin(), lengths.end());
    std::uint64_t largest = 0;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        const std::uint64_t d = arcs[i];
        const std::uint64_t off = lengths[i] > d ? lengths[i] - d : d - lengths[i];
        if (off > bound.of(d)) return -1;
        largest = std::max(largest, off);
    }
    return static_cast<std::int64_t>(largest);
}

SolveResult solveMeasuredLoop(const DistanceMultiset& arcs, std::optional<Position> circumference,
                              const ErrorBound& bound, SolutionSet& solutions,
                              std::vector<Position>& circumferences, RandomGenerator& random,
                              const SolveSettings& settings) {
    // The start reading comes first: an unusable timer is reported before bad input.
    const CounterReading start = readCounter();
    if (!arcs.empty() && arcs[0] == 0) {
        throw std::invalid_argument("all input values must be positive integers");
    }
    const std::uint64_t n = pointCountForArcs(arcs.size());
    if (n == 0) throw std::invalid_argument("invalid number of distances");
    if (!arcs.empty()) {
        const Distance largest = arcs[arcs.size() - 1];
        if (largest > largestMeasuredValue) {
            throw std::invalid_argument("input values too large for an error bound");
        }
        if (bound.of(largest) >= largest) throw LooseBound();
    }
    if (n > mostMeasuredPoints) {
        throw std::invalid_argument("an error bound takes at most 4096 points");
    }
    const CircumferenceRange loop = measuredCircumferences(arcs, bound, circumference);
    solutions.pointCount = static_cast<std::uint32_t>(n);
    MeasuredLoopSearch search(arcs, bound, loop, solutions, random, settings.limits,
                              settings.progress);
    search.run();
    circumferences = search.circumferences();
    SolveResult result;
    result.visitedNodes = search.visitedNodes();
    result.expandedNodes = result.visitedNodes;
    result.cutByNodeLimit = search.cutByNodeLimit();
    result.stoppedOnRequest = search.stoppedOnRequest();
    result.elapsedMicros = static_cast<std::uint64_t>(elapsedMicroseconds(start));
    return result;
}

}  // namespace spanfold
