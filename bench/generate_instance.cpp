// SPDX-License-Identifier: MIT
// Writes the problem line of a generated instance to standard output.
// Usage: generate_instance FAMILY ARGS... [--points]
// With --points it writes the point set instead, one line, blank-separated. The noisy
// families write their measured values, ascending; with --points, the true points. The loop
// families write the arcs of points on a loop (the problem of Options::circle), ascending;
// with --points, the points, ascending from 0.
#include <charconv>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "loop_instance.hpp"
#include "noisy_instance.hpp"
#include "support/InstanceGenerator.hpp"

namespace {

// One line, written a megabyte at a time: the arcs of 10,000 points take a gigabyte.
void writeLine(std::ostream& out, const std::vector<std::uint64_t>& values) {
    std::string line;
    char digits[24];
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) line += ' ';
        line.append(digits, std::to_chars(digits, digits + sizeof digits, values[i]).ptr);
        if (line.size() > (1 << 20)) {
            out << line;
            line.clear();
        }
    }
    line += '\n';
    out << line;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words(argv + 1, argv + argc);
    bool points = false;
    if (!words.empty() && words.back() == "--points") {
        points = true;
        words.pop_back();
    }
    try {
        if (!words.empty() && spanfold::bench::isNoisyFamily(words[0])) {
            const auto instance = spanfold::bench::makeNoisyFamily(words);
            std::ios::sync_with_stdio(false);
            writeLine(std::cout, points ? instance.points : instance.problem());
            std::cout.flush();
            return std::cout ? 0 : 1;
        }
        if (!words.empty() && spanfold::bench::isLoopFamily(words[0])) {
            const auto instance = spanfold::bench::makeLoopFamily(words);
            std::ios::sync_with_stdio(false);
            writeLine(std::cout,
                      points ? instance.points
                             : spanfold::bench::loopArcs(instance.points, instance.circumference));
            std::cout.flush();
            return std::cout ? 0 : 1;
        }
        const auto set = spanfold::testing::makeFamily(words);
        std::ios::sync_with_stdio(false);
        if (points) {
            for (std::size_t i = 0; i < set.size(); ++i) std::cout << (i ? " " : "") << set[i];
            std::cout << '\n';
        } else {
            spanfold::testing::writeProblemLine(std::cout, set);
        }
        std::cout.flush();
        return std::cout ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr
            << "generate_instance: " << e.what() << "\n"
            << "usage: generate_instance random N RANGE SEED | zhang K SEED [EPS [W]] |\n"
               "       zhang-union K SEED | zhang-perturbed K SEED | homometric A B SEED |\n"
               "       duplicates N SEED | mirror N RANGE SEED |\n"
               "       noisy N SPAN SIGMA INDEX [SEED] | noisy-uniform N SPAN E INDEX [SEED] |\n"
               "       loop N L SEED | loop-clustered N L SEED [--points]\n";
        return 2;
    }
}
