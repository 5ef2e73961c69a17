# SPDX-License-Identifier: MIT
"""Points on a loop: spanfold.solve(..., circle=True), spanfold.arcs and python3 -m spanfold
--circle. What a solve finds is checked against the tests' own brute force, which places every
set of points on every small loop and sorts them into classes under rotation and reflection."""
import functools
import itertools
import json
import pathlib
import random
import subprocess
import sys

import pytest

import spanfold
from test_command_line import mask_time, spanfold_command

MOST = 2**64 - 1
ROOT = pathlib.Path(__file__).resolve().parents[2]


# ---- the tests' own reference ---------------------------------------------------------------

def loop_arcs(points, length):
    """Every clockwise arc between two distinct points of a loop, ascending: the tests' own
    count, apart from the module's."""
    return sorted((q - p) % length for p in points for q in points if p != q)


def representative(points, length):
    """The lexicographically smallest of the placements of `points` with a point at 0: each
    point moved to 0, the loop read both ways round."""
    return min(tuple(sorted((direction * (q - p)) % length for q in points))
               for p in points for direction in (1, -1))


@functools.lru_cache(maxsize=None)
def classes_by_arcs(length, count):
    """For a loop of `length`, every problem of `count` points (its arcs as a tuple) and the
    representatives of every set whose arcs they are, found by placing all sets with a point
    at 0."""
    classes = {}
    for rest in itertools.combinations(range(1, length), count - 1):
        points = (0,) + rest
        classes.setdefault(tuple(loop_arcs(points, length)), set()).add(
            representative(points, length))
    return {arcs: sorted(found) for arcs, found in classes.items()}


def test_the_reference_on_hand_checked_loops():
    # {0, 1, 3} on 8: arcs 1, 2, 3 one way and 7, 6, 5 the other; its placements with a point
    # at 0 are {0, 1, 3}, {0, 2, 7}, {0, 5, 6} and their mirrors {0, 5, 7}, {0, 6, 7}, {0, 2, 3}.
    assert loop_arcs([0, 1, 3], 8) == [1, 2, 3, 5, 6, 7]
    assert representative([0, 5, 6], 8) == (0, 1, 3)
    assert representative([2, 4, 0, 6], 8) == (0, 2, 4, 6)
    # The homometric pair on 8 (one difference set, two classes), and nothing else on 8.
    assert classes_by_arcs(8, 4)[tuple(loop_arcs([0, 1, 2, 5], 8))] == [(0, 1, 2, 5),
                                                                         (0, 1, 3, 4)]
    assert [found for found in classes_by_arcs(8, 3).values() if len(found) > 1] == []


# ---- solve on a loop -------------------------------------------------------------------------

