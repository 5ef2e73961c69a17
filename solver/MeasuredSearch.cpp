// SPDX-License-Identifier: MIT
// The search for point sets that fit measured distances.
//
// Why it misses no fit. Take any set X that fits, with a matching of its pairs to the values,
// and its points ordered by how far each lies from the farther end: D(x) = max(x, W - x).
// The search follows X down one path:
// - The pair {0, W} is X's widest, so its value is at most the largest one, and the largest
//   value, matched to some pair of X, is at most W + its bound: W lies in the window of the
//   largest value.
// - At each level, the next point u of X (the unplaced one of largest D) stands at D(u) from
//   0 (on the right half) or from W (on the left half), and the search tries both. Every
//   pair with an unplaced point is at most D(u) long, so every value matched to such a pair
//   is at most D(u) + its bound. The values that the pairs among placed points cannot all
//   take are matched to such pairs: the lowest window among them bounds D(u) from below
//   (threshold()). The pair {u, far end} is matched to a free value: D(u) is at most the
//   largest free value's window.
// - Placed in that order, points on the right half come in falling, those on the left
//   rising, and every right one stands above every left one: the order of any two placed
//   points is known, so each pair is a difference constraint x_upper - x_lower in the hull
//   of the windows of the values it may still take. Narrowing intervals by such constraints,
//   and tying a pair to a value when it has no other, keeps X.
// - At the full set, the pairs still open are tied to values in sorted order and the
//   constraints solved as shortest paths. When they have no solution, a cycle of them
//   contradicts itself, and one open pair of the cycle is tied to each of its values in turn:
//   one branch holds X's own matching.
// Every stored set is a solution of the constraints of one full matching, so it fits.
//
// The set stored for a matching is the one whose largest deviation from its values is
// smallest, the lowest positions where several are; it lies within 2 b(max) of every set
// that fits with that matching, and a set within b(max) of one stored before is dropped.

#include "solver/MeasuredSearch.hpp"

#include <algorithm>
#include <cassert>
#include <deque>
#include <limits>
#include <memory>
#include <queue>
#include <utility>
#include <vector>

#include "solver/RecordSolution.hpp"
#include "solver/Tuning.hpp"
#include "timing/MicrosecondTimer.hpp"

namespace spanfold {
namespace {

using Int = std::int64_t;
constexpr std::int32_t open = -1;  // a pair not yet tied to a value
constexpr Int unbounded = std::numeric_limits<Int>::max();
// Far below any position: shortest paths saturate there, so that no sum overflows.
constexpr Int floorOfPaths = -(Int{1} << 62);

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
    int size() const noexcept { return static_cast<int>(counts_.size()); }

    void take(std::size_t i) noexcept {
        --counts_[i];
        add(i, -1);
    }
    void giveBack(std::size_t i) noexcept {
        ++counts_[i];
        add(i, 1);
    }

    // The largest index at most i with a free copy, or -1.
    int lastAtMost(int i) const noexcept {
        if (i < 0) return -1;
        const Int before = prefix(i);
        return before == 0 ? -1 : byOrder(before);
    }
    // The smallest index at least i with a free copy, or size().
    int firstAtLeast(int i) const noexcept {
        const Int before = i > 0 ? prefix(i - 1) : 0;
        return before == total() ? size() : byOrder(before + 1);
    }
    Int total() const noexcept { return counts_.empty() ? 0 : prefix(size() - 1); }

private:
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

// A placed point: its interval of positions, and where it stands in the order of placed
// points. Point 0 is the left end and point 1 the right end W.
struct PlacedPoint {
    Int lo;
    Int hi;
    bool right;  // on the right half: placed at its distance from 0
};

// A difference constraint x_upper - x_lower <= weight, as an edge lower -> upper.
struct Edge {
    std::uint32_t from;
    std::uint32_t to;
    Int weight;
};

class MeasuredSearch {
public:
    MeasuredSearch(const DistanceMultiset& distances, const ErrorBound& bound,
                   SolutionSet& solutions, RandomGenerator& random, const SearchLimits& limits,
                   Progress* progress)
        : n_(solutions.pointCount),
          solutions_(solutions),
          random_(random),
          limits_(limits),
          progress_(progress),
          counts_(distinctValues(distances, bound)) {
        values_.shrink_to_fit();
        const std::size_t n = n_;
        tiedTo_.assign(n * (n - 1) / 2 + 1, open);
        queued_.assign(n, false);
        points_.reserve(n);  // never moved: levels hold references into it
    }

    MeasuredResult run() {
        points_.push_back({0, 0, false});
        visit();
        return {visitedNodes_, cutByNodeLimit_, stopped_};
    }

private:
    // ---- Values and their windows ----

