// SPDX-License-Identifier: MIT
// Measured distances under an error bound: how often a solve recovers the true points, and
// how long it takes, on generated noisy instances (see noisy_instance.hpp) and on the two
// maps in data/ measured with uniform errors. Everything goes through the library's
// spanfold::solve, with Options::tolerance set to the instance's t.
//
// Usage: measured_bench [--rows LIST] [--instances K] [--quick] [--seed S] [--max-nodes N]
//                       [--max-seconds S] [--threads T] [--data DIR]
//
// LIST is a comma-separated list of groups and rows:
//   n100    gauss:100:100000:SIGMA for SIGMA = 1, 3, 5, 7, 9, 100 instances each
//   n10     gauss:10:1000:SIGMA for SIGMA = 1 to 9, 100 instances each
//   n1000   gauss:1000:10000000:SIGMA for SIGMA = 1, 3, 3 instances each
//   maps    map:ecoli-k12-1:3 and map:ecoli-k12-2:3, 3 instances each
//   all     all four (the default)
//   loops   loop:100:100000:SIGMA for SIGMA = 1, 3, 5, 100 instances each: run only when named
//           (the search on a loop reaches about 20 points on such a loop; see the README)
//   gauss:N:SPAN:SIGMA[:K]   N points on [0, SPAN], Gaussian errors, t = round(5 SIGMA)
//   uniform:N:SPAN:E[:K]     N points on [0, SPAN], uniform errors in [-E, E], t = E
//   map:FILE:E[:K]           an exact distance file's solution, uniform errors in [-E, E],
//                            t = E; a FILE without a slash names DIR/FILE.txt
//   loop:N:L:SIGMA[:K]       N points on a loop of circumference L, one at 0, both arcs of
//                            every pair with Gaussian errors, t = round(5 SIGMA); solved with
//                            Options::circle, the circumference left to the solve
// K, --instances and --quick set the instances of a row, in that order of precedence; --quick
// runs 10 of the n100 rows, 20 of the n10 rows, 1 of the others, and 3 of rows given alone.
//
// The truth of a map row is the solution of the exact file, solved first with the same
// options and no tolerance. Instance i of a row is drawn from a seed mixed from --seed (default
// 1), the row's N, SPAN and error and i, and solve is given the seed's low 32 bits, so every
// run is made again the same; generate_instance noisy N SPAN SIGMA i S writes the same
// instance.
//
// A solve visits at most --max-nodes nodes (default 10,000,000; 0: no cap) and runs for about
// --max-seconds at most (default 60; 0: no limit; checked each time solve reports progress,
// about every 65,536 search steps), so a bad run cannot hang the benchmark; runs either stops
// are counted in the last column, as maxNodes and timeout. A solve that neither reaches its
// node cap nor reports progress cannot be stopped from outside: one still running after
// twice --max-seconds and 10 s more ends the benchmark, with the row and the instance named
// on a # line, and exit status 3.
//
// Output: a comment line with the settings, a header and one line per row:
//   row        the row, as --rows takes it
//   n span     the points and the width
//   sigma      the Gaussian SIGMA; U<E> for uniform errors in [-E, E]
//   t          the tolerance solve is given
//   inst       instances run
//   recov      instances recovered: some reported solution lies within t of the truth, or of
//              its mirror image, at every point (on a loop: some rotation or reflection of it
//              does, and its circumference lies within t of the truth's)
//   outside    instances where some measured value lies more than t from its true distance
//              (Gaussian errors pass 5 sigma now and then): no recovery is owed there
//   med_ms max_ms   median and largest wall-clock time of solve, in milliseconds
//   med_sols   median count of reported solutions
//   unfit      reported solutions whose distances (arcs) cannot be matched with the measured
//              values one to one within t
//   baddev     reported solutions whose Result::deviations entry is missing or is not their
//              largest deviation (as the best matching, computed here, gives it)
//   stops      how many solves ended otherwise than by a finished search (maxNodes:3,
//              timeout:1, ...) or threw (error:1); - when none did
// Errors are described on lines starting with #, after their row.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <spanfold/spanfold.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "noisy_instance.hpp"

#ifndef SPANFOLD_DATA
#define SPANFOLD_DATA "data"
#endif

