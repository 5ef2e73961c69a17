// SPDX-License-Identifier: MIT
// The search for points on a loop.
//
// Each pair of points gives two arcs, a and L - a, so the search works with the shorter one,
// min(a, L - a): the lower half of the sorted arcs, one value a pair. The pair with the
// smallest value are neighbours, and a rotation puts them at 0 and at s, s clockwise: every
// class has such a placement, so the search starts from {0, s} alone.
//
// From there the placed points always cover one arc of the loop, from l clockwise through 0
// and s to r, and the points still to come lie in the gap between r and l. A point's depth
// is how far it lies from the nearer end of the gap, r or l. Each node places the point of
// smallest depth, which can only be a candidate: a position in the gap whose shorter arc to
// every placed point is still free. A node's list of candidates may also hold positions that
// no longer fit (see visit: sifting them out is sometimes skipped); those only make the list
// longer, as placing one takes every arc and fails. Why the search misses no set X of the
// class:
// - Every point of X still to come is in the list: its arcs to the placed points are free,
//   as they are X's own pairs.
// - The node tries every candidate c as the one of smallest depth, at depth d: the child
//   lets the later points stand only at depth d or more from the ends the node had (at more
//   than d on the far side when a candidate there at depth d was tried before c). X's point
//   of smallest depth is tried, and the child admits all of X's other points, so X is
//   followed down; by the depth rule no other branch admits X again.
// - At {0, s} the reflection across the middle of 0 and s, x to s - x, keeps 0 and s and
//   swaps the ends of the gap: a point at depth d from r goes to depth d from l. Of X and its
//   reflection, one class, one has its point of smallest depth on r's side, or points at that
//   depth on both sides, so the first node tries the candidates on r's side alone, and the
//   class is followed down once rather than twice.
// - A node, or a child, ends when it cannot use up the arcs still free: a free arc v must be
//   some pair's of the points to come, one of a placed point and a candidate, or of two
//   candidates; when no such pair is in the list, no set below uses every copy of v. Any v
//   may be looked at; the search looks at the arcs from points that no branch below may
//   place ("left behind": candidates tried and left, those the depth rule shuts out) to the
//   latest placed points, where no other pair is likeliest. On random sets this ends most
//   nodes after their first fitting candidate. A child with fewer candidates than points to
//   come ends too.
//
// The representative of a found set is the smallest of its 2n placements with a point at 0;
// the solution set keeps one copy of it, so a class found twice is stored once.

#include "solver/CircleSearch.hpp"

#include <algorithm>
#include <bit>
#include <cassert>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>

#include "solver/DistanceCounts.hpp"
#include "solver/Tuning.hpp"
#include "timing/MicrosecondTimer.hpp"

namespace spanfold {
namespace {

// The search over `Counts`, the table of the distinct shorter arcs with the copies of each
// still free (one of the DistanceCounts types).
template <typename Counts>
class LoopSearch {
public:
    LoopSearch(Counts& counts, Position circumference, SolutionSet& solutions,
               RandomGenerator& random, const SearchLimits& limits, Progress* progress)
        : loop_(circumference),
          counts_(counts),
          solutions_(solutions),
          random_(random),
          limits_(limits),
          progress_(progress) {}

