// SPDX-License-Identifier: MIT
// How far a measured distance may lie from the true one: b(d) = t + floor(r d), with t an
// absolute tolerance in the distances' units and r a fraction of the distance.
#pragma once

#include <cstdint>

namespace spanfold {

class ErrorBound {
public:
    ErrorBound() noexcept = default;
    // `relative` from 0 to below 1; checked by the caller.
    ErrorBound(std::uint64_t absolute, double relative) noexcept;

    // b(d), saturated at 2^64 - 1. The relative part is floor(r d) worked out exactly from
    // r's binary form, so that every platform gives the same bound.
    std::uint64_t of(std::uint64_t d) const noexcept;

    bool exact() const noexcept { return absolute_ == 0 && mantissa_ == 0; }

private:
    std::uint64_t absolute_ = 0;
    // r = mantissa_ / 2^shift_, exactly.
    std::uint64_t mantissa_ = 0;
    int shift_ = 0;
};

}  // namespace spanfold
