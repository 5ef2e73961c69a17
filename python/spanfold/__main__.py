# SPDX-License-Identifier: MIT
"""python3 -m spanfold: the solver from the command line.

Reads the distances of the files named, or of standard input, solves them with spanfold.solve
and writes the spanfold program's report (or one JSON object). Run with --help for the
options, the input, the output and the exit codes.

The options that reach spanfold.solve are listed once, in SOLVE_OPTIONS (those of a loop in
LOOP_OPTIONS, handed on with --circle alone), under the names of solve's keyword arguments: a
new option of solve is one add_argument in build_parser and one name there, and the JSON
report's "options" shows it with the rest.
"""
import argparse
import json
import os
import re
import sys

from . import __version__, solve

PROG = "python3 -m spanfold"
MOST_COUNT = 2**32 - 1
MOST_DISTANCE = 2**64 - 1

# The parsed arguments handed to spanfold.solve as keyword arguments of the same names.
SOLVE_OPTIONS = ("max_solutions", "max_nodes", "seed", "threads", "tolerance",
                 "relative_tolerance")
# ... and those of a loop, handed on only with --circle: a line's solve, and its JSON report,
# stay as they were before loops were solved.
LOOP_OPTIONS = ("circle", "circumference")

# Between the distances of a line: the spanfold program's delimiters.
DELIMITERS = re.compile(r"[ \t\r\v,;]+")
DIGITS = re.compile(r"[0-9]+")

EPILOG = """\
input:
  The distances are decimal integers from 1 to 18446744073709551615, in any order,
  separated by blanks, commas or semicolons, over any number of lines; all lines of
  all the FILEs, read in the order given, make one problem. Without FILE, or for a
  FILE named -, standard input is read to its end (at a terminal, Ctrl-D ends it).
  Input whose lines are all empty holds no problem; a line of separators alone is
  the problem of one point.

loop:
  With --circle the points lie on a loop of circumference L, and the values are
  the n(n-1) clockwise arcs between the ordered pairs of distinct points: both
  ways round, each pair's two arcs adding up to L. L is --circumference, or the
  smallest arc plus the largest. A solution is a set of positions on [0, L) with
  a point at 0; sets that a rotation or a reflection of the loop maps onto each
  other are one solution, reported once as its lexicographically smallest
  placement with a point at 0. The search on a loop runs on one thread. Under an
  error bound the arcs are measured, and so is L: any circumference to which the
  arcs pair up within their bounds, or --circumference. Each solution then has
  its own L, and every set that fits has a rotation or reflection within three
  times the largest bound, at every point and in L, of one of a solution.

report:
  The spanfold program's report: "Found K solutions:" (or "Found 1 solution:")
  and one line per solution, such as {0, 2, 5}, or "No solutions found."; then
  "Visited nodes:" and "Computation time:" (in microseconds, "-" for none). When
  an error bound is set (a tolerance or relative tolerance above 0) and solutions
  were found, a last section follows after an empty line:
      Largest deviations: 1, 0
  each solution's largest deviation, in the order of the solutions: the smallest
  D for which its distances match the given ones one to one, each within D and
  within that distance's bound. On a loop under an error bound, a line follows:
      Circumferences: 1000, 1001
  each solution's circumference, in the same order. With --json, one JSON object
  instead: solutions, deviations, visited_nodes, stopped_by, microseconds and
  options (the options the search was given; a seed of null was drawn from the
  clock). On a loop the object also holds circumferences, and the options hold
  "circle": true and "circumference", null when it was deduced from the arcs.

error bound:
  A distance d stands for any true distance within T + floor(R * d) of it, T the
  tolerance and R the relative tolerance. A bound that reaches the largest
  distance is refused.

exit codes:
  0    solved, whether or not solutions were found
  1    bad input: a file that cannot be read, a value that is no decimal integer,
       a 0 or one too large, a count of distances that is not n(n-1)/2 (on a loop,
       n(n-1)), arcs that do not pair up into one circumference (or into the one
       given), an error bound that reaches the largest distance; or memory ran out
  2    bad options, among them --circumference without --circle
  130  interrupted (Ctrl-C)
"""