@pytest.mark.parametrize("arcs, options, solutions", [
    # One point: no arcs, whatever the loop.
    ([], {}, [(0,)]),
    ([], {"circumference": 5}, [(0,)]),
    # Two points: one placement each way round, the shorter arc first.
    ([5, 3], {}, [(0, 3)]),
    ([4, 4], {}, [(0, 4)]),
    ([1, 1], {"circumference": 2}, [(0, 1)]),
    ([1, MOST - 1], {}, [(0, 1)]),
    ([MOST // 2, MOST // 2 + 1], {"circumference": MOST}, [(0, MOST // 2)]),
    # Three points on 8, with the circumference deduced or given, in any order.
    ([1, 2, 3, 5, 6, 7], {}, [(0, 1, 3)]),
    ([7, 3, 5, 1, 6, 2], {"circumference": 8}, [(0, 1, 3)]),
    # Arcs that pair up, yet no three points have them: the gaps would be 1, 1, 1 on a loop
    # of 4.
    ([1, 1, 1, 3, 3, 3], {}, []),
    # A regular polygon: every rotation and reflection is the set itself, one class.
    ([2, 2, 2, 2, 4, 4, 4, 4, 6, 6, 6, 6], {}, [(0, 2, 4, 6)]),
    # Homometric loops: one set of arcs, two classes.
    (loop_arcs([0, 1, 2, 5], 8), {}, [(0, 1, 2, 5), (0, 1, 3, 4)]),
    (loop_arcs([0, 1, 3, 7], 12), {"circumference": 12}, [(0, 1, 3, 7), (0, 1, 4, 6)]),
    (loop_arcs([0, 1, 2, 3, 6], 10), {}, [(0, 1, 2, 3, 6), (0, 1, 2, 4, 5)]),
    # Large values: three points spread round a loop near the top of the range.
    (loop_arcs([0, 2**62, 2**63 + 5], MOST), {},
     [representative([0, 2**62, 2**63 + 5], MOST)]),
])
def test_hand_checked_loops(arcs, options, solutions):
    result = spanfold.solve(arcs, circle=True, seed=1, **options)
    assert result.solutions == solutions
    assert result.deviations == [0] * len(solutions)
    assert result.stopped_by is None
    assert all(type(p) is int for s in result.solutions for p in s)


@pytest.mark.parametrize("length", range(2, 13))
def test_every_small_loop_against_the_brute_force(length):
    # Every problem of up to 5 points on the loop, solved from a seed of its own: each class
    # whose arcs they are comes back once, as its representative, and nothing else.
    draw = random.Random(length)
    for count in range(2, min(length, 5) + 1):
        for arcs, expected in classes_by_arcs(length, count).items():
            shuffled = draw.sample(arcs, len(arcs))
            result = spanfold.solve(shuffled, circle=True, seed=draw.randrange(2**32))
            assert (result.solutions, result.stopped_by) == (expected, None), (length, arcs)
            assert result.deviations == [0] * len(expected)
            given = spanfold.solve(shuffled, circle=True, circumference=length,
                                   seed=draw.randrange(2**32))
            assert given.solutions == expected, (length, arcs)


@pytest.mark.parametrize("seed", range(12))
def test_random_larger_loops_find_their_points(seed):
    # Past the brute force's reach: every reported set has the arcs and is its own class's
    # representative, the sets are distinct and ascending, and the points drawn are among them.
    draw = random.Random(seed)
    length = draw.randrange(20, 400)
    points = draw.sample(range(length), draw.randrange(5, 12))
    arcs = loop_arcs(points, length)
    result = spanfold.solve(arcs, circle=True, seed=seed)
    assert result.stopped_by is None
    assert representative(points, length) in result.solutions
    assert result.solutions == sorted(set(result.solutions))
    for solution in result.solutions:
        assert loop_arcs(solution, length) == arcs
        assert representative(solution, length) == solution


def test_max_solutions_counts_classes():
    arcs = loop_arcs([0, 1, 2, 5], 8)
    for seed in range(6):
        first = spanfold.solve(arcs, circle=True, max_solutions=1, seed=seed)
        assert first.stopped_by == "max_solutions"
        assert first.solutions in ([(0, 1, 2, 5)], [(0, 1, 3, 4)])


@pytest.mark.parametrize("arcs", [
    [3, 5],
    [1, 2, 3, 5, 6, 7],
    loop_arcs([0, 1, 2, 5], 8),
    loop_arcs([0, 3, 4, 9, 17, 21, 30], 37),
])
def test_max_nodes_stops_at_that_many_nodes(arcs):
    # As on a line: a search cut short has visited exactly its limit, every placement counted.
    whole = spanfold.solve(arcs, circle=True, seed=4)
    for limit in range(1, whole.visited_nodes):
        cut = spanfold.solve(arcs, circle=True, seed=4, max_nodes=limit)
        assert (cut.visited_nodes, cut.stopped_by) == (limit, "max_nodes"), limit
        assert set(cut.solutions) <= set(whole.solutions)
    roomy = spanfold.solve(arcs, circle=True, seed=4, max_nodes=whole.visited_nodes + 1)
    assert (roomy.solutions, roomy.visited_nodes, roomy.stopped_by) == (
        whole.solutions, whole.visited_nodes, None)


def test_seeds_and_threads_change_no_answer():
    # One class has these arcs (placing every set of 7 points on 37 finds no other).
    points = [0, 3, 4, 9, 17, 21, 30]
    arcs = loop_arcs(points, 37)
    reference = spanfold.solve(arcs, circle=True, seed=5)
    assert reference.solutions == [representative(points, 37)]
    again = spanfold.solve(arcs, circle=True, seed=5, threads=4)
    assert (again.solutions, again.visited_nodes) == (reference.solutions,
                                                       reference.visited_nodes)
    for seed in range(4):
        assert spanfold.solve(arcs, circle=True, seed=seed).solutions == reference.solutions


@pytest.mark.parametrize("arcs, options, error, message", [
    # Counts that are not n(n-1): odd, or between two such counts.
    ([1, 2, 3], {}, ValueError, "invalid number of distances"),
    ([1, 3, 1, 3], {}, ValueError, "invalid number of distances"),
    ([0, 8], {}, ValueError, "all input values must be positive integers"),
    ([1, 2, 3, 5, 6, 8], {}, ValueError, "arcs do not pair up into one circumference"),
    ([1, 2, 3, 5, 6, 7], {"circumference": 9}, ValueError,
     "arcs do not pair up into the given circumference"),
    ([3, 5], {"circumference": 0}, ValueError, "circumference must be positive"),
    # Under a bound: 1 + 20, 2 + 10 and 3 + 4 are no one circumference within 1.
    ([1, 2, 3, 4, 10, 20], {"tolerance": 1}, ValueError,
     "arcs do not pair up into one circumference"),
    ([3, 5], {"tolerance": 1, "circumference": 11}, ValueError,
     "arcs do not pair up into the given circumference"),
    ([3, 5], {"tolerance": 5}, ValueError,
     "the error bound reaches the largest distance: every set would fit"),
    ([2, 3, 5], {"circle": False, "circumference": 8}, ValueError,
     "a circumference needs circle"),
    # The arguments' own ranges and types.
    ([3, 5], {"circumference": -8}, ValueError,
     "circumference must be an integer from 1 to 18446744073709551615, or None"),
    ([3, 5], {"circumference": 2**64}, ValueError,
     "circumference must be an integer from 1 to 18446744073709551615, or None"),
    ([3, 5], {"circumference": 8.0}, TypeError,
     "circumference must be an integer from 1 to 18446744073709551615, or None"),
    ([3, 5], {"circumference": "8"}, TypeError,
     "circumference must be an integer from 1 to 18446744073709551615, or None"),
    ([3, 5], {"circle": 1}, TypeError, "circle must be a bool"),
    ([3, 5], {"circle": "no"}, TypeError, "circle must be a bool"),
])
def test_bad_input_and_options(arcs, options, error, message):
    options = {"circle": True, **options}
    with pytest.raises(error) as raised:
        spanfold.solve(arcs, **options)
    assert str(raised.value) == message


def test_circle_false_is_the_line():
    assert spanfold.solve([2, 3, 5], circle=False, seed=0).solutions == [(0, 2, 5), (0, 3, 5)]


# ---- arcs ----------------------------------------------------------------------------------

@pytest.mark.parametrize("points, length", [
    ([], 1),
    ([0], 1),
    ([4], 9),
    ([0, 1, 3], 8),
    ([7, 0, 2, 3], 8),
    ([0, MOST - 1], MOST),
    ([5, 2**63, MOST - 1], MOST),
])
def test_arcs_are_every_ordered_pair_both_ways_round(points, length):
    arcs = spanfold.arcs(points, length)
    assert arcs == loop_arcs(points, length)
    assert all(type(a) is int for a in arcs)
    # The same from a tuple and a generator.
    assert spanfold.arcs(tuple(points), length) == arcs
    assert spanfold.arcs((p for p in points), length) == arcs


def test_arcs_of_a_numpy_array():
    np = pytest.importorskip("numpy")
    points = [5, 2**63, 2**64 - 2]
    expected = loop_arcs(points, MOST)
    assert spanfold.arcs(np.array(points, dtype=np.uint64), MOST) == expected
    assert spanfold.arcs(np.array([3, 0, 1], dtype=np.int8), 8) == [1, 2, 3, 5, 6, 7]
    with pytest.raises(ValueError, match="^input values invalid or too large$"):
        spanfold.arcs(np.array([0, -1], dtype=np.int32), 8)


def test_arcs_round_trip_through_solve():
    draw = random.Random(11)
    for _ in range(20):
        length = draw.randrange(2, 10**6)
        points = draw.sample(range(length), draw.randrange(1, 9))
        arcs = spanfold.arcs(points, length)
        assert len(arcs) == len(points) * (len(points) - 1)
        result = spanfold.solve(arcs, circle=True, circumference=length, seed=0)
        assert representative(points, length) in result.solutions


@pytest.mark.parametrize("points, length, error, message", [
    ([0, 8], 8, ValueError, "points must lie on the loop, below its circumference"),
    ([MOST], MOST, ValueError, "points must lie on the loop, below its circumference"),
    ([0, 1], 0, ValueError, "circumference must be positive"),
    ([], 0, ValueError, "circumference must be positive"),
    ([0, -1], 8, ValueError, "input values invalid or too large"),
    ([0, 1.5], 8, ValueError, "input values invalid or too large"),
    ([0, 1], -8, ValueError, "circumference must be an integer from 1 to 18446744073709551615"),
    ([0, 1], 2**64, ValueError,
     "circumference must be an integer from 1 to 18446744073709551615"),
    ([0, 1], None, TypeError, "circumference must be an integer from 1 to 18446744073709551615"),
    (5, 8, TypeError, "points must be an iterable of integers, not int"),
])
def test_arcs_refuses(points, length, error, message):
    with pytest.raises(error) as raised:
        spanfold.arcs(points, length)
    assert str(raised.value) == message


def test_equal_points_give_arcs_solve_refuses():
    arcs = spanfold.arcs([2, 2, 5], 8)
    assert arcs.count(0) == 2
    with pytest.raises(ValueError, match="^all input values must be positive integers$"):
        spanfold.solve(arcs, circle=True)


# ---- python3 -m spanfold --circle ----------------------------------------------------------

def report(result):
    """The text report of a solve, its time masked."""
    count = len(result.solutions)
    lines = "".join("{" + ", ".join(map(str, s)) + "}\n" for s in result.solutions)
    head = (f"Found {count} solution{'' if count == 1 else 's'}:\n\n{lines}\n" if count
            else "No solutions found.\n\n")
    return head + f"Visited nodes:    {result.visited_nodes}\nComputation time: T\n"


@pytest.mark.parametrize("arcs, args", [
    ([1, 2, 3, 5, 6, 7], []),
    (loop_arcs([0, 1, 2, 5], 8), ["--circumference", 8]),
    ([1, 1, 1, 3, 3, 3], []),
    ([], ["--circumference", 3]),
])
def test_command_line_report(arcs, args, tmp_path):
    problem = tmp_path / "loop.txt"
    problem.write_text((" ".join(map(str, arcs)) or ",") + "\n")  # "," alone: one point
    options = {"circumference": args[1]} if args else {}
    expected = spanfold.solve(arcs, circle=True, seed=2, **options)
    run = spanfold_command("--circle", "--seed", 2, *args, problem)
    assert (mask_time(run.stdout), run.stderr, run.returncode) == (report(expected), "", 0)


def test_command_line_json_on_a_loop():
    run = spanfold_command("--json", "--circle", "--circumference", 8, "--seed", 3,
                           stdin="1 2 3 5 6 7\n")
    assert run.returncode == 0 and run.stderr == ""
    result = json.loads(run.stdout)
    result.pop("microseconds")
    assert result == {
        "solutions": [[0, 1, 3]],
        "deviations": [0],
        "circumferences": [8],
        "visited_nodes": spanfold.solve([1, 2, 3, 5, 6, 7], circle=True, seed=3).visited_nodes,
        "stopped_by": None,
        "options": {"max_solutions": None, "max_nodes": None, "seed": 3, "threads": None,
                    "tolerance": 0, "relative_tolerance": 0.0, "circle": True,
                    "circumference": 8},
    }
    deduced = json.loads(spanfold_command("--json", "--circle", stdin="3 5\n").stdout)
    assert (deduced["solutions"], deduced["options"]["circle"],
            deduced["options"]["circumference"]) == ([[0, 3]], True, None)


def usage_error(text):
    return f"spanfold: {text}\nTry 'python3 -m spanfold --help' for more information.\n"


@pytest.mark.parametrize("args, stdin, code, err", [
    (["--circumference", 8], "1 2 3 5 6 7", 2,
     usage_error("argument --circumference: not allowed without argument --circle")),
    (["--circle", "--tolerance", 1, "--circumference", 20], "1 2 3 5 6 7", 1,
     "spanfold: arcs do not pair up into the given circumference\n"),
    (["--circle", "--circumference", 0], "1 2 3 5 6 7", 2,
     usage_error("argument --circumference: '0' is not an integer from 1 to "
                 "18446744073709551615")),
    (["--circle", "--circumference"], "1 2 3 5 6 7", 2,
     usage_error("argument --circumference: expected one argument")),
    (["--circle"], "1 2 3\n", 1, "spanfold: invalid number of distances\n"),
    (["--circle"], "1 2 3 5 6 8\n", 1, "spanfold: arcs do not pair up into one circumference\n"),
    (["--circle", "--circumference", 9], "1 2 3 5 6 7\n", 1,
     "spanfold: arcs do not pair up into the given circumference\n"),
    (["--circle"], "0 8\n", 1, "spanfold: all input values must be positive integers\n"),
])
def test_command_line_errors(args, stdin, code, err):
    run = spanfold_command(*args, stdin=stdin)
    assert (run.stdout, run.stderr, run.returncode) == ("", err, code)


def test_command_line_help_tells_of_loops():
    run = spanfold_command("--help")
    assert run.returncode == 0
    for text in ("--circle", "--circumference L", "n(n-1) clockwise arcs",
                 "lexicographically smallest"):
        assert text in run.stdout


# ---- measured arcs -------------------------------------------------------------------------

def fits(points, length, values, tolerance):
    """Whether the set's arcs match the values one to one, each within the tolerance: sorted
    against sorted, which decides it when every value has the same bound."""
    return all(abs(a - v) <= tolerance
               for a, v in zip(loop_arcs(points, length), sorted(values), strict=True))


def near_on_loop(a, a_length, b, b_length, reach):
    """Whether a placement of one set lies within reach of a placement of the other, at every
    point and in the circumference."""
    def placements(points, length):
        for origin in points:
            for sign in (1, -1):
                yield sorted((sign * (p - origin)) % length for p in points)
    return abs(a_length - b_length) <= reach and any(
        all(abs(x - y) <= reach for x, y in zip(p, q))
        for p in placements(a, a_length) for q in placements(b, b_length))


@pytest.mark.parametrize("seed", [1, 2, 3])
def test_measured_arcs_give_back_their_loop(seed):
    # A plasmid-sized loop of 12 sites, every arc read up to 5 units off.
    draw = random.Random(seed)
    length = 5000
    points = sorted(draw.sample(range(length), 12))
    values = [a + draw.randint(-5, 5) for a in loop_arcs(points, length)]
    result = spanfold.solve(values, circle=True, tolerance=5, seed=seed)
    assert result.stopped_by is None
    assert len(result.circumferences) == len(result.solutions) == len(result.deviations)
    for solution, length_found, deviation in zip(result.solutions, result.circumferences,
                                                 result.deviations):
        assert representative(solution, length_found) == solution
        assert fits(solution, length_found, values, deviation)
        assert deviation <= 5
    assert any(near_on_loop(points, length, s, c, 15)
               for s, c in zip(result.solutions, result.circumferences))
    assert "circumferences=" in repr(result)


def test_a_line_has_no_circumferences():
    assert spanfold.solve([2, 3, 5], tolerance=1).circumferences == []


def test_command_line_measured_loop():
    values = [3, 4, 5, 7, 8, 9]
    expected = spanfold.solve(values, circle=True, tolerance=1, seed=4)
    run = spanfold_command("--circle", "--tolerance", 1, "--seed", 4,
                           stdin=" ".join(map(str, values)) + "\n")
    assert run.returncode == 0 and run.stderr == ""
    assert mask_time(run.stdout) == (
        report(expected) + "\nLargest deviations: "
        + ", ".join(map(str, expected.deviations)) + "\nCircumferences: "
        + ", ".join(map(str, expected.circumferences)) + "\n")
    as_json = json.loads(spanfold_command("--json", "--circle", "--tolerance", 1, "--seed", 4,
                                          stdin=" ".join(map(str, values)) + "\n").stdout)
    assert as_json["circumferences"] == expected.circumferences
    assert as_json["solutions"] == [list(s) for s in expected.solutions]


def test_command_line_on_the_measured_example():
    # The plasmid-sized example map, every arc measured up to 3 off: its map comes back within
    # 3 at every point, on its own circumference.
    truth = [0, 186, 529, 944, 1377, 1702, 2243, 2915, 3340, 3876]
    run = spanfold_command("--json", "--circle", "--tolerance", 3, "--seed", 1,
                           ROOT / "examples" / "loop-4361-measured.txt")
    assert run.returncode == 0 and run.stderr == ""
    result = json.loads(run.stdout)
    assert result["stopped_by"] is None
    assert any(near_on_loop(truth, 4361, s, c, 3)
               for s, c in zip(result["solutions"], result["circumferences"]))


# ---- the example picture -------------------------------------------------------------------

def test_plot_a_loop(tmp_path):
    picture = tmp_path / "loop.png"
    run = subprocess.run([sys.executable, ROOT / "examples" / "plot_solutions.py", "--circle",
                          "--circumference", "8", "--points", "0", "1", "2", "5", picture],
                         capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    assert run.stdout.startswith(f"{picture}: points 0 1 2 5 on a loop of 8: 2 solutions of "
                                 "4 points, ")
    png = picture.read_bytes()
    assert png.startswith(b"\x89PNG\r\n\x1a\n") and len(png) > 10_000
