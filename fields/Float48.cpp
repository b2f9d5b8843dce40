// Float48 arithmetic on integer significands, every operation ending in one rounding routine.
#include "fields/Float48.h"

#include "fields/ConversionForm.h"
#include "fields/WideProduct.h"

namespace Numbers {

namespace {

constexpr uint8_t kSignBit = 0x80;
constexpr int16_t kBias = 129;  // exponent byte of 1.0
constexpr uint64_t kHiddenBit = uint64_t(1) << 39;
// The power of two of a significand's lowest bit is the exponent byte minus this (the bias and
// 39 fraction bits).
constexpr int16_t kUnitExponent = kBias + 39;
constexpr uint8_t kMaxExponent = 255;
// A quotient of significands is found 23 bits at a time (Quotient): 40-bit dividends shifted by
// 23 still fit 64 bits, and two steps give more than the 41 bits that rounding needs.
constexpr int16_t kQuotientStep = 23;
// Scaling below 10^-36 takes two steps, the first by 10^-36 (no power beyond 10^38 exists).
constexpr int16_t kTwoStepScale = -36;

// 10^(4k), k = 0..9, each rounded once from its exact value.
constexpr Float48 kTenThousandPowers[10] = {
    {{0x81, 0x00, 0x00, 0x00, 0x00, 0x00}}, {{0x8E, 0x00, 0x00, 0x00, 0x40, 0x1C}},
    {{0x9B, 0x00, 0x00, 0x20, 0xBC, 0x3E}}, {{0xA8, 0x00, 0x10, 0xA5, 0xD4, 0x68}},
    {{0xB6, 0x04, 0xBF, 0xC9, 0x1B, 0x0E}}, {{0xC3, 0xAC, 0xC5, 0xEB, 0x78, 0x2D}},
    {{0xD0, 0xCD, 0xCE, 0x1B, 0xC2, 0x53}}, {{0xDE, 0xF9, 0x78, 0x39, 0x3F, 0x01}},
    {{0xEB, 0x2B, 0xA8, 0xAD, 0xC5, 0x1D}}, {{0xF8, 0xC9, 0x7B, 0xCE, 0x97, 0x40}}};

// A value's six bytes as the low 48 bits of a word, and back: one load or store of 4 and one of
// 2 bytes, the same pieces on both sides, so that a value read soon after it was written comes
// straight from the store (bytes written one by one and read in wider pieces wait for memory).
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the six bytes are copied as a word");
constexpr uint64_t Bits(const Float48& value) {
  uint64_t bits = 0;
  if (__builtin_is_constant_evaluated()) {
    for (uint8_t i = 0; i != 6; ++i) bits |= uint64_t(value.bytes[i]) << 8 * i;
  } else {
    // Combined in registers: copied whole into a word in memory, the pieces would be stored
    // there and loaded back at once, and that load waits for the stores to reach memory.
    uint32_t low;
    uint16_t high;
    __builtin_memcpy(&low, value.bytes, 4);
    __builtin_memcpy(&high, value.bytes + 4, 2);
    bits = low | uint64_t(high) << 32;
  }
  return bits;
}

constexpr void SetBits(Float48& value, uint64_t bits) {
  if (__builtin_is_constant_evaluated()) {
    for (uint8_t i = 0; i != 6; ++i) value.bytes[i] = static_cast<uint8_t>(bits >> 8 * i);
  } else {
    __builtin_memcpy(value.bytes, &bits, 6);
  }
}

// The 40-bit significand with its leading 1, or 0 for a zero. (The 386 has no 64-bit registers:
// there the word of six bytes costs more than the bytes themselves.)
constexpr uint64_t Significand(const Float48& value) {
  if constexpr (kFastConversions) {
    const uint64_t bits = Bits(value);
    if ((bits & 0xFF) == 0) return 0;
    // The leading 1 takes the place of the sign bit.
    return (bits >> 8) | kHiddenBit;
  } else {
    if (value.bytes[0] == 0) return 0;
    const uint32_t low = value.bytes[1] | uint32_t(value.bytes[2]) << 8 |
                         uint32_t(value.bytes[3]) << 16 | uint32_t(value.bytes[4]) << 24;
    return uint64_t(value.bytes[5] | kSignBit) << 32 | low;
  }
}

constexpr uint8_t Sign(const Float48& value) { return value.bytes[5] & kSignBit; }

constexpr void SetZero(Float48& value) {
  if constexpr (kFastConversions) {
    SetBits(value, 0);
  } else {
    for (uint8_t i = 0; i != 6; ++i) value.bytes[i] = 0;
  }
}

// Stores significand × 2^scale rounded to the nearest Float48, a half going up. The significand
// may be the exact result cut off below its 41st significant bit: with halves going up, the bit
// behind the last kept one decides alone, so what lies beyond it never matters.
constexpr void RoundTo(uint64_t significand, int16_t scale, uint8_t sign, Float48& result,
                       bool& overflow) {
  if (significand == 0) return SetZero(result);
  // Bring the leading 1 to bit 40, the guard bit to bit 0.
  const int16_t shift = 23 - __builtin_clzll(significand);
  if constexpr (kFastConversions) {
    // Either way round without a branch (which way depends on the operation, and a guess would
    // often be wrong); each shift count is kept within 0..63.
    // (The choice by a mask: a compiler turns `shift > 0 ? down : up` into a branch.)
    const uint64_t down = significand >> (shift & 63), up = significand << (-shift & 63);
    const uint64_t takeDown = 0 - uint64_t(shift > 0);
    significand = (down & takeDown) | (up & ~takeDown);
  } else if (shift > 0) {
    significand >>= shift;
  } else {
    significand <<= -shift;
  }
  scale += shift;
  significand = (significand + 1) >> 1;
  ++scale;
  if (significand == 2 * kHiddenBit) {
    significand = kHiddenBit;
    ++scale;
  }
  const int16_t exponent = scale + kUnitExponent;
  if (exponent < 1) return SetZero(result);
  if (exponent > kMaxExponent) {
    overflow = true;
    return SetZero(result);
  }
  if constexpr (kFastConversions) {
    SetBits(result, ((significand & (kHiddenBit - 1)) | uint64_t(sign) << 32) << 8 |
                        static_cast<uint8_t>(exponent));
  } else {
    result.bytes[0] = static_cast<uint8_t>(exponent);
    const uint32_t low = static_cast<uint32_t>(significand);
    result.bytes[1] = static_cast<uint8_t>(low);
    result.bytes[2] = static_cast<uint8_t>(low >> 8);
    result.bytes[3] = static_cast<uint8_t>(low >> 16);
    result.bytes[4] = static_cast<uint8_t>(low >> 24);
    result.bytes[5] = (static_cast<uint8_t>(significand >> 32) & ~kSignBit) | sign;
  }
}

constexpr void TimesTen(Float48& value, bool& overflow) {
  RoundTo(Significand(value) * 10, value.bytes[0] - kUnitExponent, Sign(value), value, overflow);
}

// Every 10^n, n = 0..38, that scaling uses, formed at compile time by the rule itself: T[n div 4]
// multiplied by ten n mod 4 times, each step rounded. Taking them from a table spares up to three
// rounded steps per conversion.
//
struct PowerTable {
  Float48 powers[39];
};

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

constexpr PowerTable BuildPowers() {
  PowerTable table{};
  for (int16_t n = 0; n != 39; ++n) {
    bool overflow = false;
    table.powers[n] = kTenThousandPowers[n >> 2];
    for (int16_t i = n & 3; i != 0; --i) TimesTen(table.powers[n], overflow);
  }
  return table;
}

constexpr PowerTable kPowers = BuildPowers();

// For dividing by each power, R = floor(2^80 / B) of its significand B (2^39 <= B < 2^40): a
// quotient then costs two multiplications instead of two divisions (DividedByPower).
struct ReciprocalTable {
  uint64_t reciprocals[39];
};

constexpr ReciprocalTable BuildReciprocals() {
  ReciprocalTable table{};
  for (int16_t n = 0; n != 39; ++n)
    table.reciprocals[n] = Reciprocal(Significand(kPowers.powers[n]));
  return table;
}

constexpr ReciprocalTable kReciprocals = BuildReciprocals();

// floor(dividend × 2^46 / divisor) for a dividend below 2^41 and a 40-bit divisor, in two steps
// of 23 quotient bits each, so that every dividend fits 64 bits. On the 386 each division is the
// run-time's shift-and-subtract routine: once per conversion, never per digit.
constexpr int16_t kQuotientBits = 2 * kQuotientStep;
constexpr uint64_t Quotient(uint64_t dividend, uint64_t divisor) {
  dividend <<= kQuotientStep;
  const uint64_t high = dividend / divisor;
  return high << kQuotientStep | (dividend % divisor << kQuotientStep) / divisor;
}

// Scaling by 10^n, n = -38..38, as one multiplication: by the power's significand B for n >= 0,
// by its reciprocal R for n < 0. Then floor(dividend × 2^41 / B) is found exactly for a dividend
// below 2^40: with R = 2^80 / B − e (0 <= e < 1), floor(dividend × R / 2^39) falls short of the
// quotient by dividend × e / 2^39 < 2, so at most by 2; the remainder dividend × 2^41 − q × B then
// lies in 0 .. 3B, below 2^42, and is exact in 64 bits however far each product wraps. Each B it
// holds takes one more unit into q.
struct ScaleStep {
  uint64_t multiplier;
  uint64_t divisor;     // B for n < 0, else 0
  int16_t scaleOffset;  // added to the operand's scale
};

struct ScaleTable {
  ScaleStep steps[77];  // n + 38
};

constexpr ScaleTable BuildScaleTable() {
  ScaleTable table{};
  for (int16_t n = -38; n <= 38; ++n) {
    const Float48& power = kPowers.powers[n < 0 ? -n : n];
    const int16_t scaleOfPower = power.bytes[0] - kUnitExponent;
    ScaleStep& step = table.steps[n + 38];
    if (n < 0) {
      step = {kReciprocals.reciprocals[-n], Significand(power),
              static_cast<int16_t>(-scaleOfPower - 41)};
    } else {
      step = {Significand(power), 0, static_cast<int16_t>(scaleOfPower + 32)};
    }
  }
  return table;
}

constexpr ScaleTable kScaleSteps = BuildScaleTable();

// significand × 2^scale × 10^n (n >= 0) or ÷ 10^-n (n < 0), rounded once. The significand must
// have its leading 1 at bit 39 for a quotient to keep the 41 bits rounding needs. No branch:
// whether a value is scaled up or down is anyone's guess, and so is how many units the quotient
// takes in; the quotient's steps are done either way and chosen at the end.
// The exact result of one step, cut off below the bits that rounding needs; its scale is the
// operand's plus the step's scaleOffset.
constexpr uint64_t ScaledSignificand(uint64_t significand, const ScaleStep& step) {
  const uint64_t high = ProductHigh(significand, step.multiplier);
  uint64_t quotient = high >> 7;
  uint64_t rest = (significand << 41) - quotient * step.divisor;
  const bool one = rest >= step.divisor;
  rest -= step.divisor & (0 - uint64_t(one));
  quotient += one + (rest >= step.divisor);
  return step.divisor != 0 ? quotient : high;
}

constexpr void ScaleParts(uint64_t significand, int16_t scale, uint8_t sign, int16_t n,
                          Float48& result, bool& overflow) {
  const ScaleStep& step = kScaleSteps.steps[n + 38];
  RoundTo(ScaledSignificand(significand, step), scale + step.scaleOffset, sign, result, overflow);
}

}  // namespace

bool Float48IsZero(const Float48& value) { return value.bytes[0] == 0; }

bool Float48IsNegative(const Float48& value) { return Sign(value) != 0; }

int16_t Float48Exponent(const Float48& value) { return value.bytes[0] - kBias; }

uint64_t Float48Significand(const Float48& value) { return Significand(value); }

void Float48Negate(Float48& value) {
  if (value.bytes[0] == 0) return;
  if constexpr (kFastConversions) {
    SetBits(value, Bits(value) ^ uint64_t(kSignBit) << 40);
  } else {
    value.bytes[5] ^= kSignBit;
  }
}

void Float48FromInteger(int32_t value, Float48& result) {
  bool overflow = false;
  const uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : value;
  RoundTo(magnitude, 0, value < 0 ? kSignBit : 0, result, overflow);
}

void Float48FromWhole(uint64_t value, Float48& result) {
  bool overflow = false;
  RoundTo(value, 0, 0, result, overflow);
}

void Float48Round(const Float48& value, int32_t& result) {
  const uint64_t significand = Significand(value);
  const int16_t scale = value.bytes[0] - kUnitExponent;
  // Only the low 32 bits of the magnitude count.
  uint32_t low;
  if (scale >= 0) {
    low = static_cast<uint32_t>(significand) << (scale & 31);  // beyond 32 bits: no wild shifts
  } else if (scale < -63) {
    low = 0;
  } else {
    low = static_cast<uint32_t>(((significand >> (-scale - 1)) + 1) >> 1);
  }
  result = static_cast<int32_t>(Sign(value) ? 0u - low : low);
}

void Float48Multiply(const Float48& a, const Float48& b, Float48& product, bool& overflow) {
  // The 80-bit product without its low 32 bits.
  RoundTo(ProductHigh(Significand(a), Significand(b)),
          a.bytes[0] + b.bytes[0] - 2 * kUnitExponent + 32, Sign(a) ^ Sign(b), product, overflow);
}

void Float48Divide(const Float48& a, const Float48& b, Float48& quotient, bool& overflow) {
  const uint64_t divisor = Significand(b);
  if (divisor == 0) {
    overflow = true;
    return SetZero(quotient);
  }
  RoundTo(Quotient(Significand(a), divisor), a.bytes[0] - b.bytes[0] - kQuotientBits,
          Sign(a) ^ Sign(b), quotient, overflow);
}

void Float48Add(const Float48& a, const Float48& b, Float48& sum, bool& overflow) {
  const Float48* larger = &a;
  const Float48* smaller = &b;
  if (a.bytes[0] < b.bytes[0]) {
    larger = &b;
    smaller = &a;
  }
  const uint64_t large = Significand(*larger), small = Significand(*smaller);
  const int16_t exponent = larger->bytes[0];
  int16_t distance = exponent - smaller->bytes[0];
  // One bit below the larger operand's last holds the deciding half; beyond 41 places the
  // smaller one cannot reach it.
  if (distance > 41) distance = 41;
  RoundTo((large << 1) + ((small << 1) >> distance), exponent - kUnitExponent - 1, Sign(*larger),
          sum, overflow);
}

void Float48Times10(Float48& value, bool& overflow) { TimesTen(value, overflow); }

void Float48PowerOfTen(int16_t n, Float48& power) { power = kPowers.powers[n]; }

void Float48Scale(Float48& value, int16_t n, bool& overflow) {
  if constexpr (kFastConversions) {
    ScaleParts(Significand(value), value.bytes[0] - kUnitExponent, Sign(value), n, value, overflow);
  } else {
    const Float48& power = kPowers.powers[n < 0 ? -n : n];
    if (n < 0) {
      Float48Divide(value, power, value, overflow);
    } else {
      Float48Multiply(value, power, value, overflow);
    }
  }
}

void Float48ScaleWhole(uint64_t whole, int16_t n, Float48& result, bool& overflow) {
  if constexpr (kFastConversions) {
    if (whole == 0) return SetZero(result);
    // Exact below 2^40: only the leading 1 moves to bit 39.
    const int16_t shift = static_cast<int16_t>(__builtin_clzll(whole) - 24);
    ScaleParts(whole << shift, static_cast<int16_t>(-shift), 0, n, result, overflow);
  } else {
    Float48FromWhole(whole, result);
    Float48Scale(result, n, overflow);
  }
}

// The host's printing in one piece (flattened: the rounding inlined, w kept in registers), so
// that no call, no copy of the value and no six bytes stand between the scaling and the digits.
// The DOS program prints through Float48Scale and Float48Times10 itself; its form here is those
// two steps, for the tests.
[[gnu::flatten]] uint64_t Float48ScaledFixed(const Float48& value, int16_t n, bool& tenfold) {
  if constexpr (!kFastConversions) {
    Float48 w = value;
    w.bytes[5] &= ~kSignBit;
    bool overflow = false;
    Float48Scale(w, n, overflow);
    tenfold = w.bytes[0] < kBias;
    if (tenfold) TimesTen(w, overflow);
    return Significand(w) << (w.bytes[0] - kBias);
  }
  // ScaleParts' quotient and RoundTo's rounding, kept in registers: w lies far within the range,
  // so neither a zero nor an overflow can come of it, and its six bytes are never needed.
  const ScaleStep& step = kScaleSteps.steps[n + 38];
  const uint64_t exact = ScaledSignificand(Significand(value), step);
  const int16_t shift = static_cast<int16_t>(23 - __builtin_clzll(exact));
  const uint64_t down = exact >> (shift & 63), up = exact << (-shift & 63);
  const uint64_t takeDown = 0 - uint64_t(shift > 0);
  const uint64_t rounded = (((down & takeDown) | (up & ~takeDown)) + 1) >> 1;
  // A carry to 2^40 is 2^39 one power of two up.
  const uint64_t carry = rounded >> 40;
  const uint64_t significand = rounded >> carry;
  const int16_t exponent = static_cast<int16_t>(value.bytes[0] - kUnitExponent + step.scaleOffset +
                                                shift + 1 + carry + 39);
  // Both ways, chosen without a branch (a third of the values take the second step, and which
  // is anyone's guess): w × 10 rounded as TimesTen rounds it, its leading 1 brought to bit 40
  // and halved with the half going up. A carry to 2^40 needs no new exponent here: the fixed
  // point value is the same.
  const uint64_t tenTimes = significand * 10;
  const int16_t bits = static_cast<int16_t>(64 - __builtin_clzll(tenTimes));
  const uint64_t tenRounded = ((tenTimes >> (bits - 41)) + 1) >> 1;
  tenfold = exponent < 0;
  const uint64_t plain = significand << (exponent & 63);
  const uint64_t scaledUp = tenRounded << ((bits - 40 + exponent) & 63);
  return tenfold ? scaledUp : plain;
}

bool Float48ScaleWholeSigned(uint64_t whole, int16_t n, bool negative, Float48& result) {
  bool overflow = false;
  if constexpr (kFastConversions) {
    if (whole == 0) {
      SetZero(result);
      return false;
    }
    const uint8_t sign = negative ? kSignBit : 0;
    const int16_t shift = static_cast<int16_t>(__builtin_clzll(whole) - 24);
    if (n >= kTwoStepScale) {
      ScaleParts(whole << shift, static_cast<int16_t>(-shift), sign, n, result, overflow);
    } else {
      // From a whole number of 1 or more, a step by 10^-36 neither overflows nor vanishes.
      ScaleParts(whole << shift, static_cast<int16_t>(-shift), sign, kTwoStepScale, result,
                 overflow);
      ScaleParts(Significand(result), result.bytes[0] - kUnitExponent, sign,
                 static_cast<int16_t>(n - kTwoStepScale), result, overflow);
    }
  } else {
    const int16_t step = n < kTwoStepScale ? kTwoStepScale : n;
    Float48ScaleWhole(whole, step, result, overflow);
    if (step != n) Float48Scale(result, static_cast<int16_t>(n - step), overflow);
    if (negative) Float48Negate(result);
  }
  return overflow;
}

}  // namespace Numbers