    void run() {
        const std::uint32_t n = solutions_.pointCount;
        placed_.reserve(n);
        placed_.push_back(0);
        ++visited_;
        if (n == 1) {
            record();
            return;
        }
        if (visited_ >= limits_.maxnodes) {
            cut_ = true;
            return;
        }
        // The two neighbours of the smallest shorter arc, at 0 and s.
        const Position s = counts_.value(0);
        const bool fits = take(s);
        assert(fits);
        (void)fits;
        placed_.push_back(s);
        ++visited_;
        if (n == 2) {
            record();
            return;
        }
        if (visited_ >= limits_.maxnodes) {
            cut_ = true;
            return;
        }
        // Every shorter arc is at least s, so the others stand at s or more from both: the
        // candidates are the positions v and L - v in [2 s, L - s] of a free arc v whose arc
        // to s is free too. That arc is v - s for v; for L - v it is v + s up to the middle
        // of the loop and L - v - s past it. Each of the three moves one way as v does, so
        // one walk along the values finds each, in order, with no lookups.
        const Position lo = 2 * s, hi = loop_ - s;
        const Position middle = loop_ - 2 * s;  // 2 v up to it: L - v is nearer s one way
        Walk byDifference, bySum, byRest;
        Index slot = 0;
        for (std::size_t d = 0; d < counts_.size(); ++d, slot = Counts::next(slot)) {
            if (counts_.count(slot) == 0) continue;
            const Position v = counts_.value(slot);
            if (v >= lo && isFreeAlong(byDifference, v - s)) candidates_.push_back(v);
            if (loop_ - v >= lo && loop_ - v <= hi && 2 * v <= middle &&
                isFreeAlong(bySum, v + s)) {
                candidates_.push_back(loop_ - v);
            }
            if (!stepBy(1)) return;
        }
        slot = counts_.last();
        for (std::size_t d = 0; d < counts_.size(); ++d) {
            const Position v = counts_.value(slot);
            if (counts_.count(slot) != 0 && loop_ - v >= lo && loop_ - v <= hi && 2 * v > middle &&
                isFreeAlong(byRest, loop_ - v - s)) {
                candidates_.push_back(loop_ - v);
            }
            if (d + 1 < counts_.size()) slot = Counts::previous(slot);
            if (!stepBy(1)) return;
        }
        std::sort(candidates_.begin(), candidates_.end());
        candidates_.erase(std::unique(candidates_.begin(), candidates_.end()), candidates_.end());
        expand({.r = s,
                .l = loop_,
                .begin = 0,
                .end = candidates_.size(),
                .ghosts = 0,
                .rightOnly = true});
    }

    std::uint32_t visitedNodes() const noexcept { return visited_; }
    bool cutByNodeLimit() const noexcept { return cut_; }
    bool stoppedOnRequest() const noexcept { return stopped_; }

private:
    using Index = typename Counts::Index;
    static constexpr Index notFound = Counts::notFound;
    // Lookups made together, so that their memory is fetched at once.
    static constexpr std::size_t batch = tuning::loopLookupBatch;

    // The slots of values[0, k), k at most a batch, or notFound for values no arc has: the
    // directory entries fetched together, then the buckets, then looked at.
    void findAll(const Position* values, std::size_t k, Index* slots) const noexcept {
        typename Counts::Bucket buckets[batch]{};
        for (std::size_t b = 0; b < k; ++b) counts_.prefetchDirectory(values[b]);
        for (std::size_t b = 0; b < k; ++b) {
            buckets[b] = counts_.bucketOf(values[b]);
            counts_.prefetchBucket(buckets[b]);
        }
        for (std::size_t b = 0; b < k; ++b) slots[b] = counts_.findIn(buckets[b], values[b]);
    }

    // A walk up the distinct values, for lookups of rising values.
    struct Walk {
        Index slot = 0;
        std::size_t seen = 0;  // values passed
    };

    // True when an arc of length v is still free; v at least the last value asked of `walk`.
    bool isFreeAlong(Walk& walk, Position v) const noexcept {
        while (walk.seen < counts_.size() && counts_.value(walk.slot) < v) {
            walk.slot = Counts::next(walk.slot);
            ++walk.seen;
        }
        return walk.seen < counts_.size() && counts_.value(walk.slot) == v &&
               counts_.count(walk.slot) != 0;
    }

    // True when an arc of length v is still free.
    bool isFree(Position v) const noexcept {
        const Index slot = counts_.find(v);
        return slot != notFound && counts_.count(slot) != 0;
    }

