# SPDX-License-Identifier: MIT
"""spanfold.solve and spanfold.distances: results, limits and seeds, the kinds of input, and
the errors with their types and texts; the error bound's arguments, which with no bound leave
the search as it is."""
import fractions
import re
import subprocess
import sys

import pytest

import spanfold
from instances import homometric_points, pairwise, zhang_points

MOST = 2**64 - 1


def test_result_of_a_small_problem():
    result = spanfold.solve([2, 3, 5])
    assert result.solutions == [(0, 2, 5), (0, 3, 5)]
    assert all(type(p) is int for s in result.solutions for p in s)
    assert result.visited_nodes == 3
    assert result.stopped_by is None
    assert isinstance(result.microseconds, int) and result.microseconds >= 0
    assert re.fullmatch(r"Result\(solutions=\[\(0, 2, 5\), \(0, 3, 5\)\], visited_nodes=3, "
                        r"stopped_by=None, microseconds=\d+\)", repr(result))


def test_repr_of_a_large_result_is_cut_short():
    points = list(range(0, 200, 3))
    text = repr(spanfold.solve(spanfold.distances(points)))
    assert len(text) < 300 and "..." in text


@pytest.mark.parametrize("distances, limits, solutions, visited, stopped_by", [
    ([2, 3, 5], {}, 2, 3, None),
    ([], {}, 1, 1, None),
    ([MOST], {}, 1, 2, None),
    ([1, 2, 4], {}, 0, 2, None),
    ([2, 3, 5], {"max_solutions": 1}, 1, 3, "max_solutions"),
    ([2, 3, 5], {"max_nodes": 2}, 0, 2, "max_nodes"),
    ([2, 3, 5], {"max_nodes": 3}, 2, 3, None),
    # The hard family runs into the node count's own limit, unless a limit was given.
    (pairwise(zhang_points(14)), {}, 2, 4294967295, "node_count"),
    (pairwise(zhang_points(14)), {"max_nodes": 4294967295}, 2, 4294967295, "max_nodes"),
])
def test_limits_and_why_the_search_ended(distances, limits, solutions, visited, stopped_by):
    result = spanfold.solve(distances, seed=0, **limits)
    assert len(result.solutions) == solutions
    assert result.visited_nodes == visited
    assert result.stopped_by == stopped_by
    for solution in result.solutions:
        assert pairwise(solution) == sorted(distances)


def test_the_same_seed_gives_the_same_answer():
    distances = pairwise(homometric_points(4, 3, 5))
    seen = set()
    for seed in range(8):
        first = spanfold.solve(distances, max_solutions=1, seed=seed)
        again = spanfold.solve(distances, max_solutions=1, seed=seed)
        assert (first.solutions, first.visited_nodes) == (again.solutions, again.visited_nodes)
        seen.add(tuple(first.solutions))
    assert len(seen) > 1  # which solution comes first follows the seed here


def test_the_number_of_threads_changes_nothing_but_time():
    # A hard search that ends at the node count's limit, with helpers searching ahead.
    distances = pairwise(zhang_points(14))
    alone = spanfold.solve(distances, seed=3, threads=1)
    assert alone.stopped_by == "node_count"
    # More threads than processors means all of them, however many are asked for.
    for threads in (2, 4, 5000):
        shared = spanfold.solve(distances, seed=3, threads=threads)
        assert (shared.solutions, shared.visited_nodes, shared.stopped_by) == (
            alone.solutions, alone.visited_nodes, alone.stopped_by)


def test_distances_round_trip_through_solve():
    points = [-40, -7, 0, 3, 19, 58, 60, 104, 180, 333]
    line = spanfold.distances(reversed(points))
    assert line == pairwise(points)
    moved = tuple(p + 40 for p in points)
    mirror = tuple(sorted(moved[-1] - p for p in moved))
    solutions = spanfold.solve(line).solutions
    assert moved in solutions and mirror in solutions


@pytest.mark.parametrize("points, expected", [
    ([], []),
    ([7], []),
    ([3, 3, 8], [0, 5, 5]),
    ([-(2**63), 2**63 - 1], [MOST]),
    ([-MOST, 0], [MOST]),
    (range(0, 4), [1, 1, 1, 2, 2, 3]),
])
def test_distances_edge_cases(points, expected):
    assert spanfold.distances(points) == expected


