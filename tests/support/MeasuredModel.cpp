// SPDX-License-Identifier: MIT
#include "support/MeasuredModel.hpp"

#include <algorithm>
#include <optional>
#include <sstream>

#include "support/LoopSets.hpp"

namespace spanfold::testing {
namespace {

// Grows every point set, on a line or a loop, whose distances or arcs can be matched to the
// measured values, and holds a solver's result against that list. fittingSets and fittingLoops
// start a matching for each possible width or circumference and extend it point by point, dropping
// a branch at the first length that finds no value. Their output goes to lineFaults and
// loopFaults, which describe each problem as a line of text instead of stopping at the first bad
// solution.
constexpr std::uint64_t unlimited = ~std::uint64_t{0};

bool ascendingFromZero(const Points& points) {
    return !points.empty() && points.front() == 0 &&
           std::adjacent_find(points.begin(), points.end(), [](std::uint64_t a, std::uint64_t b) {
               // Looks for a neighbour that does not rise, so equal points are refused too: {0, 2,
               // 2} fails.
               return a >= b;
           }) == points.end();
}

// Places the inner points above chosen.back() and below the width, each new point's
// distances matched as it comes; a set whose distances cannot all be matched is not grown.
void growFits(const Matching& matching, std::uint64_t width, std::size_t n, Points& chosen,
              std::vector<Points>& fits) {
    // The width is fixed by the caller but not yet in chosen, hence the extra 1. With n = 4 and
    // chosen {0}, two inner points remain.
    const std::size_t toPlace = n - 1 - chosen.size();
    if (toPlace == 0) {
        fits.push_back(chosen);
        fits.back().push_back(width);
        return;
    }
    // Leaves room for the other inner points below the width: with width 5 and two to place, x
    // stops at 3, so that 4 is still free for the second.
    for (std::uint64_t x = chosen.back() + 1; x + toPlace <= width; ++x) {
        // Each candidate works on its own copy, so lengths added for one x never take values from
        // the next.
        Matching grown = matching;
        bool ok = grown.add(width - x);
        for (std::size_t i = 0; ok && i < chosen.size(); ++i) ok = grown.add(x - chosen[i]);
        if (!ok) continue;
        chosen.push_back(x);
        growFits(grown, width, n, chosen, fits);
        chosen.pop_back();
    }
}

// Places points above chosen.back() and below the loop, each new point's arcs to those before
// it matched as it comes; a set whose arcs cannot all be matched is not grown.
void growLoopFits(const Matching& matching, std::uint64_t loop, std::size_t n, Points& chosen,
                  std::vector<OnLoop>& fits) {
    if (chosen.size() == n) {
        fits.push_back({chosen, loop});
        return;
    }
    // Here the count includes x itself, and the last point must stay below the loop. With n = 3,
    // loop 9 and chosen {0}, x goes up to 7, which leaves 8 for the third point.
    for (std::uint64_t x = chosen.back() + 1; x + (n - chosen.size()) <= loop; ++x) {
        Matching grown = matching;
        bool ok = true;
        for (std::size_t i = 0; ok && i < chosen.size(); ++i) {
            // A pair uses up two values, one for each way round: 0 and 2 on a loop of 9 need both
            // 2 and 7 matched.
            ok = grown.add(x - chosen[i]) && grown.add(loop - (x - chosen[i]));
        }
        if (!ok) continue;
        chosen.push_back(x);
        growLoopFits(grown, loop, n, chosen, fits);
        chosen.pop_back();
    }
}

bool pointwiseWithin(const Points& a, const Points& b, std::uint64_t reach) {
    // The sizes are compared first because spread looks only at the positions both sets have.
    return a.size() == b.size() && spread(a, b) <= reach;
}

// Whether `placement` lies within `reach` of some placement of `set`, at every point and in
// the circumference.
bool nearAPlacementOf(const Points& placement, std::uint64_t loop, const OnLoop& set,
                      std::uint64_t reach) {
    // The circumference is the same for every placement, so it is tested once, before any is
    // built.
    if (gap(loop, set.loop) > reach) return false;
    const std::vector<Points> others = placementsOnLoop(set.points, set.loop);
    return std::any_of(others.begin(), others.end(), [&](const Points& other) {
        return pointwiseWithin(placement, other, reach);
    });
}

// Whether some placement of `a` lies within `reach` of some placement of `b`.
bool someNear(const OnLoop& a, const OnLoop& b, std::uint64_t reach) {
    const std::vector<Points> mine = placementsOnLoop(a.points, a.loop);
    return std::any_of(mine.begin(), mine.end(),
                       [&](const Points& p) { return nearAPlacementOf(p, a.loop, b, reach); });
}

// Whether every placement of `a` lies within `reach` of some placement of `b`.
bool everyNear(const OnLoop& a, const OnLoop& b, std::uint64_t reach) {
    const std::vector<Points> mine = placementsOnLoop(a.points, a.loop);
    return std::all_of(mine.begin(), mine.end(),
                       [&](const Points& p) { return nearAPlacementOf(p, a.loop, b, reach); });
}

std::uint64_t largestBound(const Points& values, Bound bound) {
    // The bound does not fall as the value grows, provided relative is not negative, so the
    // largest value gives the largest bound. Without values it is 0.
    return values.empty() ? 0 : bound.of(*std::max_element(values.begin(), values.end()));
}

}  // namespace

std::string text(const Points& points) {
    std::ostringstream out;
    out << "{";
    for (std::size_t i = 0; i < points.size(); ++i) out << (i ? ", " : "") << points[i];
    out << "}";
    return out.str();
}

std::string text(const OnLoop& set) { return text(set.points) + " on " + std::to_string(set.loop); }

Points pairDistances(const Points& points) {
    Points out;
    for (std::size_t i = 0; i < points.size(); ++i) {
        for (std::size_t j = i + 1; j < points.size(); ++j)
            out.push_back(gap(points[i], points[j]));
    }
    return out;
}

Points mirror(const Points& points) {
    Points out;
    // Walking backwards over ascending points gives an ascending result without a sort: {0, 2, 5}
    // becomes {0, 3, 5}.
    for (auto p = points.rbegin(); p != points.rend(); ++p) out.push_back(points.back() - *p);
    return out;
}

std::uint64_t spread(const Points& a, const Points& b) {
    std::uint64_t most = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        most = std::max(most, gap(a[i], b[i]));
    return most;
}

std::size_t pointsOfDistances(std::size_t values) {
    // Starting at 1 makes no values mean a single point. Three values give 3 points; four give 4,
    // as 3 points have only three distances.
    std::size_t n = 1;
    while (n * (n - 1) / 2 < values) ++n;
    return n;
}

std::size_t pointsOfArcs(std::size_t values) {
    // An ordered pair counts here, so 6 values give 3 points, where pointsOfDistances would give
    // 4.
    std::size_t n = 1;
    while (n * (n - 1) < values) ++n;
    return n;
}

// Its width is the largest distance, matched with some value d <= max, so at most max +
// b(max); the largest value is matched with a distance of at least max - b(max), so the width
// is no less.
std::vector<Points> fittingSets(const Points& unsorted, Bound bound) {
    Points values = unsorted;
    std::sort(values.begin(), values.end());
    const std::size_t n = pointsOfDistances(values.size());
    if (n == 1) return {{0}};
    const std::uint64_t top = values.back();
    // n distinct integer points span at least n - 1, so smaller widths need no trial. For the
    // values 2, 3, 5 and a tolerance of 1, the widths tried are 4 to 6.
    const std::uint64_t lowest = std::max<std::uint64_t>(top - bound.of(top), n - 1);
    std::vector<Points> fits;
    for (std::uint64_t width = lowest; width <= top + bound.of(top); ++width) {
        Matching matching(values, bound, unlimited);
        // The width is itself one of the distances and takes a value before any inner point is
        // placed; growFits does not add it again.
        if (!matching.add(width)) continue;
        Points chosen{0};
        growFits(matching, width, n, chosen, fits);
    }
    // Sets were found width by width, which is not their lexicographic order: {0, 3, 5} comes
    // before {0, 2, 6} until this sort.
    std::sort(fits.begin(), fits.end());
    return fits;
}

// The arcs of a pair add up to the loop, each at most the largest value plus its bound.
std::vector<OnLoop> fittingLoops(const Points& values, Bound bound) {
    const std::size_t n = pointsOfArcs(values.size());
    // The dereference needs at least one value.
    const std::uint64_t top = *std::max_element(values.begin(), values.end());
    std::vector<OnLoop> fits;
    // n distinct points need a circumference of at least n. Above the upper end, one arc of every
    // pair would be too long for any value: with a largest value of 7 and a tolerance of 1, the
    // last loop tried is 16.
    for (std::uint64_t loop = n; loop <= 2 * (top + bound.of(top)); ++loop) {
        Matching matching(values, bound, unlimited);
        // Any point of a set can be the one at 0, so the same set turns up once for each distinct
        // placement. The coverage check tolerates such repeats.
        Points chosen{0};
        growLoopFits(matching, loop, n, chosen, fits);
    }
    return fits;
}

std::vector<std::string> lineFaults(const Points& values, Bound bound, const Result& result,
                                    const std::vector<Points>& fits, bool whole) {
    std::vector<std::string> found;
    const auto fault = [&](const std::string& what) { found.push_back(what); };
    const std::size_t n = pointsOfDistances(values.size());
    const std::uint64_t largest = largestBound(values, bound);
    if (whole && result.stoppedBy != StopReason::none) fault("the search was stopped");
    // A mismatch is reported but the checks go on; the index test before deviations[i] below keeps
    // the shorter list from being overrun.
    if (result.deviations.size() != result.solutions.size()) {
        fault("deviations for " + std::to_string(result.deviations.size()) + " of " +
              std::to_string(result.solutions.size()) + " solutions");
    }
    if (!std::is_sorted(result.solutions.begin(), result.solutions.end())) {
        fault("solutions not in ascending order");
    }
    for (std::size_t i = 0; i < result.solutions.size(); ++i) {
        const Points& s = result.solutions[i];
        if (s.size() != n || !ascendingFromZero(s)) {
            fault("not n ascending points from 0: " + text(s));
            continue;
        }
        const std::optional<std::uint64_t> d = matchedDeviation(pairDistances(s), values, bound);
        if (!d) {
            fault("reported set does not fit: " + text(s));
        } else if (i < result.deviations.size() && result.deviations[i] != *d) {
            fault("deviation of " + text(s) + " is " + std::to_string(*d) + ", reported " +
                  std::to_string(result.deviations[i]));
        }
        // Only earlier solutions are compared, so each pair is reported once. Mirror images are
        // not tested here, and a set and its mirror may both be listed.
        for (std::size_t j = 0; j < i; ++j) {
            const Points& other = result.solutions[j];
            if (other.size() == s.size() && spread(s, other) <= largest) {
                fault("near-copies reported: " + text(other) + " and " + text(s));
            }
        }
    }
    if (!whole) return found;
    for (const Points& fit : fits) {
        const bool covered =
            std::any_of(result.solutions.begin(), result.solutions.end(), [&](const Points& s) {
                // Either orientation of the fit will do, since a solution may stand for its mirror
                // image as well. With a largest bound of 1, every point may be off by up to 3.
                return s.size() == fit.size() &&
                       (spread(s, fit) <= 3 * largest || spread(s, mirror(fit)) <= 3 * largest);
            });
        if (!covered) fault("fitting set not covered: " + text(fit));
    }
    return found;
}

std::vector<std::string> loopFaults(const Points& values, Bound bound, const Result& result,
                                    const std::vector<OnLoop>& fits, bool whole) {
    std::vector<std::string> found;
    const auto fault = [&](const std::string& what) { found.push_back(what); };
    const std::size_t n = pointsOfArcs(values.size());
    const std::uint64_t largest = largestBound(values, bound);
    if (whole && result.stoppedBy != StopReason::none) fault("the search was stopped");
    if (result.deviations.size() != result.solutions.size() ||
        result.circumferences.size() != result.solutions.size()) {
        fault("deviations or circumferences not one a solution");
        // The loop below indexes both lists by solution without a further test, so unequal sizes
        // must end the check here.
        return found;
    }
    std::vector<OnLoop> reported;
    for (std::size_t i = 0; i < result.solutions.size(); ++i) {
        const OnLoop s{result.solutions[i], result.circumferences[i]};
        // A last point equal to the circumference would coincide with 0, so it must be strictly
        // below.
        if (s.points.size() != n || !ascendingFromZero(s.points) || s.points.back() >= s.loop) {
            fault("not n ascending points from 0 on the loop: " + text(s));
            // A malformed set never enters reported, so it can neither count as a near-copy nor
            // cover a fit.
            continue;
        }
        if (smallestPlacement(s.points, s.loop) != s.points) {
            fault("not the smallest placement: " + text(s));
        }
        const std::optional<std::uint64_t> d =
            matchedDeviation(loopArcs(s.points, s.loop), values, bound);
        if (!d) {
            fault("reported set does not fit: " + text(s));
        } else if (result.deviations[i] != *d) {
            fault("deviation of " + text(s) + " is " + std::to_string(*d) + ", reported " +
                  std::to_string(result.deviations[i]));
        }
        for (const OnLoop& other : reported) {
            // Near-copies must match in every placement and in both directions, a stricter test
            // than the single close pair of placements that coverage asks for below.
            if (everyNear(s, other, largest) && everyNear(other, s, largest)) {
                fault("near-copies reported: " + text(other) + " and " + text(s));
            }
        }
        reported.push_back(s);
    }
    if (!whole) return found;
    for (const OnLoop& fit : fits) {
        // One close pair of placements is enough, because the fit may start at another point or
        // run the other way round than the reported smallest placement.
        if (std::none_of(reported.begin(), reported.end(),
                         [&](const OnLoop& s) { return someNear(fit, s, 3 * largest); })) {
            fault("fitting set not covered: " + text(fit));
        }
    }
    return found;
}

std::string joined(const std::vector<std::string>& lines) {
    // No faults give an empty string, so the result can be appended to a message as it is.
    std::string out;
    for (const std::string& line : lines) out += "\n  " + line;
    return out;
}

}  // namespace spanfold::testing