    // A node: the ends of the gap, r and l (l up to the circumference, which stands for 0),
    // its candidates, ascending, in candidates_[begin, end), and the fitting candidates left
    // behind above it, in leftBehind_ from `ghosts` on.
    struct Node {
        Position r, l;
        std::size_t begin, end;
        std::size_t ghosts;
        bool rightOnly = false;  // the first node: candidates on r's side alone are tried
        // The candidates were last sifted against a placed point `unsifted` levels up, and
        // that sift dropped none: its children may take theirs as they stand.
        bool clean = false;
        std::uint32_t unsifted = 0;
    };

    Position shorterArc(Position a, Position b) const noexcept {
        const Position d = a > b ? a - b : b - a;
        return std::min(d, loop_ - d);
    }

    // Takes the arcs from p to every placed point, looked up a batch at a time; false, with
    // nothing taken, when one is not free.
    bool take(Position p) {
        const std::size_t mark = taken_.size();
        Position values[batch]{};
        Index slots[batch]{};
        for (std::size_t at = 0; at < placed_.size(); at += batch) {
            const std::size_t k = std::min(batch, placed_.size() - at);
            for (std::size_t b = 0; b < k; ++b) values[b] = shorterArc(p, placed_[at + b]);
            findAll(values, k, slots);
            for (std::size_t b = 0; b < k; ++b) {
                if (slots[b] == notFound || counts_.count(slots[b]) == 0) {
                    giveBack(mark);
                    return false;
                }
                --counts_.count(slots[b]);
                taken_.push_back(slots[b]);
            }
        }
        return true;
    }

    void giveBack(std::size_t mark) {
        while (taken_.size() > mark) {
            ++counts_.count(taken_.back());
            taken_.pop_back();
        }
    }

    // True once the search must wind down: asked to stop, or as many solutions stored, or
    // nodes visited, as allowed; the node limit then cuts what is left.
    bool done() noexcept {
        if (!stopped_ && !cut_ && solutions_.size() < limits_.maxsols &&
            visited_ >= limits_.maxnodes) {
            cut_ = true;
        }
        return stopped_ || cut_ || solutions_.size() >= limits_.maxsols;
    }

    // Counts `work` steps toward the progress reports. False once the listener asked to stop.
    bool stepBy(std::uint64_t work) {
        const std::uint64_t every = tuning::stepsBetweenReports;
        const bool report = steps_ / every != (steps_ + work) / every;
        steps_ += work;
        if (report && progress_ != nullptr && !stopped_) {
            stopped_ = !progress_->update(Progress::Phase::searching, visited_, solutions_.size());
        }
        return !stopped_;
    }

    // True when candidate index i of [begin, end) holds p.
    bool holds(std::size_t begin, std::size_t end, Position p) const {
        const auto first = candidates_.begin() + static_cast<std::ptrdiff_t>(begin);
        const auto last = candidates_.begin() + static_cast<std::ptrdiff_t>(end);
        return std::binary_search(first, last, p);
    }

    // True when some pair could still have the shorter arc v: a placed point and a candidate
    // of [begin, end), or two such candidates.
    bool explainedWithout(Position v, std::size_t begin, std::size_t end) {
        if (begin == end) return false;
        stepBy(placed_.size() + (end - begin));
        // Candidates lie in one stretch of the gap, which never wraps.
        const Position first = candidates_[begin], last = candidates_[end - 1];
        const auto within = [&](Position p) { return p >= first && p <= last; };
        for (const Position q : placed_) {
            const Position up = q + v >= loop_ ? q + v - loop_ : q + v;
            const Position down = q >= v ? q - v : q + (loop_ - v);
            if ((within(up) && holds(begin, end, up)) ||
                (within(down) && holds(begin, end, down))) {
                return true;
            }
        }
        // Two candidates u < w have the shorter arc v when w - u is v or L - v: one walk up
        // the candidates with the partner's index following behind.
        const Position span = last - first;
        for (const Position apart : {v, loop_ - v}) {
            if (apart == 0 || apart > span || (apart != v && apart == loop_ - apart)) continue;
            std::size_t w = begin;
            for (std::size_t u = begin; u < end && candidates_[u] + apart <= last; ++u) {
                const Position partner = candidates_[u] + apart;
                while (candidates_[w] < partner) ++w;
                if (candidates_[w] == partner) return true;
            }
        }
        return false;
    }

