# SPDX-License-Identifier: MIT
"""Measured distances under an error bound: every set solve reports fits the distances with
the deviation it gives, no two are near-copies, and the set the distances were measured from
is never far from one of them. Each result is checked here by a matching of the tests' own."""
import math
import re

import pytest

import spanfold
from instances import pairwise

pytestmark = pytest.mark.tolerant_search


def bounds(measured, tolerance, relative):
    """Each measured value's error bound."""
    return [tolerance + math.floor(relative * value) for value in measured]


def matches(points, measured, limits):
    """Whether the distances of `points` match `measured` one to one, each within the limit of
    its value: augmenting paths from each distance to the values it may stand for."""
    distances = pairwise(points)
    if len(distances) != len(measured):
        return False
    holder = [None] * len(measured)  # the distance each value is matched with

    def place(i, seen):
        for j, value in enumerate(measured):
            if j not in seen and abs(distances[i] - value) <= limits[j]:
                seen.add(j)
                if holder[j] is None or place(holder[j], seen):
                    holder[j] = i
                    return True
        return False

    return all(place(i, set()) for i in range(len(distances)))


def largest_deviation(points, measured, limits):
    """The smallest D under which the points match, each value within D and its bound; None
    when they do not match at all."""
    for most in range(max(limits, default=0) + 1):
        if matches(points, measured, [min(most, limit) for limit in limits]):
            return most
    return None


def mirror(points):
    return tuple(sorted(points[-1] - p for p in points))


def noisy(points, noise):
    """The distances of `points`, each moved by the next value of `noise` in turn."""
    return [d + noise[i % len(noise)] for i, d in enumerate(pairwise(points))]


@pytest.mark.parametrize("measured, tolerance, relative, truth", [
    # {0, 3, 7} measured with its 4 read as 5.
    ([3, 5, 7], 1, 0.0, (0, 3, 7)),
    # {0, 100, 250} within 5% of each distance.
    ([103, 148, 250], 0, 0.05, (0, 100, 250)),
    # Six points, every distance off by -1, 0 or 1.
    (noisy((0, 13, 29, 47, 70, 101), [-1, 0, 1, 1, 0]), 1, 0.0, (0, 13, 29, 47, 70, 101)),
    # Both bounds at once: the distances, ascending, off by up to 2 + 1% of themselves.
    (noisy((0, 40, 95, 180, 260), [2, -2, 1, 0, -1, 3, -3, 2, 4, -4]), 2, 0.01,
     (0, 40, 95, 180, 260)),
    # Exact distances under a bound.
    (pairwise((0, 2, 7, 11)), 1, 0.0, (0, 2, 7, 11)),
])
def test_noisy_distances_give_sets_that_fit(measured, tolerance, relative, truth):
    limits = bounds(measured, tolerance, relative)
    assert largest_deviation(truth, measured, limits) is not None  # the case is one
    result = spanfold.solve(measured, seed=1, tolerance=tolerance, relative_tolerance=relative)
    assert result.stopped_by is None
    assert result.solutions and len(result.deviations) == len(result.solutions)
    assert result.solutions == sorted(result.solutions)
    for points, deviation in zip(result.solutions, result.deviations):
        assert points[0] == 0 and list(points) == sorted(points)
        assert largest_deviation(points, measured, limits) == deviation, points
    # No two reported sets lie within the largest bound of each other at every point.
    widest = max(limits)
    for i, first in enumerate(result.solutions):
        for second in result.solutions[i + 1:]:
            assert max(abs(p - q) for p, q in zip(first, second)) > widest, (first, second)
    # The measured set, or its mirror image, lies near a reported one: a fit stands for
    # every fit of its matching, whose points are each within twice the bound of it, and
    # a near-copy within the bound once more.
    near = [points for points in result.solutions
            if any(max(abs(p - q) for p, q in zip(points, side)) <= 3 * widest
                   for side in (truth, mirror(truth)))]
    assert near, result.solutions
    assert re.fullmatch(r"Result\(solutions=\[.*\], deviations=\[[0-9, ]*\], "
                        r"visited_nodes=\d+, stopped_by=None, microseconds=\d+\)", repr(result))


def test_the_same_seed_gives_the_same_answer_under_a_bound():
    measured = noisy((0, 13, 29, 47, 70, 101), [-1, 0, 1, 1, 0])
    first = spanfold.solve(measured, seed=5, tolerance=1)
    again = spanfold.solve(measured, seed=5, tolerance=1)
    assert first.solutions
    assert (first.solutions, first.deviations, first.visited_nodes) == (
        again.solutions, again.deviations, again.visited_nodes)


def test_limits_hold_under_a_bound():
    measured = [3, 5, 7]
    whole = spanfold.solve(measured, seed=2, tolerance=1)
    assert len(whole.solutions) > 1
    first = spanfold.solve(measured, seed=2, tolerance=1, max_solutions=1)
    assert first.stopped_by == "max_solutions" and len(first.solutions) == 1
    assert first.solutions[0] in whole.solutions
    early = spanfold.solve(measured, seed=2, tolerance=1, max_nodes=1)
    assert early.stopped_by == "max_nodes" and early.visited_nodes == 1


@pytest.mark.parametrize("tolerance, relative, refused", [
    (4, 0.0, False),
    (5, 0.0, True),
    (0, 0.8, False),  # floor(0.8 * 5) = 4
    (1, 0.8, True),
    (2**64 - 1, 0.0, True),
])
def test_a_bound_that_reaches_the_largest_distance_is_refused(tolerance, relative, refused):
    if refused:
        with pytest.raises(ValueError) as raised:
            spanfold.solve([2, 3, 5], tolerance=tolerance, relative_tolerance=relative)
        assert str(raised.value) and "tolerance must be" not in str(raised.value)
    else:
        result = spanfold.solve([2, 3, 5], tolerance=tolerance, relative_tolerance=relative)
        limits = bounds([2, 3, 5], tolerance, relative)
        for points, deviation in zip(result.solutions, result.deviations):
            assert largest_deviation(points, [2, 3, 5], limits) == deviation
