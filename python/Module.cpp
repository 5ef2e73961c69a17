// SPDX-License-Identifier: MIT
// The compiled part of the Python package spanfold, spanfold._spanfold: a thin layer over the
// library's interface (include/spanfold/spanfold.hpp), which the package's __init__.py
// re-exports. It turns Python's values into the library's, solves without the interpreter's
// lock, so that other threads run on and several solves run at once, and hands back a small
// result object whose printed form a person can read.
//
// The library's errors come out as Python's by pybind11's standard translation of their
// standard bases: InvalidInput and InvalidOption as ValueError, TimerUnavailable as
// RuntimeError, each with its message; memory that runs out, in the library or here, as
// MemoryError "bad allocation".
#include <pybind11/pybind11.h>

#include <cstdint>
#include <exception>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "python/IntegerSequence.hpp"
#include "python/InterruptPoll.hpp"
#include "spanfold/spanfold.hpp"

namespace py = pybind11;

namespace spanfold::python {
namespace {

// A solve's outcome as Python sees it.
struct PyResult {
    py::list solutions;       // of tuples of int
    py::list deviations;      // of int, one per solution
    py::list circumferences;  // of int, one per solution on a loop; empty on a line
    std::uint64_t visitedNodes;
    py::object stoppedBy;  // None or the name of the limit
    std::uint64_t microseconds;
    bool tolerant;  // an error bound was given: the printed form shows the deviations
    bool circle;    // a loop's: the printed form shows the circumferences
};

py::object stopReasonName(StopReason reason) {
    switch (reason) {
        case StopReason::none:
            return py::none();
        case StopReason::maxSolutions:
            return py::str("max_solutions");
        case StopReason::maxNodes:
            return py::str("max_nodes");
        case StopReason::nodeCount:
            return py::str("node_count");
        case StopReason::callback:
            return py::str("callback");
    }
    return py::none();
}

// A count option: None, or an integer from `low` to 4294967295.
std::optional<std::uint32_t> countOption(py::handle value, const char* name, std::uint32_t low) {
    if (value.is_none()) return std::nullopt;
    const std::string range =
        std::string(name) + " must be from " + std::to_string(low) + " to 4294967295, or None";
    if (!PyIndex_Check(value.ptr())) throw py::type_error(range);
    const auto index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
    if (!index) throw py::error_already_set();
    int overflow = 0;
    const long long count = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
    if (count == -1 && PyErr_Occurred() != nullptr) throw py::error_already_set();
    if (overflow != 0 || count < static_cast<long long>(low) ||
        count > static_cast<long long>(std::numeric_limits<std::uint32_t>::max())) {
        throw py::value_error(range);
    }
    return static_cast<std::uint32_t>(count);
}

// An integer from 0 to 18446744073709551615: TypeError `range` for a value that is no
// integer, ValueError `range` for one out of that range.
std::uint64_t unsigned64(py::handle value, const char* range) {
    if (!PyIndex_Check(value.ptr())) throw py::type_error(range);
    const auto index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
    if (!index) throw py::error_already_set();
    const unsigned long long number = PyLong_AsUnsignedLongLong(index.ptr());
    if (number == static_cast<unsigned long long>(-1) && PyErr_Occurred() != nullptr) {
        // A negative integer or one past 64 bits.
        if (!PyErr_ExceptionMatches(PyExc_OverflowError)) throw py::error_already_set();
        PyErr_Clear();
        throw py::value_error(range);
    }
    return number;
}

// The absolute error bound: an integer from 0 to 18446744073709551615.
std::uint64_t toleranceOption(py::handle value) {
    return unsigned64(value, "tolerance must be an integer from 0 to 18446744073709551615");
}

// A loop's circumference, for solve: None (deduced from the arcs) or an integer. A 0 is handed
// on, for the library to refuse with its own message.
std::optional<std::uint64_t> circumferenceOption(py::handle value) {
    if (value.is_none()) return std::nullopt;
    return unsigned64(value,
                      "circumference must be an integer from 1 to 18446744073709551615, "
                      "or None");
}

// A switch: True or False. Anything else is refused rather than read for its truth, so that a
// string such as "no" does not turn it on.
bool flagOption(py::handle value, const char* name) {
    if (!PyBool_Check(value.ptr())) throw py::type_error(std::string(name) + " must be a bool");
    return value.ptr() == Py_True;
}

// The relative error bound: a real number from 0 to below 1, given as an int, a float or
// anything else that converts to float the way float() converts numbers (a NumPy scalar, a
// Fraction). A bool is refused: True would be read as 1, and False is more likely a mistake
// than a bound. Strings are refused too, which float() would parse.
double relativeToleranceOption(py::handle value) {
    const char* range = "relative_tolerance must be a real number from 0 to below 1";
    if (PyBool_Check(value.ptr()) || PyUnicode_Check(value.ptr()) || PyBytes_Check(value.ptr())) {
        throw py::type_error(range);
    }
    const double fraction = PyFloat_AsDouble(value.ptr());
    if (fraction == -1.0 && PyErr_Occurred() != nullptr) {
        if (PyErr_ExceptionMatches(PyExc_TypeError)) {
            PyErr_Clear();
            throw py::type_error(range);
        }
        // An integer too large for a float.
        if (!PyErr_ExceptionMatches(PyExc_OverflowError)) throw py::error_already_set();
        PyErr_Clear();
        throw py::value_error(range);
    }
    // NaN fails both comparisons and is refused with the rest.
    if (!(fraction >= 0.0 && fraction < 1.0)) throw py::value_error(range);
    return fraction;
}

// One deviation per solution. A library that measures none while the distances are exact
// gives zeros; any other count than one per solution would pair solutions with the wrong
// deviations, and is reported rather than passed on.
py::list deviationsOf(const Result& result, const Options& options) {
    const bool exact = options.tolerance == 0 && options.relativeTolerance == 0.0;
    py::list deviations(result.solutions.size());
    if (result.deviations.empty() && exact) {
        for (std::size_t i = 0; i < result.solutions.size(); ++i) deviations[i] = py::int_(0);
        return deviations;
    }
    if (result.deviations.size() != result.solutions.size()) {
        throw std::runtime_error("the library gave " + std::to_string(result.deviations.size()) +
                                 " deviations for " + std::to_string(result.solutions.size()) +
                                 " solutions");
    }
    for (std::size_t i = 0; i < result.deviations.size(); ++i) {
        deviations[i] = py::int_(result.deviations[i]);
    }
    return deviations;
}

py::list listOf(const std::vector<std::uint64_t>& values) {
    py::list list(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) list[i] = py::int_(values[i]);
    return list;
}

PyResult solveDistances(py::handle distances, py::handle maxSolutions, py::handle maxNodes,
                        py::handle seed, py::handle threads, py::handle tolerance,
                        py::handle relativeTolerance, py::handle circle, py::handle circumference) {
    Options options{.maxSolutions = countOption(maxSolutions, "max_solutions", 1),
                    .maxNodes = countOption(maxNodes, "max_nodes", 1),
                    .seed = countOption(seed, "seed", 0),
                    .threads = countOption(threads, "threads", 1),
                    .tolerance = toleranceOption(tolerance),
                    .relativeTolerance = relativeToleranceOption(relativeTolerance),
                    .circle = flagOption(circle, "circle"),
                    .circumference = circumferenceOption(circumference)};
    const std::vector<std::uint64_t> values = unsignedValues(distances, "distances");
    InterruptPoll poll;
    options.progress = [&poll](std::uint64_t visitedNodes, std::uint64_t solutions) {
        return poll(visitedNodes, solutions);
    };
    Result result;
    {
        const py::gil_scoped_release unlocked;
        result = solve(values, options);
    }
    poll.raiseIfInterrupted();
    PyResult converted{.solutions = py::list(),
                       .deviations = deviationsOf(result, options),
                       .circumferences = listOf(result.circumferences),
                       .visitedNodes = result.visitedNodes,
                       .stoppedBy = stopReasonName(result.stoppedBy),
                       .microseconds = result.microseconds,
                       .tolerant = options.tolerance != 0 || options.relativeTolerance != 0.0,
                       .circle = options.circle};
    for (const std::vector<std::uint64_t>& points : result.solutions) {
        py::tuple solution(points.size());
        for (std::size_t i = 0; i < points.size(); ++i) solution[i] = py::int_(points[i]);
        converted.solutions.append(std::move(solution));
    }
    return converted;
}

py::list pairwiseDistances(py::handle points) {
    const std::vector<std::uint64_t> positions = positionsFromZero(points, "points");
    std::vector<std::uint64_t> values;
    {
        const py::gil_scoped_release unlocked;
        values = distances(positions);
    }
    return listOf(values);
}

// The points stay where they are: on a loop a position is read against the circumference, so
// the points are not moved to start at 0 as distances() moves them.
py::list loopArcs(py::handle points, py::handle circumference) {
    const std::uint64_t loop = unsigned64(
        circumference, "circumference must be an integer from 1 to 18446744073709551615");
    // The library gives no arcs for no points on any loop; a loop of 0 is refused here as
    // solve refuses it, whatever the points.
    if (loop == 0) throw InvalidOption("circumference must be positive");
    const std::vector<std::uint64_t> positions = unsignedValues(points, "points");
    std::vector<std::uint64_t> values;
    {
        const py::gil_scoped_release unlocked;
        values = arcs(positions, loop);
    }
    return listOf(values);
}

// Result(solutions=[(0, 2, 5), (0, 3, 5)], visited_nodes=3, stopped_by=None, microseconds=8),
// with long lists and tuples cut short by reprlib as Python's own tools cut them. The
// deviations follow the solutions only when an error bound was given: of exact distances
// they are all 0 and say nothing. The circumferences follow them on a loop.
std::string reprOf(const PyResult& result) {
    py::object shortened = py::module_::import("reprlib").attr("Repr")();
    shortened.attr("maxlist") = 10;
    shortened.attr("maxtuple") = 12;
    std::string text =
        "Result(solutions=" + shortened.attr("repr")(result.solutions).cast<std::string>();
    if (result.tolerant) {
        text += ", deviations=" + shortened.attr("repr")(result.deviations).cast<std::string>();
    }
    if (result.circle) {
        text +=
            ", circumferences=" + shortened.attr("repr")(result.circumferences).cast<std::string>();
    }
    return text + ", visited_nodes=" + std::to_string(result.visitedNodes) +
           ", stopped_by=" + py::repr(result.stoppedBy).cast<std::string>() +
           ", microseconds=" + std::to_string(result.microseconds) + ")";
}

}  // namespace
}  // namespace spanfold::python

