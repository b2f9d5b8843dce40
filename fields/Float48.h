// The 6-byte real: exponent byte biased by 129 (0 = zero), then a 40-bit little-endian field of
// sign (top bit) and 39 fraction bits. Every operation rounds its exact result once: nearest,
// an exact half away from zero.
#pragma once

#include <stdint.h>

struct Float48 {
  uint8_t bytes[6];
};

namespace Numbers {

// Exact for every |value| below 2^40.
Float48 Float48FromInteger(int32_t value);
Float48 Float48Multiply(const Float48& a, const Float48& b);
// The nearest 32-bit integer, a half away from zero (the value must fit).
int32_t Float48Round(const Float48& value);

}  // namespace Numbers
