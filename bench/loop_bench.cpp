// SPDX-License-Identifier: MIT
// Points on a loop: how long the circular solve (Options::circle) takes, how many nodes it
// visits and how much memory it holds, on generated loops (see loop_instance.hpp), and whether
// it finds the true class. Everything goes through the library's spanfold::solve.
//
// Usage: loop_bench [--rows LIST] [--instances K] [--quick] [--seed S] [--max-nodes N]
//                   [--max-seconds S] [--infer-circumference]
//
// LIST is a comma-separated list of groups and rows:
//   n100     loop:100:1000000, 20 instances
//   n1000    loop:1000:1000000000, 5 instances
//   hard     loop-clustered:N:1000000000 for N = 11, 13, 16, 18 and 21, 3 instances each
//   all      the three above (the default)
//   n10000   loop:10000:10000000000000, 1 instance: some seconds and 3 GB; run only when named
//            (on a loop of 10^9 one value in ten would be an arc, and the search's first
//            nodes would try hundreds of thousands of points that fit by chance)
//   FAMILY:N:L[:K]   K instances of generate_instance FAMILY N L SEED (loop or loop-clustered)
// K, --instances and --quick set the instances of a row, in that order of precedence; --quick
// runs 5 of the n100 row, 1 of the others, and 3 of rows given alone.
//
// Instance i of a row is generate_instance FAMILY N L S+i, S being --seed (default 1), and
// solve is given the low 32 bits of S+i as its seed, so every run is made again the same. The
// solve is told the circumference L unless --infer-circumference is given, when it takes the
// smallest arc plus the largest.
//
// A solve visits at most --max-nodes nodes (default 0: no cap) and runs for about
// --max-seconds at most (default 600; 0: no limit; checked each time solve reports progress);
// runs either stops are counted in the last column. One still running after twice
// --max-seconds and 10 s more ends the benchmark, naming its row and instance on a # line,
// with exit status 3.
//
// Output: a comment line with the settings, a header and one line per row:
//   row         the row, as --rows takes it
//   n L         the points and the circumference
//   inst        instances run
//   recov       instances whose true class is among the solutions: some reported solution
//               is the lexicographically smallest of the 2n placements of the true points
//               with a point at 0
//   wrong       reported solutions that are not a set of n points ascending from 0 below L,
//               are not the smallest placement of their own class, repeat another, or whose
//               arcs are not the input's
//   med_ms max_ms   median and largest wall-clock time of solve, in milliseconds
//   med_nodes   median count of visited nodes (placements), and per point
//   med_sols    median count of reported solutions
//   peak_MB     the largest peak resident memory of the process during a solve, in MB (on
//               Linux the peak is reset before each solve, so a row's figure is its own;
//               the arcs the caller holds, 8 n (n - 1) bytes, are part of it)
//   stops       how many solves ended otherwise than by a finished search (maxNodes:3,
//               timeout:1, ...) or threw (error:1); - when none did
// Errors are described on lines starting with #, after their row. The exit status is 1 when a
// row could not run, a solution was wrong or a finished search missed the true class.
#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <spanfold/spanfold.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "loop_instance.hpp"

namespace {

using Points = std::vector<std::uint64_t>;

struct Settings {
    std::vector<std::string> rows;
    std::optional<std::uint32_t> instances;
    bool quick = false;
    std::uint64_t seed = 1;
    std::uint32_t maxNodes = 0;
    double maxSeconds = 600.0;
    bool inferCircumference = false;
};

struct Row {
    std::string name;
    std::string family;
    std::uint32_t n = 0;
    std::uint64_t circumference = 0;
    std::uint32_t instances = 0;
};

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    if (!text.empty() && text.back() == separator) parts.emplace_back();
    return parts;
}

std::uint64_t parseNumber(const std::string& text, const std::string& what) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        throw std::invalid_argument(what + ": not a number: " + text);
    }
    return value;
}

std::uint32_t parseCount(const std::string& text, const std::string& what) {
    const std::uint64_t value = parseNumber(text, what);
    if (value == 0 || value > 0xffffffffu) throw std::invalid_argument(what + " out of range");
    return static_cast<std::uint32_t>(value);
}

// The rows of one --rows item, with the instances its group runs by default and in quick mode.
struct Planned {
    std::string spec;
    std::uint32_t instances;
    std::uint32_t quick;
};