    std::vector<std::uint32_t> distinctValues(const DistanceMultiset& distances,
                                              const ErrorBound& bound) {
        std::vector<std::uint32_t> counts;
        for (std::size_t i = 0; i < distances.size(); ++i) {
            const Int v = static_cast<Int>(distances[i]);
            if (!values_.empty() && values_.back() == v) {
                ++counts.back();
                continue;
            }
            const Int b = static_cast<Int>(bound.of(distances[i]));
            values_.push_back(v);
            windowLo_.push_back(std::max<Int>(1, v - b));
            windowHi_.push_back(v + b);
            counts.push_back(1);
            largestBound_ = std::max(largestBound_, b);
        }
        return counts;
    }

    // The distinct values whose windows meet [lo, hi]: an index range, as both ends of the
    // windows rise with the value.
    std::pair<int, int> valuesMeeting(Int lo, Int hi) const {
        const auto first = std::lower_bound(windowHi_.begin(), windowHi_.end(), lo);
        const auto end = std::upper_bound(windowLo_.begin(), windowLo_.end(), hi);
        return {static_cast<int>(first - windowHi_.begin()),
                static_cast<int>(end - windowLo_.begin()) - 1};
    }

    // ---- Pairs ----

    std::int32_t& tie(std::uint32_t a, std::uint32_t b) {
        if (a < b) std::swap(a, b);
        return tiedTo_[std::size_t{a} * (a - 1) / 2 + b];
    }

    // True when point a stands above point b.
    bool above(std::uint32_t a, std::uint32_t b) const {
        const bool ra = points_[a].right, rb = points_[b].right;
        if (ra != rb) return ra;
        return ra ? a < b : a > b;
    }

    // The free values pair {a, b} may take, as the first and last index with a free copy
    // whose window meets its possible lengths; first > last when there is none.
    std::pair<int, int> candidates(std::uint32_t a, std::uint32_t b) const {
        const std::uint32_t up = above(a, b) ? a : b, low = up == a ? b : a;
        const Int lo = std::max<Int>(1, points_[up].lo - points_[low].hi);
        const Int hi = points_[up].hi - points_[low].lo;
        if (hi < lo) return {1, 0};
        const auto [from, to] = valuesMeeting(lo, hi);
        if (from > to) return {1, 0};
        return {counts_.firstAtLeast(from), counts_.lastAtMost(to)};
    }

    // ---- Changes, kept to be undone ----

    struct Mark {
        std::size_t bounds, ties, openPairs, points;
    };
    struct OldBounds {
        std::uint32_t point;
        Int lo, hi;
    };

    Mark mark() const {
        return {boundsTrail_.size(), tiesTrail_.size(), openPairs_.size(), points_.size()};
    }

    void undo(const Mark& to) {
        while (boundsTrail_.size() > to.bounds) {
            const OldBounds& old = boundsTrail_.back();
            points_[old.point].lo = old.lo;
            points_[old.point].hi = old.hi;
            boundsTrail_.pop_back();
        }
        while (tiesTrail_.size() > to.ties) {
            const auto [a, b] = tiesTrail_.back();
            std::int32_t& value = tie(a, b);
            counts_.giveBack(static_cast<std::size_t>(value));
            value = open;
            tiesTrail_.pop_back();
        }
        openPairs_.resize(to.openPairs);
        points_.resize(to.points);
    }

    void tieTo(std::uint32_t a, std::uint32_t b, int value) {
        tie(a, b) = value;
        counts_.take(static_cast<std::size_t>(value));
        tiesTrail_.emplace_back(a, b);
    }

    // Narrows point p to [lo, hi]; false when nothing is left.
    bool narrow(std::uint32_t p, Int lo, Int hi) {
        PlacedPoint& point = points_[p];
        if (lo <= point.lo && hi >= point.hi) return true;
        boundsTrail_.push_back({p, point.lo, point.hi});
        point.lo = std::max(point.lo, lo);
        point.hi = std::min(point.hi, hi);
        if (point.lo > point.hi) return false;
        enqueue(p);
        return true;
    }

    void enqueue(std::uint32_t p) {
        if (queued_[p]) return;
        queued_[p] = true;
        queue_.push_back(p);
    }

