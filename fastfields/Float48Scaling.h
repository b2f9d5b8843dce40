// The host's fast paths of scaling a Float48 by a power of ten: one multiplication by the power's
// significand or by its reciprocal, in place of fields/'s product or quotient of two values, and
// the steps that parsing and printing take in a row fused into one. Each gives the bits of the
// fields/ steps named with it.
#pragma once

#include <stdint.h>

#include "fastfields/Float48Words.h"
#include "fields/Float48.h"
#include "fields/Float48Rounding.h"

namespace FastFields {

// Scaling below 10^-36 takes two steps, the first by 10^-36 (no power beyond 10^38 exists).
constexpr int16_t kTwoStepScale = -36;

// The table's powers as doubles, exactly (a 40-bit significand and an exponent far within a
// double's range): significand × 2^(exponent byte − 168), doubled or halved one step at a time.
struct PowerDoubles {
  double values[Fields::kFloat48MaxPower + 1];
};

constexpr PowerDoubles BuildPowerDoubles() {
  PowerDoubles table{};
  for (int16_t n = 0; n <= Fields::kFloat48MaxPower; ++n) {
    const Float48& power = Fields::kFloat48Powers.powers[n];
    double value = static_cast<double>(Fields::Float48SignificandOf(power));
    for (int16_t k = power.bytes[0] - Fields::kFloat48UnitExponent; k > 0; --k) value *= 2;
    for (int16_t k = power.bytes[0] - Fields::kFloat48UnitExponent; k < 0; ++k) value /= 2;
    table.values[n] = value;
  }
  return table;
}

inline constexpr PowerDoubles kPowerDoubles = BuildPowerDoubles();

// The table's powers for n = -38..38 as the factors a whole number is multiplied by: the power
// itself for n >= 0 (exact), its reciprocal rounded to a double for n < 0 (within half a unit of
// its last place). A multiplication in place of a division: the division's latency was most of
// what the parsing of a small value cost.
struct FactorDoubles {
  double values[2 * Fields::kFloat48MaxPower + 1];  // n + 38
};

constexpr FactorDoubles BuildFactorDoubles() {
  FactorDoubles table{};
  for (int16_t n = -Fields::kFloat48MaxPower; n <= Fields::kFloat48MaxPower; ++n) {
    const double power = kPowerDoubles.values[n < 0 ? -n : n];
    table.values[n + Fields::kFloat48MaxPower] = n < 0 ? 1 / power : power;
  }
  return table;
}

inline constexpr FactorDoubles kFactorDoubles = BuildFactorDoubles();

// A product of doubles rounded to 40 significant bits as RoundWord rounds (the half up), on the
// double's own bits: adding half of the last kept unit carries into the exponent where the
// significand runs over, as it should. Returns false where the product lies within two units of
// its last place of a midpoint of the 40-bit values, where it may round otherwise than the exact
// value.
inline bool RoundedToForty(double product, uint64_t& rounded) {
  uint64_t bits;
  __builtin_memcpy(&bits, &product, 8);
  rounded = (bits + 0x1000) & ~uint64_t(0x1FFF);
  return ((bits & 0x1FFF) - (0x1000 - 2)) > 4;
}

// whole × 10^n for a whole number below 2^40 and n = -74..38 as the processor's rounded products
// of doubles, below 10^-36 in two steps as the reference takes them (the first's 40-bit rounding,
// exact as a double, the second's operand), rounded to 40 bits: a double's bits in `rounded`.
// Returns false where a product lies near a midpoint of the 40-bit values, where only
// Float48ScaleWholeSigned's integer steps give the reference's bits (why the rest is exact: there).
[[gnu::always_inline]] inline bool ScaledByDoubles(uint64_t whole, int16_t n, uint64_t& rounded) {
  const int16_t first = n < kTwoStepScale ? kTwoStepScale : n;
  bool near = !RoundedToForty(
      static_cast<double>(whole) * kFactorDoubles.values[first + Fields::kFloat48MaxPower],
      rounded);
  if (n < kTwoStepScale) {
    double once;
    __builtin_memcpy(&once, &rounded, 8);
    near |= !RoundedToForty(
        once * kFactorDoubles.values[n - kTwoStepScale + Fields::kFloat48MaxPower], rounded);
  }
  return !near;
}

// ScaledByDoubles' bits as a Float48 with the sign bit `sign`, into `result`; false, and `result`
// untouched, where they lie beyond the Float48's range (a zero among them). The double's 39
// fraction bits that are kept are moved into place by one shift and a mask (the bits below them,
// zeros or not, fall outside it), and the exponent byte and the sign are made beside them: the
// six bytes are three steps behind the product's rounding.
[[gnu::always_inline]] inline bool StoredWithinTheRange(uint64_t rounded, uint8_t sign,
                                                        Float48& result) {
  constexpr uint64_t kKeptBits = ((uint64_t(1) << 39) - 1) << 8;
  const uint32_t exponent = static_cast<uint32_t>(rounded >> 52) - 1023 + Fields::kFloat48Bias;
  if (exponent - 1 >= Fields::kFloat48MaxExponent) return false;
  SetWord(result, ((rounded >> 5) & kKeptBits) | (uint64_t(sign) << 40 | exponent));
  return true;
}

// Float48ScaleWholeSigned's usual case, to be inlined where a value is parsed: true, with the
// result, where the products of doubles settle it; false, `result` untouched, where they do not
// (near a midpoint, beyond the range, a zero), and Float48ScaleWholeSigned must be called.
[[gnu::always_inline]] inline bool Float48ScaleWholeByDoubles(uint64_t whole, int16_t n,
                                                              bool negative, Float48& result) {
  uint64_t rounded;
  return ScaledByDoubles(whole, n, rounded) &&
         StoredWithinTheRange(rounded, negative ? Fields::kFloat48SignBit : 0, result);
}

// Fields::Float48Scale: value × 10^n for n >= 0, value ÷ 10^-n for n < 0 (n = -38..38).
void Float48Scale(Float48& value, int16_t n, bool& overflow);
// whole × 10^n for a whole number below 2^40 and n = -74..38, below 10^-36 in two steps (by
// 10^-36, then by the rest), the result negated if `negative`: the bits of Fields::
// Float48ScaleWhole, Float48Scale and Float48Negate in turn, without a value in memory between
// them. Returns whether a step overflowed.
bool Float48ScaleWholeSigned(uint64_t whole, int16_t n, bool negative, Float48& result);
// For printing: |value| × 10^n rounded as Float48Scale rounds it and, if that is below 1, times
// ten rounded once more (`tenfold`), as w × 2^39. The result must lie within 1 and 10 then.
uint64_t Float48ScaledFixed(const Float48& value, int16_t n, bool& tenfold);

}  // namespace FastFields