std::vector<Planned> expand(const std::string& item) {
    std::vector<Planned> rows;
    if (item == "n100" || item == "all") rows.push_back({"loop:100:1000000", 20, 5});
    if (item == "n1000" || item == "all") rows.push_back({"loop:1000:1000000000", 5, 1});
    if (item == "hard" || item == "all") {
        for (int n : {11, 13, 16, 18, 21}) {
            rows.push_back({"loop-clustered:" + std::to_string(n) + ":1000000000", 3, 1});
        }
    }
    if (item == "n10000") rows.push_back({"loop:10000:10000000000000", 1, 1});
    if (rows.empty()) rows.push_back({item, 3, 3});
    return rows;
}

Row parseRow(const Planned& planned, const Settings& settings) {
    const std::vector<std::string> f = split(planned.spec, ':');
    Row row;
    row.name = planned.spec;
    if ((f.size() != 3 && f.size() != 4) || !spanfold::bench::isLoopFamily(f[0])) {
        throw std::invalid_argument("unknown row or group: " + row.name);
    }
    row.family = f[0];
    row.n = parseCount(f[1], "N");
    row.circumference = parseNumber(f[2], "L");
    // Draw the first instance now, so a row that cannot be drawn is refused before any runs.
    spanfold::bench::makeLoopFamily({row.family, f[1], f[2], std::to_string(settings.seed)});
    if (f.size() == 4) {
        row.instances = parseCount(f[3], "K");
    } else if (settings.instances) {
        row.instances = *settings.instances;
    } else {
        row.instances = settings.quick ? planned.quick : planned.instances;
    }
    return row;
}

// ---- Memory --------------------------------------------------------------------------------

// Starts a new peak of resident memory where Linux allows it (/proc/self/clear_refs); false
// where it does not, and the peak stays the process's.
bool resetPeakMemory() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5\n";
    out.flush();
    return static_cast<bool>(out);
}

// The peak resident memory since the last reset (VmHWM), or the process's (ru_maxrss), in MB.
double peakMemoryMegabytes() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// ---- Running -------------------------------------------------------------------------------

const char* stopName(spanfold::StopReason reason) {
    switch (reason) {
        case spanfold::StopReason::none:
            return "none";
        case spanfold::StopReason::maxSolutions:
            return "maxSolutions";
        case spanfold::StopReason::maxNodes:
            return "maxNodes";
        case spanfold::StopReason::nodeCount:
            return "nodeCount";
        case spanfold::StopReason::callback:  // the only callback here is the time limit's
            return "timeout";
    }
    return "unknown";
}

double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

struct Tally {
    std::uint32_t instances = 0;
    std::uint32_t recovered = 0;
    std::uint64_t wrong = 0;
    std::uint32_t missed = 0;  // finished searches without the true class
    std::vector<double> milliseconds;
    std::vector<double> nodes;
    std::vector<double> solutionCounts;
    double peakMegabytes = 0.0;
    std::map<std::string, std::uint32_t> stops;
    std::vector<std::string> errors;

    void note(std::string error) {
        if (errors.size() < 3) errors.push_back(std::move(error));
    }
};