@pytest.mark.parametrize("distances", [
    [5, 2, 3], (5, 2, 3), (d for d in (5, 2, 3)), {2: "", 3: "", 5: ""}, b"\x05\x02\x03",
    [True + 1, 3, 5],
])
def test_kinds_of_plain_input(distances):
    assert spanfold.solve(distances).solutions == [(0, 2, 5), (0, 3, 5)]


def test_numpy_input():
    np = pytest.importorskip("numpy")
    line = pairwise(zhang_points(3))
    expected = spanfold.solve(line, seed=4)
    for dtype in ("int64", "uint64", "int32", "uint16", ">i8", "<u4"):
        array = np.array(line, dtype=dtype)
        assert spanfold.solve(array, seed=4).solutions == expected.solutions, dtype
    # A strided view, and an array of 64-bit values past 2**63.
    padded = np.zeros(2 * len(line), dtype=np.int64)
    padded[::2] = line
    assert spanfold.solve(padded[::2], seed=4).solutions == expected.solutions
    assert spanfold.solve(np.array([MOST], dtype=np.uint64)).solutions == [(0, MOST)]
    assert spanfold.distances(np.array([-3, 0, 4], dtype=np.int8)) == [3, 4, 7]
    for bad in (np.array([2.0, 3.0, 5.0]), np.array([-2, 3, 5]), np.array([[2, 3, 5]])):
        with pytest.raises(ValueError, match="^input values invalid or too large$"):
            spanfold.solve(bad)


def test_the_module_needs_no_numpy():
    script = ("import sys; sys.modules['numpy'] = None; import spanfold; "
              "print(spanfold.solve(spanfold.distances([0, 2, 5])).solutions)")
    out = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                         check=True).stdout
    assert out == "[(0, 2, 5), (0, 3, 5)]\n"


@pytest.mark.parametrize("distances, limits", [
    ([2, 3, 5], {}),
    ([1, 2, 4], {}),
    ([], {}),
    (pairwise(homometric_points(4, 3, 5)), {}),
    (pairwise(homometric_points(4, 3, 5)), {"max_nodes": 5}),
])
@pytest.mark.parametrize("bound", [
    {"tolerance": 0},
    {"relative_tolerance": 0},
    {"relative_tolerance": 0.0},
    {"relative_tolerance": fractions.Fraction(0)},
    {"tolerance": False, "relative_tolerance": -0.0},
])
def test_no_error_bound_leaves_the_search_as_it_is(distances, limits, bound):
    exact = spanfold.solve(distances, seed=0, **limits)
    given = spanfold.solve(distances, seed=0, **limits, **bound)
    assert (given.solutions, given.visited_nodes, given.stopped_by) == (
        exact.solutions, exact.visited_nodes, exact.stopped_by)
    assert given.deviations == exact.deviations == [0] * len(exact.solutions)
    assert all(type(d) is int for d in given.deviations)
    assert "deviations" not in repr(given)


def test_numpy_scalars_as_error_bounds():
    np = pytest.importorskip("numpy")
    result = spanfold.solve([2, 3, 5], tolerance=np.uint64(0), relative_tolerance=np.float32(0))
    assert result.solutions == [(0, 2, 5), (0, 3, 5)] and result.deviations == [0, 0]


INVALID = "input values invalid or too large"
TOLERANCE = "tolerance must be an integer from 0 to 18446744073709551615"
RELATIVE = "relative_tolerance must be a real number from 0 to below 1"


