// Scaling through reciprocals, with the six bytes of a value read and written as one word.
#include "fastfields/Float48Scaling.h"

#include "fastfields/Float48Words.h"
#include "fields/Float48Rounding.h"

namespace FastFields {

namespace {

using Fields::kFloat48MaxPower;
using Fields::kFloat48Powers;
using Fields::kFloat48UnitExponent;

// floor(a × b / 2^32) for a, b below 2^41.
constexpr uint64_t ProductHigh(uint64_t a, uint64_t b) {
  return static_cast<uint64_t>(static_cast<unsigned __int128>(a) * b >> 32);
}

// floor(2^80 / divisor) by long division, one bit a step (compile time only).
constexpr uint64_t Reciprocal(uint64_t divisor) {
  uint64_t quotient = 0, rest = 1;  // the dividend's leading 1, then 80 zeros
  for (int16_t bit = 0; bit != 80; ++bit) {
    rest <<= 1;
    quotient <<= 1;
    if (rest >= divisor) {
      rest -= divisor;
      quotient |= 1;
    }
  }
  return quotient;
}

// Scaling by 10^n, n = -38..38, as one multiplication: by the power's significand B for n >= 0,
// by its reciprocal R = floor(2^80 / B) for n < 0. Then floor(dividend × 2^41 / B) is found
// exactly for a dividend below 2^40: with R = 2^80 / B − e (0 <= e < 1), floor(dividend × R /
// 2^39) falls short of the quotient by dividend × e / 2^39 < 2, so at most by 2; the remainder
// dividend × 2^41 − q × B then lies in 0 .. 3B, below 2^42, and is exact in 64 bits however far
// each product wraps. Each B it holds takes one more unit into q.
struct ScaleStep {
  uint64_t multiplier;
  uint64_t divisor;     // B for n < 0, else 0
  int16_t scaleOffset;  // added to the operand's scale
};

struct ScaleTable {
  ScaleStep steps[2 * kFloat48MaxPower + 1];  // n + 38
};

constexpr ScaleTable BuildScaleTable() {
  ScaleTable table{};
  for (int16_t n = -kFloat48MaxPower; n <= kFloat48MaxPower; ++n) {
    const Float48& power = kFloat48Powers.powers[n < 0 ? -n : n];
    const uint64_t significand = Fields::Float48SignificandOf(power);
    const int16_t scaleOfPower = power.bytes[0] - kFloat48UnitExponent;
    ScaleStep& step = table.steps[n + kFloat48MaxPower];
    if (n < 0) {
      step = {Reciprocal(significand), significand, static_cast<int16_t>(-scaleOfPower - 41)};
    } else {
      step = {significand, 0, static_cast<int16_t>(scaleOfPower + 32)};
    }
  }
  return table;
}

constexpr ScaleTable kScaleSteps = BuildScaleTable();

// The exact result of one step, cut off below the bits that rounding needs; its scale is the
// operand's plus the step's scaleOffset. The significand must have its leading 1 at bit 39 for a
// quotient to keep the 41 bits rounding needs. No branch: whether a value is scaled up or down is
// anyone's guess, and so is how many units the quotient takes in; the quotient's steps are done
// either way and chosen at the end.
constexpr uint64_t ScaledSignificand(uint64_t significand, const ScaleStep& step) {
  const uint64_t high = ProductHigh(significand, step.multiplier);
  uint64_t quotient = high >> 7;
  uint64_t rest = (significand << 41) - quotient * step.divisor;
  const bool one = rest >= step.divisor;
  rest -= step.divisor & (0 - uint64_t(one));
  quotient += one + (rest >= step.divisor);
  return step.divisor != 0 ? quotient : high;
}

// significand × 2^scale × 10^n (n >= 0) or ÷ 10^-n (n < 0), rounded once.
void ScaleParts(uint64_t significand, int16_t scale, uint8_t sign, int16_t n, Float48& result,
                bool& overflow) {
  const ScaleStep& step = kScaleSteps.steps[n + kFloat48MaxPower];
  RoundWord(ScaledSignificand(significand, step), scale + step.scaleOffset, sign, result, overflow);
}

}  // namespace

void Float48Scale(Float48& value, int16_t n, bool& overflow) {
  ScaleParts(SignificandWord(value), value.bytes[0] - kFloat48UnitExponent,
             Fields::Float48SignOf(value), n, value, overflow);
}

bool Float48ScaleWholeSigned(uint64_t whole, int16_t n, bool negative, Float48& result) {
  bool overflow = false;
  if (whole == 0) {
    SetWord(result, 0);
    return false;
  }
  const uint8_t sign = negative ? Fields::kFloat48SignBit : 0;
  // Each step as the processor's own rounded product of doubles, rounded to 40 bits. Up (n >=
  // 0), the operand (whole, below 2^40, or a Float48's value) and the power (40 bits) are exact
  // there, and the reference step rounds the exact result once, as the product d does to 53
  // bits: rounding d to 40 bits gives the same bits unless d lies on a midpoint of the 40-bit
  // values (every midpoint is a double, and rounding to doubles keeps the exact result and d on
  // one side of every double). Down (n < 0), by the reciprocal's double: the reciprocal and the
  // product each within half a unit of a double's last place, d lies less than two of d's units
  // (and a trifle) from the exact quotient, so rounding d to 40 bits gives the reference's bits
  // unless d lies within two units of a midpoint (near a power of two, where the quotient may lie
  // in the binade below, d's low bits are far from a midpoint's). The cases near a midpoint (five
  // in 8,192 values of the low 13 bits) take the integer steps. Below 10^-36 the first step's
  // rounded value, exact as a double, is the second's operand, as in the reference's two steps;
  // the first neither overflows nor vanishes.
  uint64_t rounded;
  if (ScaledByDoubles(whole, n, rounded)) {
    if (StoredWithinTheRange(rounded, sign, result)) return false;
    // Beyond the range: RoundWord's overflow or zero (the bits already rounded, its rounding
    // keeps them).
    RoundWord((rounded & ((uint64_t(1) << 52) - 1)) | uint64_t(1) << 52,
              static_cast<int16_t>((rounded >> 52) - 1023 - 52), sign, result, overflow);
    return overflow;
  }
  // Exact below 2^40: only the leading 1 moves to bit 39.
  const int16_t shift = static_cast<int16_t>(__builtin_clzll(whole) - 24);
  if (n >= kTwoStepScale) {
    ScaleParts(whole << shift, static_cast<int16_t>(-shift), sign, n, result, overflow);
  } else {
    // From a whole number of 1 or more, a step by 10^-36 neither overflows nor vanishes.
    ScaleParts(whole << shift, static_cast<int16_t>(-shift), sign, kTwoStepScale, result, overflow);
    ScaleParts(SignificandWord(result), result.bytes[0] - kFloat48UnitExponent, sign,
               static_cast<int16_t>(n - kTwoStepScale), result, overflow);
  }
  return overflow;
}

namespace {

// w = |value| × 10^n rounded as Float48Scale rounds it, as its 40-bit significand (leading 1 at
// bit 39) and the shift that makes it w × 2^39. The usual way, as parsing takes it: the product by
// the power's double or its reciprocal's, rounded to 40 bits, which gives the reference's bits
// unless it lies near a midpoint of the 40-bit values (why: at ScaledByDoubles); the value's
// significand is a whole number below 2^40, and its power of two only moves the exponent. Near a
// midpoint (five in 8,192), ScaleParts' quotient and RoundWord's rounding, kept in registers: w
// lies far within the range, so neither a zero nor an overflow can come of it, and its six bytes
// are never needed.
inline void ScaledForPrinting(const Float48& value, int16_t n, uint64_t& significand,
                              int16_t& exponent) {
  const uint64_t whole = SignificandWord(value);
  uint64_t bits;
  if (RoundedToForty(static_cast<double>(whole) * kFactorDoubles.values[n + kFloat48MaxPower],
                     bits)) [[likely]] {
    significand = (bits & ((uint64_t(1) << 52) - 1)) >> 13 | uint64_t(1) << 39;
    exponent = static_cast<int16_t>(static_cast<int16_t>(bits >> 52) - 1023 + value.bytes[0] -
                                    kFloat48UnitExponent);
    return;
  }
  const ScaleStep& step = kScaleSteps.steps[n + kFloat48MaxPower];
  const uint64_t exact = ScaledSignificand(whole, step);
  const int16_t shift = static_cast<int16_t>(23 - __builtin_clzll(exact));
  const uint64_t down = exact >> (shift & 63), up = exact << (-shift & 63);
  const uint64_t takeDown = 0 - uint64_t(shift > 0);
  const uint64_t rounded = (((down & takeDown) | (up & ~takeDown)) + 1) >> 1;
  // A carry to 2^40 is 2^39 one power of two up.
  const uint64_t carry = rounded >> 40;
  significand = rounded >> carry;
  exponent = static_cast<int16_t>(value.bytes[0] - kFloat48UnitExponent + step.scaleOffset + shift +
                                  1 + carry + 39);
}

}  // namespace

// Printing's scaling in one piece (flattened: the rounding inlined, w kept in registers), so that
// no call, no copy of the value and no six bytes stand between the scaling and the digits.
[[gnu::flatten]] uint64_t Float48ScaledFixed(const Float48& value, int16_t n, bool& tenfold) {
  uint64_t significand;
  int16_t exponent;
  ScaledForPrinting(value, n, significand, exponent);
  // Both ways, w as it is or w × 10 rounded as Float48Times10 rounds it (its leading 1 brought to
  // bit 40 and halved with the half going up), written as a choice between the two. A third of
  // the values take the second step, and which is anyone's guess; yet the compiler makes the
  // choice a branch, and forcing a mask instead cost the usual texts more than the guesses it
  // saved (bench/RESULTS.md). A carry to 2^40 needs no new exponent here: the fixed point value
  // is the same.
  const uint64_t tenTimes = significand * 10;
  const int16_t bits = static_cast<int16_t>(64 - __builtin_clzll(tenTimes));
  const uint64_t tenRounded = ((tenTimes >> (bits - 41)) + 1) >> 1;
  tenfold = exponent < 0;
  const uint64_t plain = significand << (exponent & 63);
  const uint64_t scaledUp = tenRounded << ((bits - 40 + exponent) & 63);
  return tenfold ? scaledUp : plain;
}

}  // namespace FastFields