class InputError(Exception):
    """Input that holds no problem; its text follows "spanfold: " on standard error."""


class Parser(argparse.ArgumentParser):
    """argparse's parser, whose errors read "spanfold: ..." with a pointer to --help."""

    def error(self, message):
        self.exit(2, f"spanfold: {message}\nTry '{self.prog} --help' for more information.\n")


def integer(low, high):
    """An option's value: a decimal integer from low to high."""
    def convert(text):
        # The length check keeps int() away from huge strings, which it refuses itself.
        if DIGITS.fullmatch(text) and len(text.lstrip("0")) <= len(str(high)):
            value = int(text)
            if low <= value <= high:
                return value
        raise argparse.ArgumentTypeError(f"'{text}' is not an integer from {low} to {high}")
    return convert


def fraction(text):
    """An option's value: a real number from 0 to below 1 (NaN is neither)."""
    try:
        value = float(text)
    except ValueError:
        value = float("nan")
    if not 0 <= value < 1:
        raise argparse.ArgumentTypeError(f"'{text}' is not a number from 0 to below 1")
    return value


def build_parser():
    parser = Parser(
        prog=PROG, formatter_class=argparse.RawDescriptionHelpFormatter, epilog=EPILOG,
        description="Solves the partial digest (turnpike) problem: finds every point set on\n"
                    "a line, placed from 0, whose pairwise distances are the given ones; with\n"
                    "--circle, every point set on a loop whose arcs are the given ones.")
    parser.add_argument("files", nargs="*", metavar="FILE",
                        help="a file of distances; - or none: standard input")
    bound = parser.add_argument_group("error bound of measured distances")
    bound.add_argument("--tolerance", type=integer(0, MOST_DISTANCE), default=0, metavar="T",
                       help="each distance may be off by T (default 0: exact)")
    bound.add_argument("--relative-tolerance", type=fraction, default=0.0, metavar="R",
                       help="and by R times itself, rounded down, 0 <= R < 1 (default 0)")
    loop = parser.add_argument_group("points on a loop")
    loop.add_argument("--circle", action="store_true",
                      help="the values are the arcs between points on a loop, both ways round")
    loop.add_argument("--circumference", type=integer(1, MOST_DISTANCE), metavar="L",
                      help="the loop's circumference (default: the smallest arc plus the "
                           "largest)")
    search = parser.add_argument_group("search")
    search.add_argument("--max-solutions", type=integer(1, MOST_COUNT), metavar="N",
                        help="stop once N solutions are found")
    search.add_argument("--max-nodes", type=integer(1, MOST_COUNT), metavar="N",
                        help="stop once N search nodes are visited")
    search.add_argument("--seed", type=integer(0, MOST_COUNT), metavar="S",
                        help="the first state of the generator that orders the search's trials "
                             "(default: drawn from the clock)")
    search.add_argument("--threads", type=integer(1, MOST_COUNT), metavar="N",
                        help="threads the search may use (default: SPANFOLD_THREADS, or all "
                             "the processors)")
    output = parser.add_argument_group("output")
    output.add_argument("--json", action="store_true", help="write the result as one JSON object")
    output.add_argument("--version", action="version", version=f"spanfold {__version__}")
    return parser


def read_source(data, label, values):
    """Appends the distances of one input to values; returns whether a line held anything."""
    text = data.decode("utf-8", errors="replace")
    anything = False
    for number, line in enumerate(text.split("\n"), 1):
        if line.rstrip("\r"):
            anything = True
        for token in DELIMITERS.split(line):
            if not token:
                continue
            if not DIGITS.fullmatch(token):
                raise InputError(f"{label}:{number}: not a decimal integer: '{token}'")
            # Past 20 digits a value is too large whatever it is; solve says so.
            values.append(int(token) if len(token.lstrip("0")) <= 20 else MOST_DISTANCE + 1)
    return anything


