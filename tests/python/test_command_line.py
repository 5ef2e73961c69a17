# SPDX-License-Identifier: MIT
"""python3 -m spanfold, run as a user runs it: arguments, files and standard input, both
output streams and the exit code. Only the measured time is masked."""
import json
import pathlib
import re
import signal
import subprocess
import sys
import time

import pytest

import spanfold
from instances import pairwise, zhang_points

TWO_THREE_FIVE = ("Found 2 solutions:\n\n{0, 2, 5}\n{0, 3, 5}\n\n"
                  "Visited nodes:    3\nComputation time: T\n")
MOST_COUNT = 4294967295
ROOT = pathlib.Path(__file__).resolve().parents[2]


def spanfold_command(*args, stdin="", cwd=None):
    return subprocess.run([sys.executable, "-m", "spanfold", *map(str, args)], input=stdin,
                          capture_output=True, text=True, cwd=cwd, timeout=120)


def mask_time(out):
    """The time line's "N microsecs" (N positive) or "-" as T; anything else is left."""
    return re.sub(r"^Computation time: (?:[1-9][0-9]* microsecs|-)$", "Computation time: T",
                  out, flags=re.M)


@pytest.mark.parametrize("args, stdin, out", [
    ([], "2 3 5\n", TWO_THREE_FIVE),
    ([], "5 3 2", TWO_THREE_FIVE),
    (["-"], "2,3;5\r\n", TWO_THREE_FIVE),
    # Every line is read, and every separator taken between values.
    ([], "\n2\t,; 3\v\n\n5\n\n", TWO_THREE_FIVE),
    ([], "1 2 4\n", "No solutions found.\n\nVisited nodes:    2\nComputation time: T\n"),
    ([], "1 1 2\n", "Found 1 solution:\n\n{0, 1, 2}\n\nVisited nodes:    3\nComputation time: T\n"),
    # A line of separators alone is the problem of one point.
    ([], " , ;\n", "Found 1 solution:\n\n{0}\n\nVisited nodes:    1\nComputation time: T\n"),
    ([], "18446744073709551615\n",
     "Found 1 solution:\n\n{0, 18446744073709551615}\n\nVisited nodes:    2\n"
     "Computation time: T\n"),
    ([], "0002 03 5\n", TWO_THREE_FIVE),
    (["--max-nodes", "2"], "2 3 5",
     "No solutions found.\n\nVisited nodes:    2\nComputation time: T\n"),
    (["--max-nodes", "3", "--threads", "1"], "2 3 5", TWO_THREE_FIVE),
    # No error bound, whether given as 0 or not at all, is the exact search's report.
    (["--tolerance", "0", "--relative-tolerance", "0"], "2 3 5", TWO_THREE_FIVE),
])
def test_report(args, stdin, out):
    run = spanfold_command(*args, stdin=stdin)
    assert (mask_time(run.stdout), run.stderr, run.returncode) == (out, "", 0)


@pytest.mark.parametrize("seed", [0, 1, 7])
def test_options_reach_the_search(seed):
    line = pairwise([0, 4, 9, 15, 22, 31])
    expected = spanfold.solve(line, seed=seed, max_solutions=1)
    run = spanfold_command("--seed", seed, "--max-solutions", 1, stdin=" ".join(map(str, line)))
    assert run.returncode == 0, run.stderr
    assert mask_time(run.stdout) == (
        "Found 1 solution:\n\n{" + ", ".join(map(str, expected.solutions[0])) + "}\n\n"
        f"Visited nodes:    {expected.visited_nodes}\nComputation time: T\n")


def test_files_in_order_with_standard_input_among_them(tmp_path):
    first = tmp_path / "first.txt"
    first.write_text("2\n")
    second = tmp_path / "second.txt"
    second.write_text("3,\n")
    run = spanfold_command(first, "-", second, stdin="5\n")
    assert (mask_time(run.stdout), run.stderr, run.returncode) == (TWO_THREE_FIVE, "", 0)
    # The files alone are not a problem of three points: the count says so.
    run = spanfold_command(first, second)
    assert (run.stdout, run.stderr, run.returncode) == (
        "", "spanfold: invalid number of distances\n", 1)


def test_a_map_file():
    path = ROOT / "data" / "ecoli-k12-1.txt"
    expected = spanfold.solve([int(w) for w in path.read_text().split()], seed=3)
    run = spanfold_command("--seed", 3, path)
    assert run.returncode == 0, run.stderr
    assert mask_time(run.stdout) == (
        f"Found {len(expected.solutions)} solutions:\n\n"
        + "".join("{" + ", ".join(map(str, s)) + "}\n" for s in expected.solutions)
        + f"\nVisited nodes:    {expected.visited_nodes}\nComputation time: T\n")