PYBIND11_MODULE(_spanfold, module) {
    using namespace spanfold::python;
    // Each docstring opens with the call as a user writes it; pybind11's own signature would
    // name C++ types.
    py::options options;
    options.disable_function_signatures();
    module.doc() =
        "The compiled part of the package spanfold, which re-exports all of it: import\n"
        "spanfold rather than this module.";
    module.attr("__version__") = SPANFOLD_VERSION;
    py::register_exception_translator([](std::exception_ptr thrown) {
        try {
            if (thrown) std::rethrow_exception(thrown);
        } catch (const std::bad_alloc&) {
            PyErr_SetString(PyExc_MemoryError, spanfold::OutOfMemory().what());
        }
    });

    py::class_<PyResult>(module, "Result", "The outcome of one solve.")
        .def_readonly("solutions", &PyResult::solutions,
                      "The distinct solutions, each a tuple of the ascending positions of its\n"
                      "points from 0, in the order the spanfold program's report lists them\n"
                      "(ascending). The mirror image of a solution is a solution of its own.\n"
                      "On a loop (circle=True), each class of sets under rotation and\n"
                      "reflection is listed once, as its lexicographically smallest placement\n"
                      "with a point at 0.")
        .def_readonly("deviations", &PyResult::deviations,
                      "For each solution, in the same order, its largest deviation: the\n"
                      "smallest D for which its distances can be matched one to one with the\n"
                      "given distances, each within D and within that distance's error bound.\n"
                      "All 0 when no error bound was given.")
        .def_readonly("circumferences", &PyResult::circumferences,
                      "On a loop (circle=True), each solution's circumference, in the same\n"
                      "order: the one circumference of exact arcs, or under an error bound the\n"
                      "one each solution fits on. Empty on a line.")
        .def_readonly("visited_nodes", &PyResult::visitedNodes,
                      "Search nodes visited, at most 4294967295.")
        .def_readonly("stopped_by", &PyResult::stoppedBy,
                      "None when the whole search tree was searched and every solution found;\n"
                      "otherwise what ended the search early, so that other solutions may\n"
                      "exist: \"max_solutions\", \"max_nodes\", or \"node_count\" when no\n"
                      "max_nodes was given and the search visited 4294967295 nodes, the most\n"
                      "it can count.")
        .def_readonly("microseconds", &PyResult::microseconds,
                      "The computation time, as the spanfold program reports it.")
        .def("__repr__", &reprOf);

    module.def("solve", &solveDistances, py::arg("distances"), py::kw_only(),
               py::arg("max_solutions") = py::none(), py::arg("max_nodes") = py::none(),
               py::arg("seed") = py::none(), py::arg("threads") = py::none(),
               py::arg("tolerance") = 0, py::arg("relative_tolerance") = 0.0,
               py::arg("circle") = false, py::arg("circumference") = py::none(),
               "solve(distances, *, max_solutions=None, max_nodes=None, seed=None, threads=None,\n"
               "      tolerance=0, relative_tolerance=0.0, circle=False, circumference=None)\n"
               "      -> Result\n\n"
               "Finds the point sets, placed from 0, whose pairwise distances are exactly\n"
               "`distances`: any iterable of integers from 1 to 18446744073709551615, in any\n"
               "order, or a NumPy array of integers.\n\n"
               "max_solutions and max_nodes (1 to 4294967295) stop the search once that many\n"
               "solutions are stored or nodes visited. seed (0 to 4294967295) is the first\n"
               "state of the generator that orders the search's trials: the same seed gives\n"
               "the same result, and the one the spanfold program gives from that state;\n"
               "None draws it from the clock. threads (1 or more) is how many threads the\n"
               "search may use, its own included; more than the processors the process may\n"
               "use means all of them. None: SPANFOLD_THREADS, or all the processors. The\n"
               "result is the same with any number; solving many problems at once, one per\n"
               "thread, wants threads=1.\n\n"
               "tolerance (an integer from 0 to 18446744073709551615) and relative_tolerance\n"
               "(a real number from 0 to below 1) bound the error of measured distances: a\n"
               "distance d stands for any true distance within tolerance +\n"
               "floor(relative_tolerance * d) of it. A point set then fits when its distances\n"
               "can be matched one to one with the given ones, each within its bound; every\n"
               "fit is reported up to near-copies (two reported solutions differ somewhere by\n"
               "more than the largest bound), and Result.deviations gives each one's largest\n"
               "deviation. With both 0, the default, the distances are exact and the search is\n"
               "the program's. A bound that reaches the largest distance is refused.\n\n"
               "circle=True solves for points on a loop instead: the distances are the\n"
               "n(n-1) clockwise arcs between the ordered pairs of distinct points, the two\n"
               "arcs of each pair adding up to the loop's circumference L (see arcs). L is\n"
               "circumference (an integer from 1), or, when None, the smallest arc plus the\n"
               "largest. A solution is a set of positions on [0, L) with a point at 0; sets\n"
               "that a rotation or a reflection of the loop maps onto each other are one\n"
               "solution, listed once as the class representative: its lexicographically\n"
               "smallest placement with a point at 0. max_solutions counts such classes. On a\n"
               "loop the search is single-threaded, whatever threads says; a circumference\n"
               "without circle is refused. Under an error bound, L is measured too: any\n"
               "circumference to which the arcs pair up within their bounds, or the one given.\n"
               "A set fits on a loop of L when its arcs match the given ones within their\n"
               "bounds, and Result.circumferences gives each solution's L. Every fit has a\n"
               "rotation or reflection within three times the largest bound, at every point\n"
               "and in L, of one of a reported solution.\n\n"
               "The search runs without the interpreter's lock, so other threads run on and\n"
               "solves in several threads run at once; in the main thread, Ctrl-C stops it\n"
               "within a tenth of a second with KeyboardInterrupt.\n\n"
               "Raises ValueError for distances that cannot be a problem (\"invalid number of\n"
               "distances\", \"all input values must be positive integers\", \"input values\n"
               "invalid or too large\"; on a loop also \"arcs do not pair up into one\n"
               "circumference\" or \"... into the given circumference\") or an option out of\n"
               "range or that does not go with the others, TypeError for distances that are\n"
               "not iterable or an option of the wrong type, and MemoryError (\"bad\n"
               "allocation\") when memory runs out.");

    module.def("distances", &pairwiseDistances, py::arg("points"),
               "distances(points) -> list[int]\n\n"
               "The multiset of all pairwise distances of `points` (integers of any sign, in\n"
               "any order, or a NumPy array of integers), ascending: the problem whose\n"
               "solutions are the points moved to start at 0, and their mirror image.\n"
               "Equal points give a distance of 0, which solve refuses. Raises ValueError for\n"
               "a value that is no integer or points more than 18446744073709551615 apart.");

    module.def("arcs", &loopArcs, py::arg("points"), py::arg("circumference"),
               "arcs(points, circumference) -> list[int]\n\n"
               "The multiset of all clockwise arcs between ordered pairs of distinct `points`\n"
               "on a loop of `circumference` (an integer from 1), ascending: n(n-1) values,\n"
               "each pair's two arcs adding up to the circumference. The points are integers\n"
               "from 0 to below the circumference, in any order, or a NumPy array of\n"
               "integers; they are not moved. solve(arcs(points, L), circle=True) finds the\n"
               "class of the points under rotation and reflection of the loop, as its\n"
               "lexicographically smallest placement with a point at 0. Equal points give an\n"
               "arc of 0, which solve refuses. Raises ValueError for a value that is no\n"
               "integer from 0, a point not below the circumference (\"points must lie on the\n"
               "loop, below its circumference\") or a circumference of 0 (\"circumference\n"
               "must be positive\"), and TypeError for points that are not iterable or a\n"
               "circumference that is no integer.");
}