namespace {

using spanfold::bench::NoisyInstance;

struct Settings {
    std::vector<std::string> rows;
    std::optional<std::uint32_t> instances;
    bool quick = false;
    std::uint64_t seed = spanfold::bench::defaultNoisySeed;
    std::uint32_t maxNodes = 10'000'000;
    double maxSeconds = 60.0;
    unsigned threads = 1;
    std::string data = SPANFOLD_DATA;
};

enum class Kind { gauss, uniform, map, loop };

struct Row {
    std::string name;
    Kind kind = Kind::gauss;
    std::uint32_t n = 0;
    std::uint64_t span = 0;
    double sigma = 0.0;
    std::uint64_t e = 0;
    std::string file;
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
    if (item == "n100" || item == "all") {
        for (int s : {1, 3, 5, 7, 9})
            rows.push_back({"gauss:100:100000:" + std::to_string(s), 100, 10});
    }
    if (item == "n10" || item == "all") {
        for (int s = 1; s <= 9; ++s)
            rows.push_back({"gauss:10:1000:" + std::to_string(s), 100, 20});
    }
    if (item == "n1000" || item == "all") {
        for (int s : {1, 3}) rows.push_back({"gauss:1000:10000000:" + std::to_string(s), 3, 1});
    }
    if (item == "maps" || item == "all") {
        rows.push_back({"map:ecoli-k12-1:3", 3, 1});
        rows.push_back({"map:ecoli-k12-2:3", 3, 1});
    }
    if (item == "loops") {
        for (int s : {1, 3, 5}) rows.push_back({"loop:100:100000:" + std::to_string(s), 100, 10});
    }
    if (rows.empty()) rows.push_back({item, 10, 3});
    return rows;
}

Row parseRow(const Planned& planned, const Settings& settings) {
    const std::vector<std::string> f = split(planned.spec, ':');
    Row row;
    row.name = planned.spec;
    std::size_t fields = 0;
    if (!f.empty() && (f[0] == "gauss" || f[0] == "uniform" || f[0] == "loop")) {
        if (f.size() != 4 && f.size() != 5) throw std::invalid_argument("bad row: " + row.name);
        row.kind = f[0] == "gauss" ? Kind::gauss : f[0] == "loop" ? Kind::loop : Kind::uniform;
        const std::uint64_t n = parseNumber(f[1], "N");
        if (n < 2 || n > 0xffffffffu) throw std::invalid_argument("N out of range: " + f[1]);
        row.n = static_cast<std::uint32_t>(n);
        row.span = parseNumber(f[2], "SPAN");
        if (row.kind != Kind::uniform) {
            std::size_t used = 0;
            try {
                row.sigma = std::stod(f[3], &used);
            } catch (const std::exception&) {
                used = 0;
            }
            if (used == 0 || used != f[3].size() || !(row.sigma >= 0.0)) {
                throw std::invalid_argument("SIGMA: not a number: " + f[3]);
            }
        } else {
            row.e = parseNumber(f[3], "E");
        }
        fields = 4;
    } else if (!f.empty() && f[0] == "map") {
        if (f.size() != 3 && f.size() != 4) throw std::invalid_argument("bad row: " + row.name);
        row.kind = Kind::map;
        row.file = f[1].find('/') == std::string::npos ? settings.data + "/" + f[1] + ".txt" : f[1];
        row.e = parseNumber(f[2], "E");
        fields = 3;
    } else {
        throw std::invalid_argument("unknown row or group: " + row.name);
    }
    if (f.size() > fields) {
        row.instances = parseCount(f[fields], "K");
    } else if (settings.instances) {
        row.instances = *settings.instances;
    } else {
        row.instances = settings.quick ? planned.quick : planned.instances;
    }
    return row;
}

std::vector<std::uint64_t> readDistances(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::uint64_t> values;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r') {
            ++i;
            continue;
        }
        std::uint64_t value = 0;
        const auto [end, error] =
            std::from_chars(text.data() + i, text.data() + text.size(), value);
        if (error != std::errc() || end == text.data() + i) {
            throw std::runtime_error(path + ": not a distance at byte " + std::to_string(i));
        }
        values.push_back(value);
        i = static_cast<std::size_t>(end - text.data());
    }
    return values;
}