    // Applies the constraint of pair {a, b}, tying it when one value is left to it.
    bool applyPair(std::uint32_t a, std::uint32_t b) {
        Int lo = 0, hi = 0;
        std::int32_t& value = tie(a, b);
        if (value == open) {
            const auto [first, last] = candidates(a, b);
            if (first > last) return false;
            if (first == last) tieTo(a, b, first);
            lo = windowLo_[static_cast<std::size_t>(first)];
            hi = windowHi_[static_cast<std::size_t>(last)];
        } else {
            lo = windowLo_[static_cast<std::size_t>(value)];
            hi = windowHi_[static_cast<std::size_t>(value)];
        }
        const std::uint32_t up = above(a, b) ? a : b, low = up == a ? b : a;
        const PlacedPoint u = points_[up], l = points_[low];
        return narrow(up, l.lo + lo, l.hi + hi) && narrow(low, u.lo - hi, u.hi - lo);
    }

    // Narrows every point by every pair until nothing changes; false on a contradiction.
    bool propagate() {
        bool fine = true;
        while (fine && !queue_.empty()) {
            const std::uint32_t p = queue_.back();
            queue_.pop_back();
            queued_[p] = false;
            const auto count = static_cast<std::uint32_t>(points_.size());
            for (std::uint32_t q = 0; fine && q < count; ++q) {
                if (q != p) fine = applyPair(p, q);
            }
        }
        for (const std::uint32_t p : queue_) queued_[p] = false;
        queue_.clear();
        return fine;
    }

    // ---- The search ----

    bool limitReached() const {
        return solutions_.size() >= limits_.maxsols || visitedNodes_ >= limits_.maxnodes;
    }

    void step() {
        if (++steps_ % tuning::stepsBetweenReports != 0 || progress_ == nullptr || stopped_) {
            return;
        }
        stopped_ = !progress_->update(Progress::Phase::searching, visitedNodes_, solutions_.size());
    }

    // Adds a point in [lo, hi] on the given half, with every pair to the placed points open,
    // and visits it when the constraints leave it room.
    void place(Int lo, Int hi, bool right) {
        step();
        if (stopped_) return;
        const Mark before = mark();
        const auto p = static_cast<std::uint32_t>(points_.size());
        points_.push_back({lo, hi, right});
        for (std::uint32_t q = 0; q < p; ++q) openPairs_.emplace_back(q, p);
        enqueue(p);
        bool fits = propagate();
        // The point on the right half is at least as far from 0 as from W, and so on the left.
        const PlacedPoint& width = points_[1];
        if (fits && p > 1) {
            const PlacedPoint& point = points_[p];
            fits = right ? point.hi >= width.lo - point.hi : point.lo <= width.hi - point.lo;
        }
        if (fits) visit();
        undo(before);
    }

    void visit() {
        ++visitedNodes_;
        if (points_.size() == n_) {
            settle();
        } else if (visitedNodes_ >= limits_.maxnodes) {
            cutByNodeLimit_ = true;
        } else {
            expand();
        }
    }

    // The lowest that the next point's distance from its far end may be: the window of the
    // largest free copy that the open pairs among placed points cannot take. -1 when the
    // open pairs cannot all be matched.
    Int threshold(int top) {
        struct Range {
            int first, last;
        };
        std::vector<Range> ranges;
        int highest = -1;
        for (const auto& [a, b] : openPairs_) {
            if (tie(a, b) != open) continue;
            const auto [first, last] = candidates(a, b);
            if (first > last) return -1;
            ranges.push_back({first, last});
            highest = std::max(highest, last);
        }
        if (highest < top) return windowLo_[static_cast<std::size_t>(top)];
        // Going down from the top, each copy taken by the open pair that can go least further
        // down: the first copy left over is one no matching gives them.
        std::sort(ranges.begin(), ranges.end(),
                  [](const Range& x, const Range& y) { return x.last > y.last; });
        std::priority_queue<int> lowestReach;  // of the pairs met: how far down each reaches
        std::size_t next = 0;
        for (int i = top; i >= 0; i = counts_.lastAtMost(i - 1)) {
            while (next < ranges.size() && ranges[next].last >= i) {
                lowestReach.push(ranges[next++].first);
            }
            for (std::uint32_t copy = 0; copy < counts_[static_cast<std::size_t>(i)]; ++copy) {
                while (!lowestReach.empty() && lowestReach.top() > i) lowestReach.pop();
                if (lowestReach.empty()) return windowLo_[static_cast<std::size_t>(i)];
                lowestReach.pop();
            }
        }
        return 1;
    }

