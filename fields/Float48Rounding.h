// The one rounding that every Float48 operation ends in, and the powers of ten that scaling
// multiplies and divides by, usable at compile time: fields/ is built on them, and the host's fast
// paths (fastfields/) derive their tables of reciprocals from the same powers.
#pragma once

#include <stdint.h>

#include "fields/Float48.h"

namespace Fields {

constexpr uint8_t kFloat48SignBit = 0x80;
constexpr int16_t kFloat48Bias = 129;  // exponent byte of 1.0
constexpr uint64_t kFloat48HiddenBit = uint64_t(1) << 39;
// The power of two of a significand's lowest bit is the exponent byte minus this (the bias and
// 39 fraction bits).
constexpr int16_t kFloat48UnitExponent = kFloat48Bias + 39;
constexpr uint8_t kFloat48MaxExponent = 255;

// The 40-bit significand with its leading 1, or 0 for a zero, byte by byte (the 386 has no
// 64-bit registers: there a word of six bytes costs more than the bytes themselves).
constexpr uint64_t Float48SignificandOf(const Float48& value) {
  if (value.bytes[0] == 0) return 0;
  const uint32_t low = value.bytes[1] | uint32_t(value.bytes[2]) << 8 |
                       uint32_t(value.bytes[3]) << 16 | uint32_t(value.bytes[4]) << 24;
  return uint64_t(value.bytes[5] | kFloat48SignBit) << 32 | low;
}

constexpr uint8_t Float48SignOf(const Float48& value) { return value.bytes[5] & kFloat48SignBit; }

constexpr void SetFloat48Zero(Float48& value) {
  for (uint8_t i = 0; i != 6; ++i) value.bytes[i] = 0;
}

// Stores significand × 2^scale rounded to the nearest Float48, a half going up. The significand
// may be the exact result cut off below its 41st significant bit: with halves going up, the bit
// behind the last kept one decides alone, so what lies beyond it never matters.
constexpr void RoundFloat48(uint64_t significand, int16_t scale, uint8_t sign, Float48& result,
                            bool& overflow) {
  if (significand == 0) return SetFloat48Zero(result);
  // Bring the leading 1 to bit 40, the guard bit to bit 0.
  const int16_t shift = 23 - __builtin_clzll(significand);
  if (shift > 0) {
    significand >>= shift;
  } else {
    significand <<= -shift;
  }
  scale += shift;
  significand = (significand + 1) >> 1;
  ++scale;
  if (significand == 2 * kFloat48HiddenBit) {
    significand = kFloat48HiddenBit;
    ++scale;
  }
  const int16_t exponent = scale + kFloat48UnitExponent;
  if (exponent < 1) return SetFloat48Zero(result);
  if (exponent > kFloat48MaxExponent) {
    overflow = true;
    return SetFloat48Zero(result);
  }
  result.bytes[0] = static_cast<uint8_t>(exponent);
  const uint32_t low = static_cast<uint32_t>(significand);
  result.bytes[1] = static_cast<uint8_t>(low);
  result.bytes[2] = static_cast<uint8_t>(low >> 8);
  result.bytes[3] = static_cast<uint8_t>(low >> 16);
  result.bytes[4] = static_cast<uint8_t>(low >> 24);
  result.bytes[5] = (static_cast<uint8_t>(significand >> 32) & ~kFloat48SignBit) | sign;
}

constexpr void Float48TimesTen(Float48& value, bool& overflow) {
  RoundFloat48(Float48SignificandOf(value) * 10, value.bytes[0] - kFloat48UnitExponent,
               Float48SignOf(value), value, overflow);
}

// 10^n for n = 0..38, the largest power a scaling takes in one step.
constexpr int16_t kFloat48MaxPower = 38;

struct Float48PowerTable {
  Float48 powers[kFloat48MaxPower + 1];
};

// Every power formed by the rule itself: 10^(4(n div 4)), rounded once from its exact value,
// multiplied by ten n mod 4 times, each step rounded. Taking them from a table spares up to three
// rounded steps per conversion.
constexpr Float48PowerTable BuildFloat48Powers() {
  constexpr Float48 kTenThousandPowers[10] = {
      {{0x81, 0x00, 0x00, 0x00, 0x00, 0x00}}, {{0x8E, 0x00, 0x00, 0x00, 0x40, 0x1C}},
      {{0x9B, 0x00, 0x00, 0x20, 0xBC, 0x3E}}, {{0xA8, 0x00, 0x10, 0xA5, 0xD4, 0x68}},
      {{0xB6, 0x04, 0xBF, 0xC9, 0x1B, 0x0E}}, {{0xC3, 0xAC, 0xC5, 0xEB, 0x78, 0x2D}},
      {{0xD0, 0xCD, 0xCE, 0x1B, 0xC2, 0x53}}, {{0xDE, 0xF9, 0x78, 0x39, 0x3F, 0x01}},
      {{0xEB, 0x2B, 0xA8, 0xAD, 0xC5, 0x1D}}, {{0xF8, 0xC9, 0x7B, 0xCE, 0x97, 0x40}}};
  Float48PowerTable table{};
  for (int16_t n = 0; n <= kFloat48MaxPower; ++n) {
    bool overflow = false;
    table.powers[n] = kTenThousandPowers[n >> 2];
    for (int16_t i = n & 3; i != 0; --i) Float48TimesTen(table.powers[n], overflow);
  }
  return table;
}

inline constexpr Float48PowerTable kFloat48Powers = BuildFloat48Powers();

}  // namespace Fields