def read_problem(names, stdin):
    """The distances of the files named, in order, standard input for - or for no name."""
    values = []
    anything = False
    for name in names or ["-"]:
        if name == "-":
            if stdin is None:
                raise InputError("standard input is closed")
            data, label = stdin.read(), "standard input"
        else:
            try:
                with open(name, "rb") as file:
                    data = file.read()
            except OSError as error:
                raise InputError(f"{name}: {error.strerror or error}") from None
            label = name
        anything |= read_source(data, label, values)
    if not anything:
        raise InputError("no problem data")
    return values


def tolerant(options):
    return options["tolerance"] != 0 or options["relative_tolerance"] != 0


def format_points(points):
    return "{" + ", ".join(str(p) for p in points) + "}"


def text_report(result, options):
    """The spanfold program's report, with the deviations after it when a bound was set (and
    on a loop the circumferences)."""
    count = len(result.solutions)
    if count:
        lines = [f"Found {count} solution{'' if count == 1 else 's'}:", ""]
        lines += [format_points(points) for points in result.solutions]
    else:
        lines = ["No solutions found."]
    time = f"{result.microseconds} microsecs" if result.microseconds else "-"
    lines += ["", f"Visited nodes:    {result.visited_nodes}", f"Computation time: {time}"]
    if count and tolerant(options):
        lines += ["", "Largest deviations: " + ", ".join(str(d) for d in result.deviations)]
        if options.get("circle"):
            lines += ["Circumferences: " + ", ".join(str(c) for c in result.circumferences)]
    return "\n".join(lines) + "\n"


def json_report(result, options):
    report = {
        "solutions": [list(points) for points in result.solutions],
        "deviations": list(result.deviations),
    }
    if options.get("circle"):
        report["circumferences"] = list(result.circumferences)
    report.update({
        "visited_nodes": result.visited_nodes,
        "stopped_by": result.stopped_by,
        "microseconds": result.microseconds,
        "options": options,
    })
    return json.dumps(report) + "\n"


def parse_arguments(argv):
    """The parsed arguments, the options that go together checked as the parser checks one."""
    parser = build_parser()
    args = parser.parse_args(argv)
    if args.circumference is not None and not args.circle:
        parser.error("argument --circumference: not allowed without argument --circle")
    return args


def run(args):
    distances = read_problem(args.files, sys.stdin.buffer if sys.stdin else None)
    names = SOLVE_OPTIONS + (LOOP_OPTIONS if args.circle else ())
    options = {name: getattr(args, name) for name in names}
    result = solve(distances, **options)
    sys.stdout.write(json_report(result, options) if args.json else text_report(result, options))
    sys.stdout.flush()
    # Without a node limit the search ends at the most nodes it can count: a search ended
    # there looks complete, and is not.
    if result.stopped_by == "node_count":
        print(f"spanfold: the search stopped at {MOST_COUNT} visited nodes, the most it can "
              "count; other solutions may exist", file=sys.stderr)


def main(argv=None):
    """Runs the command line; returns the exit code."""
    try:
        run(parse_arguments(argv))
        return 0
    except KeyboardInterrupt:
        print("spanfold: interrupted", file=sys.stderr)
        return 130
    except BrokenPipeError:
        # The reader has gone (`| head`): nothing more to say to it, nor at exit.
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
        return 1
    except MemoryError:
        print("spanfold: bad allocation", file=sys.stderr)
        return 1
    except InputError as error:
        print(f"spanfold: {error}", file=sys.stderr)
        return 1
    # solve's ValueError for distances that are no problem or a bound too large, its
    # RuntimeError for a clock that cannot be read, and a report that cannot be written.
    except (ValueError, RuntimeError, OSError) as error:
        print(f"spanfold: {error}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