// Ends the process when a solve outlasts its deadline: the last resort against a search that
// neither honours the node cap nor calls back.
class Watchdog {
public:
    explicit Watchdog(double seconds) : limit_(seconds) {
        if (seconds > 0.0) thread_ = std::thread([this] { watch(); });
    }
    ~Watchdog() {
        if (!thread_.joinable()) return;
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        changed_.notify_one();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    void arm(std::string what) {
        if (!thread_.joinable()) return;
        {
            std::lock_guard lock(mutex_);
            what_ = std::move(what);
            deadline_ = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(limit_);
        }
        changed_.notify_one();
    }
    void disarm() {
        if (!thread_.joinable()) return;
        std::lock_guard lock(mutex_);
        deadline_.reset();
    }

private:
    void watch() {
        std::unique_lock lock(mutex_);
        while (!done_) {
            if (!deadline_) {
                changed_.wait(lock);
            } else if (changed_.wait_until(lock, *deadline_) == std::cv_status::timeout &&
                       deadline_ && std::chrono::steady_clock::now() >= *deadline_) {
                std::printf("# %s: solve still running after %.0f s; stopping\n", what_.c_str(),
                            limit_.count());
                std::fflush(stdout);
                std::_Exit(3);
            }
        }
    }

    std::chrono::duration<double> limit_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<std::chrono::steady_clock::time_point> deadline_;
    std::string what_;
    bool done_ = false;
    std::thread thread_;
};

spanfold::Options solveOptions(const Settings& settings, std::uint64_t circumference,
                               std::uint64_t seed) {
    spanfold::Options options;
    options.circle = true;
    if (!settings.inferCircumference) options.circumference = circumference;
    if (settings.maxNodes != 0) options.maxNodes = settings.maxNodes;
    options.seed = static_cast<std::uint32_t>(seed);
    if (settings.maxSeconds > 0.0) {
        const auto start = std::chrono::steady_clock::now();
        const std::chrono::duration<double> limit(settings.maxSeconds);
        options.progress = [start, limit](std::uint64_t, std::uint64_t) {
            return std::chrono::steady_clock::now() - start < limit;
        };
    }
    return options;
}

// Why a reported solution is wrong, or nothing when it is a class of the input: n points
// ascending from 0 below L, the smallest placement of its own class, with the input's arcs.
// The true class needs no arcs of its own: it is the truth's placement.
std::optional<std::string> fault(const Points& solution, const Points& truth, const Points& input,
                                 std::uint64_t circumference) {
    if (solution.size() != truth.size()) return "a solution of " + std::to_string(solution.size());
    if (solution.empty()) return std::nullopt;
    if (solution.front() != 0) return "a solution not starting at 0";
    for (std::size_t i = 1; i < solution.size(); ++i) {
        if (solution[i] <= solution[i - 1]) return "a solution not strictly ascending";
    }
    if (solution.back() >= circumference) return "a solution reaching past the loop";
    if (spanfold::bench::canonicalPlacement(solution, circumference) != solution) {
        return "a solution not the smallest placement of its class";
    }
    if (solution != truth && spanfold::bench::loopArcs(solution, circumference) != input) {
        return "a solution whose arcs are not the input's";
    }
    return std::nullopt;
}

void runInstance(const Row& row, std::uint64_t seed, const Settings& settings, Watchdog& watchdog,
                 Tally& tally) {
    const spanfold::bench::LoopInstance instance =
        spanfold::bench::makeLoopFamily({row.family, std::to_string(row.n),
                                         std::to_string(row.circumference), std::to_string(seed)});
    const std::uint64_t l = instance.circumference;
    const Points input = spanfold::arcs(instance.points, l);
    ++tally.instances;
    spanfold::Result result;
    resetPeakMemory();
    const auto start = std::chrono::steady_clock::now();
    watchdog.arm(row.name + " seed " + std::to_string(seed));
    try {
        result = spanfold::solve(input, solveOptions(settings, l, seed));
        watchdog.disarm();
    } catch (const std::exception& e) {
        watchdog.disarm();
        ++tally.stops["error"];
        tally.note("seed " + std::to_string(seed) + ": " + e.what());
        return;
    }
    const auto stop = std::chrono::steady_clock::now();
    tally.peakMegabytes = std::max(tally.peakMegabytes, peakMemoryMegabytes());
    tally.milliseconds.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
    tally.nodes.push_back(static_cast<double>(result.visitedNodes));
    tally.solutionCounts.push_back(static_cast<double>(result.solutions.size()));
    if (result.stoppedBy != spanfold::StopReason::none) ++tally.stops[stopName(result.stoppedBy)];

    const Points truth = spanfold::bench::canonicalPlacement(instance.points, l);
    bool recovered = false;
    std::vector<Points> sorted = result.solutions;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        recovered = recovered || sorted[i] == truth;
        std::optional<std::string> why = fault(sorted[i], truth, input, l);
        if (!why && i > 0 && sorted[i] == sorted[i - 1]) why = "a solution reported twice";
        if (why) {
            ++tally.wrong;
            tally.note("seed " + std::to_string(seed) + ": " + *why);
        }
    }
    if (recovered) {
        ++tally.recovered;
    } else if (result.stoppedBy == spanfold::StopReason::none) {
        ++tally.missed;
        tally.note("seed " + std::to_string(seed) + ": the search ended without the true class");
    }
}

std::string stopsText(const Tally& tally) {
    if (tally.stops.empty()) return "-";
    std::string text;
    for (const auto& [name, count] : tally.stops) {
        if (!text.empty()) text += ',';
        text += name + ":" + std::to_string(count);
    }
    return text;
}

void usage(std::ostream& out) {
    out << "usage: loop_bench [--rows LIST] [--instances K] [--quick] [--seed S]\n"
           "                  [--max-nodes N] [--max-seconds S] [--infer-circumference]\n"
           "LIST: comma-separated groups (n100, n1000, hard, all, n10000) and rows\n"
           "      (loop:N:L[:K], loop-clustered:N:L[:K])\n";
}

