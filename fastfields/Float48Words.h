// A Float48's six bytes as the low 48 bits of a word, and the rounding into that word without a
// branch: the host's fast paths of reading, rounding and storing a value.
#pragma once

#include <stdint.h>

#include "fields/Float48.h"
#include "fields/Float48Rounding.h"

namespace FastFields {

// One load or store of 4 and one of 2 bytes, the same pieces on both sides, so that a value
// read soon after it was written comes straight from the store (bytes written one by one and
// read in wider pieces wait for memory).
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the six bytes are copied as a word");
inline uint64_t Word(const Float48& value) {
  // Combined in registers: copied whole into a word in memory, the pieces would be stored there
  // and loaded back at once, and that load waits for the stores to reach memory.
  uint32_t low;
  uint16_t high;
  __builtin_memcpy(&low, value.bytes, 4);
  __builtin_memcpy(&high, value.bytes + 4, 2);
  return low | uint64_t(high) << 32;
}

inline void SetWord(Float48& value, uint64_t word) { __builtin_memcpy(value.bytes, &word, 6); }

// Fields::Float48SignificandOf from the word.
inline uint64_t SignificandWord(const Float48& value) {
  const uint64_t word = Word(value);
  if ((word & 0xFF) == 0) return 0;
  // The leading 1 takes the place of the sign bit.
  return (word >> 8) | Fields::kFloat48HiddenBit;
}

// Fields::RoundFloat48, either way round without a branch (which way depends on the operation,
// and a guess would often be wrong); each shift count is kept within 0..63.
inline void RoundWord(uint64_t significand, int16_t scale, uint8_t sign, Float48& result,
                      bool& overflow) {
  if (significand == 0) return SetWord(result, 0);
  const int16_t shift = 23 - __builtin_clzll(significand);
  // (The choice by a mask: a compiler turns `shift > 0 ? down : up` into a branch.)
  const uint64_t down = significand >> (shift & 63), up = significand << (-shift & 63);
  const uint64_t takeDown = 0 - uint64_t(shift > 0);
  significand = (down & takeDown) | (up & ~takeDown);
  scale += shift;
  significand = (significand + 1) >> 1;
  ++scale;
  if (significand == 2 * Fields::kFloat48HiddenBit) {
    significand = Fields::kFloat48HiddenBit;
    ++scale;
  }
  const int16_t exponent = scale + Fields::kFloat48UnitExponent;
  if (exponent < 1) return SetWord(result, 0);
  if (exponent > Fields::kFloat48MaxExponent) {
    overflow = true;
    return SetWord(result, 0);
  }
  SetWord(result, ((significand & (Fields::kFloat48HiddenBit - 1)) | uint64_t(sign) << 32) << 8 |
                      static_cast<uint8_t>(exponent));
}

}  // namespace FastFields