spanfold::Options solveOptions(const Settings& settings, std::uint64_t tolerance,
                               std::uint64_t instanceSeed, bool circle = false) {
    spanfold::Options options;
    options.circle = circle;
    if (settings.maxNodes != 0) options.maxNodes = settings.maxNodes;
    options.threads = settings.threads;
    options.seed = static_cast<std::uint32_t>(instanceSeed);
    options.tolerance = tolerance;
    if (settings.maxSeconds > 0.0) {
        const auto start = std::chrono::steady_clock::now();
        const std::chrono::duration<double> limit(settings.maxSeconds);
        options.progress = [start, limit](std::uint64_t, std::uint64_t) {
            return std::chrono::steady_clock::now() - start < limit;
        };
    }
    return options;
}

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
    std::uint32_t outside = 0;
    std::uint64_t unfit = 0;
    std::uint64_t badDeviation = 0;
    std::uint64_t tolerance = 0;
    std::vector<double> milliseconds;
    std::vector<double> solutionCounts;
    std::map<std::string, std::uint32_t> stops;
    std::vector<std::string> errors;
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

void runInstance(const NoisyInstance& instance, const Settings& settings, Watchdog& watchdog,
                 const std::string& what, Tally& tally) {
    const std::vector<std::uint64_t> line = instance.problem();
    const std::uint64_t t = instance.tolerance;
    ++tally.instances;
    tally.tolerance = t;
    if (instance.largestError > t) ++tally.outside;
    spanfold::Result result;
    const auto start = std::chrono::steady_clock::now();
    watchdog.arm(what);
    try {
        result =
            spanfold::solve(line, solveOptions(settings, t, instance.seed, instance.loop != 0));
        watchdog.disarm();
    } catch (const std::exception& e) {
        watchdog.disarm();
        ++tally.stops["error"];
        if (tally.errors.size() < 3) tally.errors.push_back(e.what());
        return;
    }
    const auto stop = std::chrono::steady_clock::now();
    tally.milliseconds.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
    tally.solutionCounts.push_back(static_cast<double>(result.solutions.size()));
    if (result.stoppedBy != spanfold::StopReason::none) ++tally.stops[stopName(result.stoppedBy)];
    bool recovered = false;
    const bool onLoop = instance.loop != 0;
    for (std::size_t i = 0; i < result.solutions.size(); ++i) {
        const std::vector<std::uint64_t>& solution = result.solutions[i];
        std::optional<std::uint64_t> deviation;
        if (onLoop) {
            const std::uint64_t loop =
                i < result.circumferences.size() ? result.circumferences[i] : 0;
            if (loop > solution.back()) {
                recovered = recovered || spanfold::bench::recoversOnLoop(
                                             solution, loop, instance.points, instance.loop, t);
                deviation = spanfold::bench::largestLoopDeviation(solution, loop, line);
            }
        } else {
            recovered = recovered || spanfold::bench::recovers(solution, instance.points, t);
            deviation = spanfold::bench::largestDeviation(solution, line);
        }
        if (!deviation || *deviation > t) ++tally.unfit;
        if (!deviation || i >= result.deviations.size() || result.deviations[i] != *deviation) {
            ++tally.badDeviation;
        }
    }
    if (recovered) ++tally.recovered;
}

// The truth of a map: the first solution of its exact distances.
std::vector<std::uint64_t> mapTruth(const std::string& file, const Settings& settings) {
    const std::vector<std::uint64_t> exact = readDistances(file);
    const spanfold::Result result = spanfold::solve(exact, solveOptions(settings, 0, 1));
    if (result.solutions.empty()) throw std::runtime_error(file + ": no exact solution");
    if (result.stoppedBy != spanfold::StopReason::none) {
        throw std::runtime_error(file + ": the exact solve stopped early (" +
                                 stopName(result.stoppedBy) + ")");
    }
    return result.solutions.front();
}