    void expand(const Node& node) {
        std::size_t i = node.begin, j = node.end;  // candidates still to try: [i, j)
        const std::size_t firstLeft = leftBehind_.size();
        // The depths tried last on each side, for the rule on ties (0 before any: a
        // candidate's depth is at least 1).
        Position triedR = 0, triedL = 0;
        bool tieSideR = false, tieDrawn = false;
        bool misfit = false;  // a candidate here no longer fitted: the next children sift theirs
        while (i < j && !done()) {
            const Position nearR = candidates_[i] - node.r;
            const Position nearL = node.l - candidates_[j - 1];
            bool fromR = nearR < nearL;
            if (node.rightOnly) {
                // The candidates on l's side nearer than any left on r's are no set's point
                // of smallest depth here but in the reflection of one with it on r's side.
                if (nearL < nearR) {
                    --j;
                    continue;
                }
                fromR = true;
            } else if (nearR == nearL && i + 1 < j) {
                // Two candidates at one depth, one on each side: the generator orders them.
                if (!tieDrawn) {
                    tieSideR = random_.nextBit();
                    tieDrawn = true;
                }
                fromR = tieSideR;
            } else if (nearR == nearL) {
                fromR = true;
            }
            const Position c = fromR ? candidates_[i] : candidates_[j - 1];
            const Position depth = fromR ? nearR : nearL;
            if (fromR) {
                ++i;
            } else {
                --j;
            }
            if (!stepBy(placed_.size())) break;
            if (!take(c)) {
                misfit = true;
                continue;
            }
            const std::size_t mark = taken_.size() - placed_.size();
            // The child admits the far side only from this depth on, beyond it when a
            // candidate there at this depth was tried first.
            const bool farTied = (fromR ? triedL : triedR) == depth;
            (fromR ? triedR : triedL) = depth;
            Node child;
            Position lo, hi;
            if (fromR) {
                child.r = c;
                child.l = node.l;
                lo = c + 1;
                hi = node.l - depth - (farTied ? 1 : 0);
            } else {
                child.r = node.r;
                child.l = c;
                lo = node.r + depth + (farTied ? 1 : 0);
                hi = c - 1;
            }
            // At the first node, the candidates dropped from l's side are left out of every
            // later branch too.
            const std::size_t dropped = node.rightOnly ? j : node.end;
            const bool sift = !node.clean || misfit ||
                              node.unsifted >= tuning::loopLevelsUnsifted ||
                              j - i < tuning::loopSiftedBelow;
            visit(c, child, lo, hi, {i, j}, {dropped, node.end}, node.ghosts, sift, node.unsifted);
            giveBack(mark);
            if (done()) break;
            // Left behind, c stands in no later solution: each of its free arcs to the placed
            // points must belong to some other pair.
            leftBehind_.push_back(c);
            if (!leftBehindExplained(node.ghosts, i, j)) break;
        }
        leftBehind_.resize(firstLeft);
    }

