// Float48 arithmetic on integer significands, every operation ending in one rounding routine.
#include "fields/Float48.h"

#include "fields/Float48Rounding.h"
#include "fields/WideProduct.h"

namespace Fields {

namespace {

// A quotient of significands is found 23 bits at a time (Quotient): 40-bit dividends shifted by
// 23 still fit 64 bits, and two steps give more than the 41 bits that rounding needs.
constexpr int16_t kQuotientStep = 23;

// floor(dividend × 2^46 / divisor) for a dividend below 2^41 and a 40-bit divisor, in two steps
// of 23 quotient bits each, so that every dividend fits 64 bits. On the 386 each division is the
// run-time's shift-and-subtract routine: once per conversion, never per digit.
constexpr int16_t kQuotientBits = 2 * kQuotientStep;
constexpr uint64_t Quotient(uint64_t dividend, uint64_t divisor) {
  dividend <<= kQuotientStep;
  const uint64_t high = dividend / divisor;
  return high << kQuotientStep | (dividend % divisor << kQuotientStep) / divisor;
}

}  // namespace

bool Float48IsZero(const Float48& value) { return value.bytes[0] == 0; }

bool Float48IsNegative(const Float48& value) { return Float48SignOf(value) != 0; }

int16_t Float48Exponent(const Float48& value) { return value.bytes[0] - kFloat48Bias; }

uint64_t Float48Significand(const Float48& value) { return Float48SignificandOf(value); }

void Float48Negate(Float48& value) {
  if (value.bytes[0] == 0) return;
  value.bytes[5] ^= kFloat48SignBit;
}

void Float48FromInteger(int32_t value, Float48& result) {
  bool overflow = false;
  const uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : value;
  RoundFloat48(magnitude, 0, value < 0 ? kFloat48SignBit : 0, result, overflow);
}

void Float48FromWhole(uint64_t value, Float48& result) {
  bool overflow = false;
  RoundFloat48(value, 0, 0, result, overflow);
}

void Float48Round(const Float48& value, int32_t& result) {
  const uint64_t significand = Float48SignificandOf(value);
  const int16_t scale = value.bytes[0] - kFloat48UnitExponent;
  // Only the low 32 bits of the magnitude count.
  uint32_t low;
  if (scale >= 0) {
    low = static_cast<uint32_t>(significand) << (scale & 31);  // beyond 32 bits: no wild shifts
  } else if (scale < -63) {
    low = 0;
  } else {
    low = static_cast<uint32_t>(((significand >> (-scale - 1)) + 1) >> 1);
  }
  result = static_cast<int32_t>(Float48SignOf(value) ? 0u - low : low);
}

void Float48Multiply(const Float48& a, const Float48& b, Float48& product, bool& overflow) {
  // The 80-bit product without its low 32 bits.
  RoundFloat48(ProductHigh(Float48SignificandOf(a), Float48SignificandOf(b)),
               a.bytes[0] + b.bytes[0] - 2 * kFloat48UnitExponent + 32,
               Float48SignOf(a) ^ Float48SignOf(b), product, overflow);
}

void Float48Divide(const Float48& a, const Float48& b, Float48& quotient, bool& overflow) {
  const uint64_t divisor = Float48SignificandOf(b);
  if (divisor == 0) {
    overflow = true;
    return SetFloat48Zero(quotient);
  }
  RoundFloat48(Quotient(Float48SignificandOf(a), divisor), a.bytes[0] - b.bytes[0] - kQuotientBits,
               Float48SignOf(a) ^ Float48SignOf(b), quotient, overflow);
}

void Float48Add(const Float48& a, const Float48& b, Float48& sum, bool& overflow) {
  const Float48* larger = &a;
  const Float48* smaller = &b;
  if (a.bytes[0] < b.bytes[0]) {
    larger = &b;
    smaller = &a;
  }
  const uint64_t large = Float48SignificandOf(*larger), small = Float48SignificandOf(*smaller);
  const int16_t exponent = larger->bytes[0];
  int16_t distance = exponent - smaller->bytes[0];
  // One bit below the larger operand's last holds the deciding half; beyond 41 places the
  // smaller one cannot reach it.
  if (distance > 41) distance = 41;
  RoundFloat48((large << 1) + ((small << 1) >> distance), exponent - kFloat48UnitExponent - 1,
               Float48SignOf(*larger), sum, overflow);
}

void Float48Times10(Float48& value, bool& overflow) { Float48TimesTen(value, overflow); }

void Float48Scale(Float48& value, int16_t n, bool& overflow) {
  const Float48& power = kFloat48Powers.powers[n < 0 ? -n : n];
  if (n < 0) {
    Float48Divide(value, power, value, overflow);
  } else {
    Float48Multiply(value, power, value, overflow);
  }
}

void Float48ScaleWhole(uint64_t whole, int16_t n, Float48& result, bool& overflow) {
  Float48FromWhole(whole, result);
  Float48Scale(result, n, overflow);
}

}  // namespace Fields
