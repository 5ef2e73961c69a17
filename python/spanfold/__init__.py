# SPDX-License-Identifier: MIT
"""Solves the partial digest (turnpike) problem: from the multiset of all pairwise distances of
points on a line, finds every point set, placed from 0, with exactly those distances, or, with
an error bound, with distances that fit measured ones. With circle=True it finds the points of a
loop instead, each set once up to rotation and reflection, from the arcs between them both ways
round.

    >>> import spanfold
    >>> spanfold.solve(spanfold.distances([0, 2, 5])).solutions
    [(0, 2, 5), (0, 3, 5)]
    >>> spanfold.solve(spanfold.arcs([0, 5, 7], 8), circle=True).solutions
    [(0, 1, 3)]

`python3 -m spanfold` solves the distances of files or standard input from the command line.
"""
from ._spanfold import Result, __version__, arcs, distances, solve

# The compiled module's names are this package's: help() and repr() say spanfold.Result.
Result.__module__ = __name__

__all__ = ["Result", "arcs", "distances", "solve", "__version__"]