    void expand() {
        const int top = counts_.lastAtMost(counts_.size() - 1);
        assert(top >= 0);
        const Int lowest = threshold(top);
        if (lowest < 0) return;
        Int highest = windowHi_[static_cast<std::size_t>(top)];
        const auto p = static_cast<std::uint32_t>(points_.size());
        if (p == 1) {
            place(lowest, highest, true);  // the right end W
            return;
        }
        const PlacedPoint& width = points_[1];
        if (p > 2) {
            // No farther from its far end than the point placed before it.
            const PlacedPoint& last = points_[p - 1];
            highest = std::min(highest, last.right ? last.hi : width.hi - last.lo);
        }
        if (highest < lowest) return;
        // At d from 0, or at W - d: the same place only when all of it is exact.
        const bool one =
            p == 2 || (lowest == highest && width.lo == width.hi && width.lo - highest == lowest);
        if (one) {
            place(lowest, highest, true);
            return;
        }
        const bool rightFirst = random_.nextBit();
        for (int j = 0; j < 2; ++j) {
            if (j > 0 && solutions_.size() >= limits_.maxsols) break;
            if (j > 0 && visitedNodes_ >= limits_.maxnodes) {
                cutByNodeLimit_ = true;
                break;
            }
            if (stopped_) break;
            if ((j == 0) == rightFirst) {
                place(lowest, highest, true);
            } else {
                place(width.lo - highest, width.hi - lowest, false);
            }
        }
    }

    // ---- The full set ----

    // The pairs' constraints under `tiedOr`, a value for each pair, with each window cut to
    // within `deviation` of its value.
    void constraints(const std::vector<std::int32_t>& valueOf, Int deviation,
                     std::vector<Edge>& edges) const {
        edges.clear();
        for (std::uint32_t a = 1; a < n_; ++a) {
            for (std::uint32_t b = 0; b < a; ++b) {
                const auto v = static_cast<std::size_t>(valueOf[std::size_t{a} * (a - 1) / 2 + b]);
                const Int lo = std::max(windowLo_[v], values_[v] - deviation);
                const Int hi = std::min(windowHi_[v], values_[v] + deviation);
                const std::uint32_t up = above(a, b) ? a : b, low = up == a ? b : a;
                edges.push_back({low, up, hi});
                edges.push_back({up, low, -lo});
            }
        }
    }

    // Shortest paths to point 0 along the reversed edges: x_i = -dist(i) is then the lowest
    // solution with x_0 = 0. False with a cycle of negative weight, whose edges are left in
    // `cycle`.
    bool lowestSolution(const std::vector<Edge>& edges, std::vector<Int>& x,
                        std::vector<std::size_t>& cycle) const {
        const std::uint32_t n = n_;
        std::vector<std::vector<std::size_t>> into(n);  // reversed: edge to -> from
        for (std::size_t e = 0; e < edges.size(); ++e) into[edges[e].to].push_back(e);
        std::vector<Int> dist(n, unbounded);
        std::vector<std::size_t> via(n, edges.size());
        std::vector<std::uint32_t> relaxed(n, 0);
        std::vector<bool> waiting(n, false);
        std::deque<std::uint32_t> queue{0};
        dist[0] = 0;
        waiting[0] = true;
        while (!queue.empty()) {
            const std::uint32_t v = queue.front();
            queue.pop_front();
            waiting[v] = false;
            for (const std::size_t e : into[v]) {
                const std::uint32_t w = edges[e].from;
                const Int through = std::max(dist[v] + edges[e].weight, floorOfPaths);
                if (through >= dist[w]) continue;
                dist[w] = through;
                via[w] = e;
                if (++relaxed[w] >= n) {
                    // Walk back n steps to stand on the cycle, then round it once.
                    std::uint32_t on = w;
                    for (std::uint32_t i = 0; i < n; ++i) on = edges[via[on]].to;
                    cycle.clear();
                    std::uint32_t at = on;
                    do {
                        cycle.push_back(via[at]);
                        at = edges[via[at]].to;
                    } while (at != on);
                    return false;
                }
                if (!waiting[w]) {
                    waiting[w] = true;
                    queue.push_back(w);
                }
            }
        }
        x.resize(n);
        for (std::uint32_t i = 0; i < n; ++i) x[i] = -dist[i];
        return true;
    }