    // True when the free arcs from the candidates left behind, at this node or above it, that
    // kept a free arc to every point placed since (those in leftBehind_ from `ghosts` on), to
    // the placed points could still be some other pair's, with the candidates of [begin,
    // end). Only the latest few of each are looked at: those likeliest to have no other pair,
    // where the arcs are few; where they are many, nearly every arc has one, and looking at
    // all would cost more than the branches it ends.
    bool leftBehindExplained(std::size_t ghosts, std::size_t begin, std::size_t end) {
        const std::size_t first = std::max(
            ghosts, leftBehind_.size() - std::min(leftBehind_.size(), tuning::loopGhostsLookedAt));
        const std::size_t looks = std::min(placed_.size(), tuning::loopArcsLookedAt);
        for (std::size_t e = first; e < leftBehind_.size(); ++e) {
            for (std::size_t q = placed_.size() - looks; q < placed_.size(); ++q) {
                const Position v = shorterArc(leftBehind_[e], placed_[q]);
                if (isFree(v) && !explainedWithout(v, begin, end)) return false;
            }
        }
        return true;
    }

    // A stretch of candidates_, [begin, end).
    struct Range {
        std::size_t begin, end;
    };

    // Appends to `into` the positions of from[begin, end) whose shorter arc to c is free, in
    // order, looked up a batch at a time (by index: `into` may be `from`, moving as it grows).
    void keepFitting(std::vector<Position>& from, Range range, Position c,
                     std::vector<Position>& into) {
        Position values[batch]{};
        Index slots[batch]{};
        for (std::size_t at = range.begin; at < range.end; at += batch) {
            const std::size_t k = std::min(batch, range.end - at);
            for (std::size_t b = 0; b < k; ++b) values[b] = shorterArc(c, from[at + b]);
            findAll(values, k, slots);
            for (std::size_t b = 0; b < k; ++b) {
                if (slots[b] != notFound && counts_.count(slots[b]) != 0) {
                    into.push_back(from[at + b]);
                }
            }
        }
        stepBy(range.end - range.begin);
    }

    // Places c, its arcs already taken, and searches on with the candidates `left` that stand
    // in [lo, hi], with those that no longer have a free arc to c sifted out when `sift`;
    // otherwise the child takes them as they stand, `unsifted` levels after the last sift and
    // one more. A candidate that does not fit is only ever passed over when tried (take
    // checks every arc), and a list that holds some that no longer fit only leaves a few
    // branches unended, so a sift that drops none lets the levels below skip theirs while
    // every candidate tried fits, for at most tuning::loopLevelsUnsifted levels: on a sparse
    // loop the candidates below the first levels are the set's own points, and a sift of
    // them all at every level is as much work as placing them.
    //
    // What the child leaves out and still fits goes down with it as left behind: the
    // candidates of `left` outside [lo, hi] and those `dropped`, and those left behind from
    // `ghosts` on. Any of them may end a branch later, and those that no longer have a free
    // arc to c are let go, so that the few looked at are those likeliest to.
    void visit(Position c, Node child, Position lo, Position hi, Range left, Range dropped,
               std::size_t ghosts, bool sift, std::uint32_t unsifted) {
        placed_.push_back(c);
        ++visited_;
        if (placed_.size() == solutions_.pointCount) {
            record();
        } else if (visited_ >= limits_.maxnodes) {
            cut_ = true;
        } else {
            const std::size_t base = candidates_.size();
            const auto at = [&](std::size_t k) {
                return candidates_.begin() + static_cast<std::ptrdiff_t>(k);
            };
            const std::size_t first = static_cast<std::size_t>(
                std::lower_bound(at(left.begin), at(left.end), lo) - at(0));
            const std::size_t last =
                static_cast<std::size_t>(std::upper_bound(at(first), at(left.end), hi) - at(0));
            if (sift) {
                keepFitting(candidates_, {first, last}, c, candidates_);
                child.begin = base;
                child.end = candidates_.size();
                child.clean = child.end - child.begin == last - first;
                child.unsifted = 0;
            } else {
                child.begin = first;
                child.end = last;
                child.clean = true;
                child.unsifted = unsifted + 1;
            }
            // Every point still to come is a candidate of its own, so a child with fewer
            // candidates than points to come has no solution: it ends before its left-behind
            // are gathered. On a loop where many values are arcs, the first nodes have many
            // more candidates than points, most fitting by chance, and a child of one of
            // those keeps only the few whose arc to it is an arc too.
            const std::size_t ghostBase = leftBehind_.size();
            if (child.end - child.begin >= solutions_.pointCount - placed_.size()) {
                keepFitting(leftBehind_, {ghosts, ghostBase}, c, leftBehind_);
                keepFitting(candidates_, {left.begin, first}, c, leftBehind_);
                keepFitting(candidates_, {last, left.end}, c, leftBehind_);
                keepFitting(candidates_, dropped, c, leftBehind_);
                child.ghosts = ghostBase;
                if (leftBehindExplained(child.ghosts, child.begin, child.end)) expand(child);
            }
            candidates_.resize(base);
            leftBehind_.resize(ghostBase);
        }
        placed_.pop_back();
    }