Settings parseArguments(int argc, char** argv) {
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::invalid_argument(word + " needs a value");
            return argv[++i];
        };
        if (word == "--rows") {
            for (const std::string& item : split(value(), ',')) {
                if (!item.empty()) settings.rows.push_back(item);
            }
        } else if (word == "--instances") {
            settings.instances = parseCount(value(), "--instances");
        } else if (word == "--quick") {
            settings.quick = true;
        } else if (word == "--seed") {
            settings.seed = parseNumber(value(), "--seed");
        } else if (word == "--max-nodes") {
            const std::uint64_t nodes = parseNumber(value(), "--max-nodes");
            if (nodes > 0xffffffffu) throw std::invalid_argument("--max-nodes out of range");
            settings.maxNodes = static_cast<std::uint32_t>(nodes);
        } else if (word == "--max-seconds") {
            const std::string text = value();
            std::size_t used = 0;
            try {
                settings.maxSeconds = std::stod(text, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            if (used == 0 || used != text.size() || !(settings.maxSeconds >= 0.0)) {
                throw std::invalid_argument("--max-seconds: not a number: " + text);
            }
        } else if (word == "--infer-circumference") {
            settings.inferCircumference = true;
        } else if (word == "--help" || word == "-h") {
            usage(std::cout);
            std::exit(0);
        } else {
            throw std::invalid_argument("unknown option: " + word);
        }
    }
    if (settings.rows.empty()) settings.rows.push_back("all");
    return settings;
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    std::vector<Row> rows;
    try {
        settings = parseArguments(argc, argv);
        for (const std::string& item : settings.rows) {
            for (const Planned& planned : expand(item)) rows.push_back(parseRow(planned, settings));
        }
    } catch (const std::exception& e) {
        std::cerr << "loop_bench: " << e.what() << "\n";
        usage(std::cerr);
        return 2;
    }

    int nameWidth = 4;
    for (const Row& row : rows) nameWidth = std::max(nameWidth, static_cast<int>(row.name.size()));
    std::printf("# seed %llu; per solve: max nodes %s, max seconds %s; circumference %s\n",
                static_cast<unsigned long long>(settings.seed),
                settings.maxNodes ? std::to_string(settings.maxNodes).c_str() : "none",
                settings.maxSeconds > 0.0 ? std::to_string(settings.maxSeconds).c_str() : "none",
                settings.inferCircumference ? "inferred" : "given");
    std::printf("%-*s %6s %11s %5s %5s %5s %10s %10s %11s %8s %8s %8s %s\n", nameWidth, "row", "n",
                "L", "inst", "recov", "wrong", "med_ms", "max_ms", "med_nodes", "per_pt",
                "med_sols", "peak_MB", "stops");
    std::fflush(stdout);

    Watchdog watchdog(settings.maxSeconds > 0.0 ? 2.0 * settings.maxSeconds + 10.0 : 0.0);
    int status = 0;
    for (const Row& row : rows) {
        Tally tally;
        try {
            for (std::uint32_t i = 0; i < row.instances; ++i) {
                runInstance(row, settings.seed + i, settings, watchdog, tally);
            }
        } catch (const std::exception& e) {
            std::printf("# %s: %s\n", row.name.c_str(), e.what());
            std::fflush(stdout);
            status = 1;
            continue;
        }
        const double maxMs =
            tally.milliseconds.empty()
                ? 0.0
                : *std::max_element(tally.milliseconds.begin(), tally.milliseconds.end());
        const double nodes = median(tally.nodes);
        std::printf("%-*s %6u %11llu %5u %5u %5llu %10.3f %10.3f %11.0f %8.1f %8.1f %8.1f %s\n",
                    nameWidth, row.name.c_str(), row.n,
                    static_cast<unsigned long long>(row.circumference), tally.instances,
                    tally.recovered, static_cast<unsigned long long>(tally.wrong),
                    median(tally.milliseconds), maxMs, nodes, nodes / row.n,
                    median(tally.solutionCounts), tally.peakMegabytes, stopsText(tally).c_str());
        for (const std::string& error : tally.errors) {
            std::printf("# %s: %s\n", row.name.c_str(), error.c_str());
        }
        if (tally.missed > 0 || tally.wrong > 0) status = 1;
        std::fflush(stdout);
    }
    return status;
}
