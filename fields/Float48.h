// The 6-byte real: exponent byte biased by 129 (0 = zero), then a 40-bit little-endian field of
// sign (top bit) and 39 fraction bits. Every operation rounds its exact result once: nearest,
// an exact half away from zero.
#pragma once

#include <stdint.h>

struct Float48 {
  uint8_t bytes[6];
};

namespace Fields {

// The parts of a value. A zero is any value whose exponent byte is 0.
bool Float48IsZero(const Float48& value);
bool Float48IsNegative(const Float48& value);
// The power of two of the leading significand bit: 1 <= |value| / 2^it < 2 (not for a zero).
int16_t Float48Exponent(const Float48& value);
// The 40-bit significand with its leading 1 (0 for a zero):
// |value| = it × 2^(Float48Exponent(value) − 39).
uint64_t Float48Significand(const Float48& value);
// -value; a zero stays six zero bytes.
void Float48Negate(Float48& value);

// Exact for every |value| below 2^40.
void Float48FromInteger(int32_t value, Float48& result);
// A whole number rounded once (exact below 2^40).
void Float48FromWhole(uint64_t value, Float48& result);
// The nearest 32-bit integer, a half away from zero (the value must fit).
void Float48Round(const Float48& value, int32_t& result);

// The operations the conversions are built on. Each result may be one of the operands. A result
// whose exponent would pass 255 sets `overflow` (which is never cleared here, so one flag can
// watch a chain of operations) and is stored as 0; one whose exponent falls below 1 is 0
// without an error. Zeros come out as six zero bytes.
//
// Product and quotient take the sign of a ^ b. The sum adds magnitudes and takes the sign of the
// operand with the larger exponent (the conversions never add values of opposite signs). A quotient
// by zero overflows.
void Float48Multiply(const Float48& a, const Float48& b, Float48& product, bool& overflow);
void Float48Divide(const Float48& a, const Float48& b, Float48& quotient, bool& overflow);
void Float48Add(const Float48& a, const Float48& b, Float48& sum, bool& overflow);
void Float48Times10(Float48& value, bool& overflow);

// value × 10^n for n >= 0, value ÷ 10^-n for n < 0 (n = -38..38), one rounded operation: a
// product or a quotient by the power of Float48Rounding.h.
void Float48Scale(Float48& value, int16_t n, bool& overflow);
// whole × 10^n for a whole number below 2^40: Float48FromWhole (exact there), then Float48Scale.
void Float48ScaleWhole(uint64_t whole, int16_t n, Float48& result, bool& overflow);

}  // namespace Fields