    void record() {
        std::vector<Position> points(placed_);
        representativeOnLoop(points, loop_);
        const std::uint32_t n = solutions_.pointCount;
        auto positions = std::make_unique<Position[]>(n - 1);
        std::copy(points.begin() + 1, points.end(), positions.get());
        solutions_.insert(Solution(std::move(positions)));
    }

    Position loop_;
    Counts& counts_;
    SolutionSet& solutions_;
    RandomGenerator& random_;
    SearchLimits limits_;
    Progress* progress_;
    std::vector<Position> placed_;
    std::vector<Index> taken_;          // the slots taken, in order, to give back
    std::vector<Position> candidates_;  // each node's candidates, stacked
    std::vector<Position> leftBehind_;  // each node's fitting candidates tried, stacked
    std::uint32_t visited_ = 0;
    std::uint64_t steps_ = 0;
    bool cut_ = false;
    bool stopped_ = false;
};

// The start of the least rotation of `gaps` (Booth's two-pointer walk, linear).
std::size_t leastRotation(const std::vector<Position>& gaps) {
    const std::size_t n = gaps.size();
    std::size_t i = 0, j = 1, k = 0;
    while (i < n && j < n && k < n) {
        const Position a = gaps[(i + k) % n], b = gaps[(j + k) % n];
        if (a == b) {
            ++k;
            continue;
        }
        if (a > b) {
            i += k + 1;
        } else {
            j += k + 1;
        }
        if (i == j) ++j;
        k = 0;
    }
    return std::min(i, j);
}

std::vector<Position> rotated(const std::vector<Position>& gaps, std::size_t start) {
    std::vector<Position> out(gaps.size());
    for (std::size_t k = 0; k < gaps.size(); ++k) out[k] = gaps[(start + k) % gaps.size()];
    return out;
}

}  // namespace

std::uint64_t pointCountForArcs(std::uint64_t arcCount) noexcept {
    if (arcCount == 0) return 1;
    // n (n - 1) = m: n is near sqrt(m) + 1/2.
    std::uint64_t n = 1;
    while ((n + 1) <= (std::uint64_t{1} << 32) && (n + 1) * n <= arcCount) ++n;
    return n * (n - 1) == arcCount ? n : 0;
}

Position checkedCircumference(const DistanceMultiset& arcs, std::optional<Position> given) {
    const std::size_t m = arcs.size();
    if (m == 0) return given.value_or(1);
    const Position smallest = arcs[0], largest = arcs[m - 1];
    const bool overflows = largest > std::numeric_limits<Position>::max() - smallest;
    const Position loop = given ? *given : smallest + largest;
    const char* const what = given ? "arcs do not pair up into the given circumference"
                                   : "arcs do not pair up into one circumference";
    if (!given && overflows) throw std::invalid_argument(what);
    for (std::size_t i = 0; i < m - 1 - i; ++i) {
        const Position a = arcs[i], b = arcs[m - 1 - i];
        if (a >= loop || b >= loop || a != loop - b) throw std::invalid_argument(what);
    }
    return loop;
}

void representativeOnLoop(std::vector<Position>& points, Position circumference) {
    const std::size_t n = points.size();
    if (n <= 1) {
        points.assign(n, 0);
        return;
    }
    std::sort(points.begin(), points.end());
    std::vector<Position> gaps(n);
    for (std::size_t k = 0; k + 1 < n; ++k) gaps[k] = points[k + 1] - points[k];
    gaps[n - 1] = circumference - points[n - 1] + points[0];
    // Positions from 0 grow by the gaps, so the smallest placement is the smallest sequence of
    // gaps, read clockwise or counter-clockwise from some point.
    std::vector<Position> backward(gaps.rbegin(), gaps.rend());
    std::vector<Position> best = rotated(gaps, leastRotation(gaps));
    const std::vector<Position> other = rotated(backward, leastRotation(backward));
    if (other < best) best = other;
    Position at = 0;
    for (std::size_t k = 0; k < n; ++k) {
        points[k] = at;
        at += best[k];
    }
}

SolveResult solveCircle(DistanceMultiset&& arcs, std::optional<Position> circumference,
                        SolutionSet& solutions, RandomGenerator& random,
                        const SolveSettings& settings, Position* circumferenceOut) {
    // The start reading comes first: an unusable timer is reported before bad input.
    const CounterReading start = readCounter();
    if (!arcs.empty() && arcs[0] == 0) {
        throw std::invalid_argument("all input values must be positive integers");
    }
    const std::uint64_t n = pointCountForArcs(arcs.size());
    if (n == 0 || n > std::numeric_limits<std::uint32_t>::max()) {
        throw std::invalid_argument("invalid number of distances");
    }
    const Position loop = checkedCircumference(arcs, circumference);
    if (circumferenceOut != nullptr) *circumferenceOut = loop;
    solutions.pointCount = static_cast<std::uint32_t>(n);
    // The shorter arcs, one a pair: the lower half of the sorted arcs, counted in the table
    // the line's search uses, in the narrowest types that hold them. Its counts are kept up
    // to n - 1 copies of a value for n + 1 points, so up to n here: a loop's n points can
    // have n pairs at one arc (a regular polygon's sides), where a line's have n - 1.
    // The arcs themselves are let go once read, before the table is built.
    DistanceMultiset pairs;
    {
        const DistanceMultiset all = std::move(arcs);
        DistanceCollector shorter;
        for (std::size_t i = 0; i < all.size() / 2; ++i) shorter.add(all[i]);
        pairs = shorter.finish();
    }
    const bool narrow = pairs.narrow();
    const std::uint32_t countedAs = n < std::numeric_limits<std::uint32_t>::max()
                                        ? static_cast<std::uint32_t>(n + 1)
                                        : static_cast<std::uint32_t>(n);
    SolveResult result;
    bool searched = false;
#define SPANFOLD_LOOP_IF_IT_HOLDS(Value, Count)                                              \
    if (!searched && DistanceCounts<Value, Count>::holds(narrow, countedAs)) {               \
        DistanceCounts<Value, Count> counts(std::move(pairs), countedAs);                    \
        LoopSearch<DistanceCounts<Value, Count>> search(counts, loop, solutions, random,     \
                                                        settings.limits, settings.progress); \
        search.run();                                                                        \
        result.visitedNodes = search.visitedNodes();                                         \
        result.cutByNodeLimit = search.cutByNodeLimit();                                     \
        result.stoppedOnRequest = search.stoppedOnRequest();                                 \
        searched = true;                                                                     \
    }
    SPANFOLD_FOR_EACH_COUNTS(SPANFOLD_LOOP_IF_IT_HOLDS)
#undef SPANFOLD_LOOP_IF_IT_HOLDS
    assert(searched);  // the widest types hold every problem
    (void)searched;
    result.expandedNodes = result.visitedNodes;
    result.elapsedMicros = static_cast<std::uint64_t>(elapsedMicroseconds(start));
    return result;
}

}  // namespace spanfold