def test_json_report():
    run = spanfold_command("--json", "--max-nodes", 3, "--seed", 4, "--threads", 1,
                           stdin="2 3 5\n")
    assert run.returncode == 0 and run.stderr == ""
    assert run.stdout.endswith("}\n") and run.stdout.count("\n") == 1
    report = json.loads(run.stdout)
    microseconds = report.pop("microseconds")
    assert isinstance(microseconds, int) and microseconds >= 0
    assert report == {
        "solutions": [[0, 2, 5], [0, 3, 5]],
        "deviations": [0, 0],
        "visited_nodes": 3,
        "stopped_by": None,
        "options": {"max_solutions": None, "max_nodes": 3, "seed": 4, "threads": 1,
                    "tolerance": 0, "relative_tolerance": 0.0},
    }
    stopped = json.loads(spanfold_command("--json", "--max-nodes", 2, stdin="2 3 5").stdout)
    assert (stopped["solutions"], stopped["deviations"], stopped["stopped_by"]) == (
        [], [], "max_nodes")


def test_a_search_at_the_node_count_limit_says_so():
    run = spanfold_command(stdin=" ".join(map(str, pairwise(zhang_points(14)))))
    assert run.returncode == 0
    assert run.stdout.startswith("Found 2 solutions:\n")
    assert f"Visited nodes:    {MOST_COUNT}\n" in run.stdout
    assert run.stderr == (f"spanfold: the search stopped at {MOST_COUNT} visited nodes, the "
                          "most it can count; other solutions may exist\n")


def option_error(option, value, wanted):
    return (f"spanfold: argument {option}: '{value}' is not {wanted}\n"
            "Try 'python3 -m spanfold --help' for more information.\n")


@pytest.mark.parametrize("args, stdin, code, err", [
    # Bad options: usage errors.
    (["--tolerance", "-1"], "2 3 5", 2,
     option_error("--tolerance", "-1", "an integer from 0 to 18446744073709551615")),
    (["--tolerance", "1.5"], "2 3 5", 2,
     option_error("--tolerance", "1.5", "an integer from 0 to 18446744073709551615")),
    (["--tolerance", "18446744073709551616"], "2 3 5", 2,
     option_error("--tolerance", "18446744073709551616",
                  "an integer from 0 to 18446744073709551615")),
    (["--relative-tolerance", "1"], "2 3 5", 2,
     option_error("--relative-tolerance", "1", "a number from 0 to below 1")),
    (["--relative-tolerance", "nan"], "2 3 5", 2,
     option_error("--relative-tolerance", "nan", "a number from 0 to below 1")),
    (["--relative-tolerance", "-0.1"], "2 3 5", 2,
     option_error("--relative-tolerance", "-0.1", "a number from 0 to below 1")),
    (["--relative-tolerance", "tenth"], "2 3 5", 2,
     option_error("--relative-tolerance", "tenth", "a number from 0 to below 1")),
    (["--max-solutions", "0"], "2 3 5", 2,
     option_error("--max-solutions", "0", "an integer from 1 to 4294967295")),
    (["--max-nodes", "4294967296"], "2 3 5", 2,
     option_error("--max-nodes", "4294967296", "an integer from 1 to 4294967295")),
    (["--seed", "+1"], "2 3 5", 2, option_error("--seed", "+1", "an integer from 0 to 4294967295")),
    (["--threads", "0"], "2 3 5", 2,
     option_error("--threads", "0", "an integer from 1 to 4294967295")),
    (["--tolerance"], "2 3 5", 2,
     "spanfold: argument --tolerance: expected one argument\n"
     "Try 'python3 -m spanfold --help' for more information.\n"),
    (["--maxsols:2"], "2 3 5", 2,
     "spanfold: unrecognized arguments: --maxsols:2\n"
     "Try 'python3 -m spanfold --help' for more information.\n"),
    # Bad input.
    ([], "1 2 x\n", 1, "spanfold: standard input:1: not a decimal integer: 'x'\n"),
    ([], "2 3\n5 +6\n", 1, "spanfold: standard input:2: not a decimal integer: '+6'\n"),
    ([], "2 3 5.0\n", 1, "spanfold: standard input:1: not a decimal integer: '5.0'\n"),
    ([], "0 1 1\n", 1, "spanfold: all input values must be positive integers\n"),
    ([], "18446744073709551616\n", 1, "spanfold: input values invalid or too large\n"),
    ([], "1" * 5000 + "\n", 1, "spanfold: input values invalid or too large\n"),
    ([], "3 4\n", 1, "spanfold: invalid number of distances\n"),
    ([], "", 1, "spanfold: no problem data\n"),
    ([], "\n\n", 1, "spanfold: no problem data\n"),
    (["missing.txt"], "", 1, "spanfold: missing.txt: No such file or directory\n"),
    (["."], "", 1, "spanfold: .: Is a directory\n"),
])
def test_errors(args, stdin, code, err, tmp_path):
    run = spanfold_command(*args, stdin=stdin, cwd=tmp_path)
    assert (run.stdout, run.stderr, run.returncode) == ("", err, code)


