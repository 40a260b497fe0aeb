#pragma once

#include <cstdint>

namespace vellumar {

// Sum in 32-bit two's complement: a sample from a damaged file plus an offset
// wraps as the 32-bit arithmetic of the format does instead of overflowing.
inline std::int32_t WrappingAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

}  // namespace vellumar
