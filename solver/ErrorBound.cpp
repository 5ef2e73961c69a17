// SPDX-License-Identifier: MIT
// The error bound, with the relative part multiplied out in integers.

#include "solver/ErrorBound.hpp"

#include <cmath>
#include <limits>

namespace spanfold {
namespace {

// The 128-bit product of two 64-bit numbers, in halves: 32-bit machines have no wider type.
struct Wide {
    std::uint64_t high;
    std::uint64_t low;
};

Wide multiply(std::uint64_t a, std::uint64_t b) noexcept {
    const std::uint64_t mask = 0xffffffffu;
    const std::uint64_t a0 = a & mask, a1 = a >> 32, b0 = b & mask, b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const std::uint64_t middle = (p00 >> 32) + (p01 & mask) + (p10 & mask);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & mask)};
}

}  // namespace

ErrorBound::ErrorBound(std::uint64_t absolute, double relative) noexcept : absolute_(absolute) {
    if (!(relative > 0.0)) return;
    int exponent = 0;
    const double fraction = std::frexp(relative, &exponent);  // relative = fraction 2^exponent
    mantissa_ = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    shift_ = 53 - exponent;  // at least 53, as relative is below 1
}

std::uint64_t ErrorBound::of(std::uint64_t d) const noexcept {
    std::uint64_t relative = 0;
    if (mantissa_ != 0 && shift_ < 128) {
        const Wide product = multiply(mantissa_, d);
        if (shift_ >= 64) {
            relative = product.high >> (shift_ - 64);
        } else {
            relative = (product.low >> shift_) | (product.high << (64 - shift_));
        }
    }
    const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    return relative > most - absolute_ ? most : absolute_ + relative;
}

}  // namespace spanfold