@pytest.mark.parametrize("call, error, message", [
    (lambda: spanfold.solve([0, 5, 5]), ValueError, "all input values must be positive integers"),
    (lambda: spanfold.solve([1, 2]), ValueError, "invalid number of distances"),
    (lambda: spanfold.solve([-1, 2, 3]), ValueError, INVALID),
    (lambda: spanfold.solve([2**64, 1, 1]), ValueError, INVALID),
    (lambda: spanfold.solve([2.0, 3, 5]), ValueError, INVALID),
    (lambda: spanfold.solve([2, None, 5]), ValueError, INVALID),
    (lambda: spanfold.solve("2 3 5"), ValueError, INVALID),
    (lambda: spanfold.solve(5), TypeError, "distances must be an iterable of integers, not int"),
    (lambda: spanfold.solve(None), TypeError, "distances must be an iterable of integers, not NoneType"),
    (lambda: spanfold.solve([2, 3, 5], 1), TypeError, None),
    (lambda: spanfold.solve([2, 3, 5], max_solutions=0), ValueError,
     "max_solutions must be from 1 to 4294967295, or None"),
    (lambda: spanfold.solve([2, 3, 5], max_nodes=2**32), ValueError,
     "max_nodes must be from 1 to 4294967295, or None"),
    (lambda: spanfold.solve([2, 3, 5], seed=-1), ValueError,
     "seed must be from 0 to 4294967295, or None"),
    (lambda: spanfold.solve([2, 3, 5], seed="1"), TypeError,
     "seed must be from 0 to 4294967295, or None"),
    (lambda: spanfold.solve([2, 3, 5], threads=0), ValueError,
     "threads must be from 1 to 4294967295, or None"),
    (lambda: spanfold.solve([2, 3, 5], tolerance=-1), ValueError, TOLERANCE),
    (lambda: spanfold.solve([2, 3, 5], tolerance=2**64), ValueError, TOLERANCE),
    (lambda: spanfold.solve([2, 3, 5], tolerance=1.0), TypeError, TOLERANCE),
    (lambda: spanfold.solve([2, 3, 5], tolerance="1"), TypeError, TOLERANCE),
    (lambda: spanfold.solve([2, 3, 5], tolerance=None), TypeError, TOLERANCE),
    (lambda: spanfold.solve([2, 3, 5], relative_tolerance=-0.001), ValueError, RELATIVE),
    (lambda: spanfold.solve([2, 3, 5], relative_tolerance=1), ValueError, RELATIVE),
    (lambda: spanfold.solve([2, 3, 5], relative_tolerance=1.0), ValueError, RELATIVE),
    (lambda: spanfold.solve([2, 3, 5], relative_tolerance=float("nan")), ValueError, RELATIVE),
    (lambda: spanfold.solve([2, 3, 5], relative_tolerance=float("inf")), ValueError, RELATIVE),
    (lambda: spanfold.solve([2, 3, 5], relative_tolerance=10**400), ValueError, RELATIVE),
    (lambda: spanfold.solve([2, 3, 5], relative_tolerance=True), TypeError, RELATIVE),
    (lambda: spanfold.solve([2, 3, 5], relative_tolerance="0.1"), TypeError, RELATIVE),
    (lambda: spanfold.solve([2, 3, 5], relative_tolerance=None), TypeError, RELATIVE),
    (lambda: spanfold.solve([2, 3, 5], relative_tolerance=0.5j), TypeError, RELATIVE),
    (lambda: spanfold.distances([0, 2**64]), ValueError, INVALID),
    (lambda: spanfold.distances([-1, MOST]), ValueError, INVALID),
    (lambda: spanfold.distances([0, 1.5]), ValueError, INVALID),
    (lambda: spanfold.distances(3), TypeError, "points must be an iterable of integers, not int"),
])
def test_errors_their_types_and_texts(call, error, message):
    with pytest.raises(error) as raised:
        call()
    if message is not None:
        assert str(raised.value) == message


def test_an_exception_while_iterating_passes_unchanged():
    def broken():
        yield 2
        raise LookupError("from the caller's generator")
    with pytest.raises(LookupError, match="from the caller's generator"):
        spanfold.solve(broken())


def test_memory_error_when_memory_runs_out():
    # A child process whose address space is held to little more than it has: the distances
    # are read, but their block cannot be had.
    script = """
import resource, spanfold
line = [1] * 3_000_000
with open('/proc/self/statm') as statm:
    used = int(statm.read().split()[0]) * resource.getpagesize()
resource.setrlimit(resource.RLIMIT_AS, (used + (40 << 20),) * 2)
try:
    spanfold.solve(line)
except MemoryError as e:
    print('MemoryError', e)
"""
    out = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                         check=True).stdout
    assert out == "MemoryError bad allocation\n"
