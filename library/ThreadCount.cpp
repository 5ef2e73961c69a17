// SPDX-License-Identifier: MIT
// The number of threads a solve is given: SPANFOLD_THREADS, or the processors the process may
// use.

#include "library/ThreadCount.hpp"

#include <cstdlib>

#include "memory/Pages.hpp"

namespace spanfold {

// Parses the text as plain decimal digits, and falls back to the available processors when it is
// null or refused, with a note only when refused.
ThreadCount threadCountFrom(const char* value) {
    ThreadCount result{0, ""};
    if (value == nullptr) {
        result.count = pages::availableProcessors();
        return result;
    }
    const std::string text = value;
    unsigned long count = 0;
    // Four characters are enough for 1024 and keep the count at 9999 or less, so it cannot
    // overflow; 00008 is refused for its length.
    bool digits = !text.empty() && text.size() <= 4;
    for (char c : text) {
        // One bad character clears the flag for good: 1x2 stays at 1 and is refused.
        digits = digits && c >= '0' && c <= '9';
        if (digits) count = count * 10 + static_cast<unsigned long>(c - '0');
    }
    if (!digits || count < 1 || count > mostThreads) {
        result.count = pages::availableProcessors();
        result.problem = "SPANFOLD_THREADS=" + text + " is not a number of threads from 1 to " +
                         std::to_string(mostThreads) + "; using " + std::to_string(result.count);
        return result;
    }
    result.count = static_cast<unsigned>(count);
    return result;
}

ThreadCount threadCountFromEnvironment() {
    return threadCountFrom(std::getenv("SPANFOLD_THREADS"));
}

}  // namespace spanfold
