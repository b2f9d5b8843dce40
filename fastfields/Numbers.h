// The host's fast paths of fields/Numbers.h: the same conversions, the same results, bit for bit.
// The usual texts and widths are read and written in whole words (digits eight at a time, in
// pairs from a table, runs found by SSE2 masks); anything else falls back to Fields::, the
// reference conversions. Host programs only: the tables and the word-wide code would not fit the
// DOS program.
#pragma once

#include <stdint.h>

#include "common/CountedString.h"
#include "fastfields/DigitWords.h"
#include "fields/Float48.h"

namespace FastFields {

// Fields::ParseReal, of a whole text or of a field where it stands.
void ParseReal(const CountedString& text, Float48& value, int16_t& errorPosition);
void ParseReal(const CountedString& line, uint8_t first, uint8_t count, Float48& value,
               int16_t& errorPosition);

// Fields::ParseInteger of a field that is not the usual decimal one: the hexadecimal fast path,
// or the reference conversion.
void ParseOtherInteger(const CountedString& line, uint8_t first, uint8_t count, int32_t& value,
                       int16_t& errorPosition);

// Fields::ParseInteger of a field where it stands. The usual text, a minus or not and one to ten
// decimal digits that end it, is read here, inlined into every caller as a conversion written in
// a header is: as an ordinary function the link-time inliner kept it or made it a call by what
// else the program held (its budget for growth spent or not), and the call cost a third of a
// short field's time. Anything else (and a number out of range) takes ParseOtherInteger, from
// the start, and so do four to eight digits that end too near the line's end for a word.
// Pointers rather than 16-bit positions: no widening of an index at every digit.
[[gnu::always_inline]] inline void ParseInteger(const CountedString& line, uint8_t first,
                                                uint8_t count, int32_t& value,
                                                int16_t& errorPosition) {
  const uint8_t* const chars = line.chars + first;
  const uint8_t* const begin = chars + (count != 0 && chars[0] == '-');
  const uint8_t* const end = chars + count;
  const int32_t length = static_cast<int32_t>(end - begin);
  const bool negative = begin != chars;
  if (static_cast<uint32_t>(length - 1) < 3) {
    // One to three digits, byte by byte: fewer steps than the word's, and their loop's end,
    // with so few lengths, predicted well.
    uint32_t magnitude = 0;
    const uint8_t* p = begin;
    for (uint32_t digit; p != end && (digit = *p - uint32_t('0')) <= 9; ++p)
      magnitude = magnitude * 10 + digit;
    if (p == end) {
      value = static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
      errorPosition = 0;
      return;
    }
  } else if (static_cast<uint32_t>(length - 1) < 8 && begin + 8 <= line.chars + 255) {
    // Four to eight digits, their count known: right-aligned in one word with zeros ahead, all
    // its bytes digits, then valued eight lanes at once. No loop: its end, the field's length,
    // is anyone's guess.
    // (One shift each: the length is 1 or more here, and the zeros come from a table.)
    const uint64_t digits = LoadWord(begin) << (64 - 8 * length) | kZerosAhead[length];
    if (AllDigits(digits)) {
      const uint32_t magnitude = static_cast<uint32_t>(ParseEightDigits(digits));
      value = static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
      errorPosition = 0;
      return;
    }
    // Not all digits: no decimal integer.
  } else if (static_cast<uint32_t>(length - 9) < 2) {
    // Nine or ten digits: the last eight as one word, the one or two ahead of them by hand
    // (9,999,999,999 at most, far within 64 bits).
    const uint64_t last = LoadWord(end - 8);
    const uint32_t a = begin[0] - uint32_t('0'), b = begin[1] - uint32_t('0');
    const bool ten = length == 10;
    const uint64_t magnitude =
        (ten ? a * 10 + b : a) * uint64_t(100000000) + ParseEightDigits(last);
    if (AllDigits(last) & (a <= 9) & ((b <= 9) | !ten) &
        (magnitude <= 0x7FFFFFFFu + uint64_t(negative))) {
      const uint32_t low = static_cast<uint32_t>(magnitude);
      value = static_cast<int32_t>(negative ? 0u - low : low);
      errorPosition = 0;
      return;
    }
  }
  return ParseOtherInteger(line, first, count, value, errorPosition);
}

// Fields::ParseInteger of a whole text.
[[gnu::always_inline]] inline void ParseInteger(const CountedString& text, int32_t& value,
                                                int16_t& errorPosition) {
  ParseInteger(text, 0, text.length, value, errorPosition);
}

// Fields::FormatInteger, FormatReal, AppendInteger and AppendReal.
void FormatInteger(int32_t value, int16_t width, CountedString& text);
void FormatReal(const Float48& value, int16_t width, int16_t decimals, CountedString& text);
void AppendInteger(int32_t value, int16_t width, CountedString& text);
void AppendReal(const Float48& value, int16_t width, int16_t decimals, CountedString& text);
// Fields::FormatInteger of a 16-bit value (the echo's integer), for which a width of 8 to 16
// columns holds every digit and sign in one word: no loop over the digits, no branch on their
// count.
void FormatShortInteger(int16_t value, int16_t width, CountedString& text);

}  // namespace FastFields
