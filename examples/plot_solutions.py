#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws the solutions of a map as points on a line, one line per solution, into a PNG; with
--circle, those of a map of a loop, one circle per solution.

    python3 examples/plot_solutions.py data/ecoli-k12-1.txt ecoli-k12-1.png
    python3 examples/plot_solutions.py --points 0 4 9 15 22 31 solutions.png
    python3 examples/plot_solutions.py --circle examples/loop-4361.txt loop-4361.png
    python3 examples/plot_solutions.py --circle --circumference 8 --points 0 1 2 5 loops.png

The map is a file in the spanfold program's form (its first non-empty line holds the
distances, or with --circle the arcs), or, with --points, a point set whose distances (or arcs
on a loop of --circumference) make the problem. A solution and its mirror image are drawn one
above the other, and said to be mirrors. On a loop a solution is its class under rotation and
reflection, drawn as the program reports it, its smallest placement with a point at 0: that
point at the top, positions running clockwise.
"""
import argparse
import math
import os
import re
import sys
import textwrap

import matplotlib

matplotlib.use("Agg")  # a file, never a window
import matplotlib.pyplot as plt  # noqa: E402 (after the choice of backend)

import spanfold  # noqa: E402

MOST_DRAWN = 8  # solutions drawn; a problem with more says so in the title
LOOPS_IN_A_ROW = 4
MOST_LABELLED = 24  # points of a loop labelled with their positions; more are drawn bare


def read_map(path):
    """The distances of the first non-empty line, cut at the program's delimiters."""
    with open(path, encoding="ascii") as text:
        for line in text:
            words = [w for w in re.split(r"[ \t\r\v,;]+", line.strip("\n")) if w]
            if words:
                return [int(w) for w in words]
    raise SystemExit(f"{path}: no problem line")


def mirror(points):
    width = points[-1]
    return tuple(sorted(width - p for p in points))


def draw(result, title, path):
    shown = result.solutions[:MOST_DRAWN]
    figure, axes = plt.subplots(figsize=(11, 1.2 + 0.55 * max(len(shown), 1)))
    if shown:
        axes.eventplot(shown, lineoffsets=range(len(shown)), linelengths=0.7, linewidths=0.6,
                       colors="tab:blue")
        for row, points in enumerate(shown):
            axes.hlines(row, 0, points[-1], colors="0.75", linewidth=0.6, zorder=0)
    labels = []
    for row, points in enumerate(shown):
        image = mirror(points)
        twin = next((i for i, other in enumerate(shown) if other == image and i != row), None)
        labels.append(f"{row + 1}" + (f" (mirror of {twin + 1})" if twin is not None else ""))
    axes.set_yticks(range(len(shown)), labels)
    axes.invert_yaxis()  # the first solution on top, as the report lists them
    axes.set_xlabel("position")
    axes.set_title(title, fontsize=10)
    axes.spines[["top", "right", "left"]].set_visible(False)
    figure.tight_layout()
    figure.savefig(path, dpi=120)
    plt.close(figure)


def draw_loops(result, length, title, path):
    """One circle per solution, its points at their angles from the top, clockwise, each
    labelled with its position outside the circle and each gap with its length inside."""
    shown = result.solutions[:MOST_DRAWN] or [()]
    columns = min(len(shown), LOOPS_IN_A_ROW)
    rows = math.ceil(len(shown) / columns)
    width = max(4.2 * columns, 6)
    figure, grid = plt.subplots(rows, columns, figsize=(width, 4.2 * rows + 0.4), squeeze=False)
    for index, axes in enumerate(grid.flat):
        axes.set_axis_off()
        if index >= len(shown):
            continue
        points = shown[index]
        axes.set_aspect("equal")
        axes.set_xlim(-1.4, 1.4)
        axes.set_ylim(-1.4, 1.4)
        axes.add_patch(plt.Circle((0, 0), 1, fill=False, color="0.7", linewidth=1))
        if len(shown) > 1:
            axes.text(0, -1.38, f"solution {index + 1}", ha="center", va="center", fontsize=9)
        if not points:
            axes.text(0, 0, "no solution", ha="center", va="center")
            continue

        def angle(position):
            return math.pi / 2 - 2 * math.pi * position / length

        angles = [angle(p) for p in points]
        axes.scatter([math.cos(a) for a in angles], [math.sin(a) for a in angles], s=24,
                     color="tab:blue", zorder=3)
        if len(points) <= MOST_LABELLED:
            ends = list(points[1:]) + [length]
            for p, end, a in zip(points, ends, angles):
                axes.text(1.18 * math.cos(a), 1.18 * math.sin(a), str(p), ha="center",
                          va="center", fontsize=8)
                middle = angle((p + end) / 2)
                axes.text(0.82 * math.cos(middle), 0.82 * math.sin(middle), str(end - p),
                          ha="center", va="center", fontsize=7, color="0.45")
        axes.text(0, 0, f"L = {length:,}", ha="center", va="center", fontsize=9, color="0.3")
    figure.suptitle("\n".join(textwrap.wrap(title, int(width * 9.5))), fontsize=10)
    figure.tight_layout()
    figure.savefig(path, dpi=90)
    plt.close(figure)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("source", nargs="+",
                        help="a map file, or with --points the positions of the points")
    parser.add_argument("png", help="the picture to write")
    parser.add_argument("--points", action="store_true", help="the source is a point set")
    parser.add_argument("--circle", action="store_true",
                        help="the map is of a loop: the values are arcs both ways round")
    parser.add_argument("--circumference", type=int, default=None,
                        help="the loop's length (needed with --points; otherwise the smallest "
                             "arc plus the largest)")
    parser.add_argument("--max-nodes", type=int, default=None, help="stop the search there")
    parser.add_argument("--seed", type=int, default=0, help="the search's first state")
    args = parser.parse_args()
    if args.circumference is not None and not args.circle:
        parser.error("--circumference needs --circle")
    if args.circle and args.points and args.circumference is None:
        parser.error("--circle --points needs --circumference")

    if args.points:
        if args.circle:
            distances = spanfold.arcs([int(p) for p in args.source], args.circumference)
        else:
            distances = spanfold.distances(int(p) for p in args.source)
        name = "points " + " ".join(args.source) if len(args.source) <= 12 else \
            f"{len(args.source)} points"
    else:
        if len(args.source) != 1:
            parser.error("one map file")
        distances = read_map(args.source[0])
        name = os.path.basename(args.source[0])
    if args.circle:
        # As solve deduces it; no arcs is one point, on a loop of any length.
        length = args.circumference or (min(distances) + max(distances) if distances else 1)
        result = spanfold.solve(distances, max_nodes=args.max_nodes, seed=args.seed,
                                circle=True, circumference=args.circumference)
        name += f" on a loop of {length:,}"
    else:
        result = spanfold.solve(distances, max_nodes=args.max_nodes, seed=args.seed)

    count = len(result.solutions)
    title = (f"{name}: {count} solution{'s' if count != 1 else ''}"
             + (f" of {len(result.solutions[0])} points" if count else "")
             + f", {result.visited_nodes:,} nodes visited"
             + (f", stopped by {result.stopped_by}" if result.stopped_by else "")
             + (f"; the first {MOST_DRAWN} drawn" if count > MOST_DRAWN else ""))
    if args.circle:
        draw_loops(result, length, title, args.png)
    else:
        draw(result, title, args.png)
    print(f"{args.png}: {title}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
