// The DOS build's product that multiplication is built on: the 386 has no wider multiplication
// than 32 × 32 bits, and its compiler no 128-bit type.
#pragma once

#include <stdint.h>

namespace Fields {

// floor(a × b / 2^32) for a, b below 2^41, from 32 × 32-bit pieces; exact, since the pieces
// dropped are below 2^32 and add no carry past it.
constexpr uint64_t ProductHigh(uint64_t a, uint64_t b) {
  const uint32_t a0 = static_cast<uint32_t>(a), a1 = static_cast<uint32_t>(a >> 32);
  const uint32_t b0 = static_cast<uint32_t>(b), b1 = static_cast<uint32_t>(b >> 32);
  return (uint64_t(a0) * b0 >> 32) + uint64_t(a1) * b0 + uint64_t(a0) * b1 +
         (uint64_t(a1 * b1) << 32);
}

}  // namespace Fields