Tally runRow(const Row& row, const Settings& settings, Watchdog& watchdog, std::uint64_t& n,
             std::uint64_t& span) {
    Tally tally;
    std::vector<std::uint64_t> truth;
    if (row.kind == Kind::map) {
        truth = mapTruth(row.file, settings);
        n = truth.size();
        span = truth.back();
    } else {
        n = row.n;
        span = row.span;
    }
    for (std::uint32_t i = 0; i < row.instances; ++i) {
        const NoisyInstance instance =
            row.kind == Kind::gauss
                ? spanfold::bench::gaussianInstance(row.n, row.span, row.sigma, i, settings.seed)
            : row.kind == Kind::loop ? spanfold::bench::gaussianLoopInstance(
                                           row.n, row.span, row.sigma, i, settings.seed)
            : row.kind == Kind::uniform
                ? spanfold::bench::uniformInstance(row.n, row.span, row.e, i, settings.seed)
                : spanfold::bench::uniformlyMeasured(truth, row.e, i, settings.seed);
        runInstance(instance, settings, watchdog, row.name + " instance " + std::to_string(i),
                    tally);
    }
    return tally;
}

std::string sigmaText(const Row& row) {
    std::ostringstream out;
    if (row.kind == Kind::gauss || row.kind == Kind::loop) {
        out << row.sigma;
    } else {
        out << 'U' << row.e;
    }
    return out.str();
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
    out << "usage: measured_bench [--rows LIST] [--instances K] [--quick] [--seed S]\n"
           "                      [--max-nodes N] [--max-seconds S] [--threads T] [--data DIR]\n"
           "LIST: comma-separated groups (n100, n10, n1000, maps, all, loops) and rows\n"
           "      (gauss:N:SPAN:SIGMA[:K], uniform:N:SPAN:E[:K], map:FILE:E[:K],\n"
           "      loop:N:L:SIGMA[:K])\n";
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
        } else if (word == "--threads") {
            const std::uint64_t threads = parseNumber(value(), "--threads");
            if (threads == 0 || threads > 1024)
                throw std::invalid_argument("--threads out of range");
            settings.threads = static_cast<unsigned>(threads);
        } else if (word == "--data") {
            settings.data = value();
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
        std::cerr << "measured_bench: " << e.what() << "\n";
        usage(std::cerr);
        return 2;
    }

    int nameWidth = 4;
    for (const Row& row : rows) nameWidth = std::max(nameWidth, static_cast<int>(row.name.size()));
    std::ostringstream limits;
    limits << "# seed " << settings.seed << "; per solve: max nodes ";
    if (settings.maxNodes) {
        limits << settings.maxNodes;
    } else {
        limits << "none";
    }
    limits << ", max seconds ";
    if (settings.maxSeconds > 0.0) {
        limits << settings.maxSeconds;
    } else {
        limits << "none";
    }
    limits << ", threads " << settings.threads << "\n";
    std::fputs(limits.str().c_str(), stdout);
    std::printf("%-*s %6s %10s %6s %5s %5s %6s %8s %10s %10s %9s %6s %6s %s\n", nameWidth, "row",
                "n", "span", "sigma", "t", "inst", "recov", "outside", "med_ms", "max_ms",
                "med_sols", "unfit", "baddev", "stops");
    std::fflush(stdout);

    Watchdog watchdog(settings.maxSeconds > 0.0 ? 2.0 * settings.maxSeconds + 10.0 : 0.0);
    int status = 0;
    for (const Row& row : rows) {
        std::uint64_t n = row.n;
        std::uint64_t span = row.span;
        Tally tally;
        try {
            tally = runRow(row, settings, watchdog, n, span);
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
        std::printf("%-*s %6llu %10llu %6s %5llu %5u %6u %8u %10.3f %10.3f %9.1f %6llu %6llu %s\n",
                    nameWidth, row.name.c_str(), static_cast<unsigned long long>(n),
                    static_cast<unsigned long long>(span), sigmaText(row).c_str(),
                    static_cast<unsigned long long>(tally.tolerance), tally.instances,
                    tally.recovered, tally.outside, median(tally.milliseconds), maxMs,
                    median(tally.solutionCounts), static_cast<unsigned long long>(tally.unfit),
                    static_cast<unsigned long long>(tally.badDeviation), stopsText(tally).c_str());
        for (const std::string& error : tally.errors) {
            std::printf("# %s: %s\n", row.name.c_str(), error.c_str());
        }
        std::fflush(stdout);
    }
    return status;
}