def test_an_error_in_a_file_names_the_file_and_line(tmp_path):
    good = tmp_path / "good.txt"
    good.write_text("2 3\n")
    bad = tmp_path / "bad.txt"
    bad.write_text("\n5;\n7 seven\n")
    run = spanfold_command(good, bad)
    assert (run.stdout, run.stderr, run.returncode) == (
        "", f"spanfold: {bad}:3: not a decimal integer: 'seven'\n", 1)


def test_closed_standard_input():
    run = subprocess.run(["sh", "-c", 'exec "$0" -m spanfold <&-', sys.executable],
                         capture_output=True, text=True, timeout=60)
    assert (run.stdout, run.stderr, run.returncode) == (
        "", "spanfold: standard input is closed\n", 1)


def test_help_and_version():
    run = spanfold_command("--help")
    assert run.returncode == 0 and run.stderr == ""
    assert run.stdout.startswith("usage: python3 -m spanfold ")
    for option in ("--tolerance T", "--relative-tolerance R", "--max-solutions N",
                   "--max-nodes N", "--seed S", "--threads N", "--json", "--version",
                   "Largest deviations:", "exit codes:"):
        assert option in run.stdout
    run = spanfold_command("--version")
    assert (run.stdout, run.stderr, run.returncode) == (f"spanfold {spanfold.__version__}\n", "", 0)


def test_ctrl_c_stops_a_long_search():
    # Some eight seconds of search, or more in a debug build: interrupted well before.
    line = " ".join(map(str, pairwise(zhang_points(21))))
    child = subprocess.Popen([sys.executable, "-m", "spanfold"], stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    child.stdin.write(line)
    child.stdin.close()
    time.sleep(1.5)  # past the start-up and the reading of the input
    child.send_signal(signal.SIGINT)
    out, err = child.stdout.read(), child.stderr.read()
    assert child.wait(timeout=30) == 130
    assert (out, err) == ("", "spanfold: interrupted\n")


# ---- under an error bound ------------------------------------------------------------------

@pytest.mark.tolerant_search
def test_report_under_an_error_bound():
    expected = spanfold.solve([3, 5, 7], seed=2, tolerance=1)
    run = spanfold_command("--tolerance", 1, "--seed", 2, stdin="3 5 7\n")
    assert run.returncode == 0 and run.stderr == ""
    count = len(expected.solutions)
    assert count > 0
    lines = "".join("{" + ", ".join(map(str, s)) + "}\n" for s in expected.solutions)
    assert mask_time(run.stdout) == (
        f"Found {count} solution{'s' if count > 1 else ''}:\n\n{lines}\n"
        f"Visited nodes:    {expected.visited_nodes}\nComputation time: T\n\n"
        f"Largest deviations: {', '.join(map(str, expected.deviations))}\n")
    report = json.loads(spanfold_command("--json", "--relative-tolerance", "0.05", "--seed", 2,
                                         stdin="103 148 250").stdout)
    assert report["solutions"] and len(report["deviations"]) == len(report["solutions"])
    assert (report["options"]["tolerance"], report["options"]["relative_tolerance"]) == (0, 0.05)


@pytest.mark.tolerant_search
def test_a_bound_that_reaches_the_largest_distance_is_bad_input():
    with pytest.raises(ValueError) as refused:
        spanfold.solve([2, 3, 5], tolerance=5)
    run = spanfold_command("--tolerance", 5, stdin="2 3 5\n")
    assert (run.stdout, run.stderr, run.returncode) == ("", f"spanfold: {refused.value}\n", 1)