    // The full set: open pairs tied in sorted order, the constraints solved; a contradiction
    // is settled by tying one open pair of it to each of its values in turn.
    void settle() {
        for (std::uint32_t p = 0; p < n_; ++p) enqueue(p);
        if (!propagate()) return;
        struct OpenPair {
            Int middle;
            std::uint32_t a, b;
        };
        std::vector<OpenPair> pending;
        for (const auto& [a, b] : openPairs_) {
            if (tie(a, b) != open) continue;
            const std::uint32_t up = above(a, b) ? a : b, low = up == a ? b : a;
            pending.push_back(
                {(points_[up].lo - points_[low].hi + points_[up].hi - points_[low].lo) / 2, a, b});
        }
        std::sort(pending.begin(), pending.end(),
                  [](const OpenPair& x, const OpenPair& y) { return x.middle < y.middle; });
        std::vector<std::int32_t> valueOf = tiedTo_;
        int copy = counts_.firstAtLeast(0);
        std::uint32_t usedOfCopy = 0;
        for (const OpenPair& pair : pending) {
            while (usedOfCopy == counts_[static_cast<std::size_t>(copy)]) {
                copy = counts_.firstAtLeast(copy + 1);
                usedOfCopy = 0;
            }
            ++usedOfCopy;
            valueOf[std::size_t{std::max(pair.a, pair.b)} * (std::max(pair.a, pair.b) - 1) / 2 +
                    std::min(pair.a, pair.b)] = copy;
        }
        std::vector<Edge> edges;
        constraints(valueOf, largestBound_, edges);
        std::vector<Int> x;
        std::vector<std::size_t> cycle;
        if (lowestSolution(edges, x, cycle)) {
            record(valueOf, x);
            return;
        }
        // An open pair on the contradiction, the one with fewest values left.
        std::pair<std::uint32_t, std::uint32_t> chosen{0, 0};
        int fewest = std::numeric_limits<int>::max();
        for (const std::size_t e : cycle) {
            const std::uint32_t a = edges[e].from, b = edges[e].to;
            if (tie(a, b) != open) continue;
            const auto [first, last] = candidates(a, b);
            if (last - first < fewest) {
                fewest = last - first;
                chosen = {a, b};
            }
        }
        if (fewest == std::numeric_limits<int>::max()) return;  // the ties contradict
        if (visitedNodes_ >= limits_.maxnodes) {
            cutByNodeLimit_ = true;
            return;
        }
        const auto [first, last] = candidates(chosen.first, chosen.second);
        for (int value = first; value <= last && value >= 0;
             value = counts_.firstAtLeast(value + 1)) {
            if (value > first && solutions_.size() >= limits_.maxsols) break;
            if (value > first && visitedNodes_ >= limits_.maxnodes) {
                cutByNodeLimit_ = true;
                break;
            }
            step();
            if (stopped_) break;
            const Mark before = mark();
            tieTo(chosen.first, chosen.second, value);
            enqueue(chosen.first);
            enqueue(chosen.second);
            if (propagate()) {
                ++visitedNodes_;
                settle();
            }
            undo(before);
        }
    }

    // Stores the set of least deviation for the matching `valueOf`, and its mirror image,
    // unless one within b(max) of it is stored already.
    void record(const std::vector<std::int32_t>& valueOf, std::vector<Int> x) {
        std::vector<Edge> edges;
        std::vector<std::size_t> cycle;
        Int low = 0, high = largestBound_;
        while (low < high) {
            const Int middle = low + (high - low) / 2;
            constraints(valueOf, middle, edges);
            std::vector<Int> y;
            if (lowestSolution(edges, y, cycle)) {
                high = middle;
                x = std::move(y);
            } else {
                low = middle + 1;
            }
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
                if ((a > b ? a - b : b - a) > static_cast<Position>(largestBound_)) return false;
            }
            return true;
        };
        if (std::any_of(solutions_.begin(), solutions_.end(), near)) return;
        solutions_.insert(Solution(std::move(positions)));
    }

    const std::uint32_t n_;
    SolutionSet& solutions_;
    RandomGenerator& random_;
    const SearchLimits limits_;
    Progress* const progress_;

    std::vector<Int> values_;  // distinct, ascending
    std::vector<Int> windowLo_;
    std::vector<Int> windowHi_;
    Int largestBound_ = 0;
    FreeCounts counts_;

    std::vector<PlacedPoint> points_;                                 // in placement order
    std::vector<std::int32_t> tiedTo_;                                // by pair of placed points
    std::vector<std::pair<std::uint32_t, std::uint32_t>> openPairs_;  // as they came, tied or not
    std::vector<OldBounds> boundsTrail_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> tiesTrail_;
    std::vector<std::uint32_t> queue_;
    std::vector<bool> queued_;

    std::uint32_t visitedNodes_ = 0;
    std::uint64_t steps_ = 0;
    bool cutByNodeLimit_ = false;
    bool stopped_ = false;
};

}  // namespace

MeasuredResult searchMeasured(const DistanceMultiset& distances, const ErrorBound& bound,
                              SolutionSet& solutions, RandomGenerator& random,
                              const SearchLimits& limits, Progress* progress) {
    MeasuredSearch search(distances, bound, solutions, random, limits, progress);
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
    const MeasuredResult searched =
        searchMeasured(distances, bound, solutions, random, settings.limits, settings.progress);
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
