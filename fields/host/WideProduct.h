// The host build's product that multiplication is built on: one 64 × 64-bit multiplication.
#pragma once

#include <stdint.h>

namespace Fields {

// floor(a × b / 2^32) for a, b below 2^41.
constexpr uint64_t ProductHigh(uint64_t a, uint64_t b) {
  return static_cast<uint64_t>(static_cast<unsigned __int128>(a) * b >> 32);
}

}  // namespace Fields
