// The host's fast paths of fields/Numbers.h: the same conversions, the same results, bit for bit.
// The usual texts and widths are read and written in whole words (digits eight at a time, in
// pairs from a table, runs found by SSE2 masks); anything else falls back to Fields::, the
// reference conversions. Host programs only: the tables and the word-wide code would not fit the
// DOS program.
#pragma once

#include <stdint.h>

#include "common/CountedString.h"
#include "fastfields/DigitWords.h"
#include "fastfields/Float48Scaling.h"
#include "fields/Float48.h"
#include "fields/Numbers.h"

namespace FastFields {

// Fields::ParseReal, the reference conversion, of a field that is not the usual text.
void ParseOtherReal(const CountedString& line, uint8_t first, uint8_t count, Float48& value,
                    int16_t& errorPosition);

// ParseReal's end where the products of doubles do not settle the value (near a midpoint of the
// 40-bit values, at the ends of the range): the integer steps, and the reference conversion
// where a step overflows.
void ParseRealByIntegerSteps(const CountedString& line, uint8_t first, uint8_t count,
                             uint64_t whole, int16_t scale, Float48& value, int16_t& errorPosition);

// The four bytes of `line` ahead of byte `last` (0-based: the text's end), the last one in the
// high byte; zero where fewer than three bytes lie ahead of it, too few for any exponent. The
// length byte ahead of the line's bytes may be among them (it is part of the same storage).
[[gnu::always_inline]] inline uint32_t LastFourBytes(const CountedString& line, int32_t last) {
  const uint8_t* const base = reinterpret_cast<const uint8_t*>(&line);
  const int32_t some = -int32_t(last >= 3);
  uint32_t tail;
  __builtin_memcpy(&tail, base + ((last - 3) & some), 4);
  return tail & static_cast<uint32_t>(some);
}

// Fields::ParseReal of a field where it stands, inlined into every caller as ParseInteger below
// is (a call, its frame and its result through memory were a tenth of a short real's time).
[[gnu::always_inline]] inline void ParseReal(const CountedString& line, uint8_t first,
                                             uint8_t count, Float48& value,
                                             int16_t& errorPosition) {
  constexpr uint64_t kTwoToTheForty = uint64_t(1) << 40;
  constexpr uint32_t kMaxExponent = 63;
  constexpr int32_t kMinScale = -74, kMaxScale = 38;
  const uint8_t* const chars = line.chars + first;
  // The usual text: a minus or not, up to 19 digits with at most one point among them, and
  // perhaps "e", a sign and one or two decimal digits, which end it. While the digits' whole
  // number stays below 2^40 every step of them is exact, so it is that number, scaled as the
  // reference conversion scales it. Anything else (and an overflow) takes the slow path, from
  // the start.
  // Pointers rather than 16-bit positions: no widening of an index at every digit.
  const uint8_t* const begin = chars + (count != 0 && chars[0] == '-');
  const uint8_t* const end = chars + count;
  uint64_t whole = 0;
  const uint8_t* p = ReadDigits(begin, end, whole);
  int32_t digits = static_cast<int32_t>(p - begin);
  int32_t scale = 0;
  if (p != end && *p == '.') {
    const uint8_t* const fraction = ++p;
    if (fraction + 16 <= line.chars + 255) {
      // The fraction's digits, up to 16, without a loop: their count (anyone's guess, so a
      // loop's end would be mispredicted) from where the text or its exponent ends, their bytes
      // all digits by a mask of the 16 bytes behind the point (a test, which nothing waits for),
      // their value from one word (up to eight digits, the usual case) or two. The exponent is
      // read from the text's last four bytes, so that neither the fraction's shifts nor the
      // product's factor wait for the end of a run found byte by byte or by a mask.
      const uint8_t* digitsEnd = end;
      const uint32_t tail = LastFourBytes(line, first + count);
      const uint32_t letters = (tail | 0x20202020) ^ 0x65656565;  // a zero byte for an "e"
      if (((letters - 0x01010101) & ~letters & 0x80808080) != 0) {
        const uint32_t units = (tail >> 24) - uint32_t('0');
        const uint32_t tens = (tail >> 16 & 0xFF) - uint32_t('0');
        const bool two = tens <= 9;
        // (Shifts, products and masks: a compiler turns the choices into branches, and the
        // exponent's form, a sign or not, one digit or two, is anyone's guess.)
        const uint32_t ahead = tail >> (16 - 8 * two) & 0xFF;
        const bool minus = ahead == '-';
        const uint32_t fromE = 2 + two + (minus | (ahead == '+'));  // from the "e" to the end
        if ((((letters >> (32 - 8 * fromE)) & 0xFF) == 0) & (units <= 9)) {
          const uint32_t exponent = tens * 10 * two + units;
          if (exponent > kMaxExponent)
            return ParseOtherReal(line, first, count, value, errorPosition);
          digitsEnd = end - fromE;
          const int32_t flip = -int32_t(minus);
          scale = (static_cast<int32_t>(exponent) ^ flip) - flip;
        }
      }
      const int32_t run = static_cast<int32_t>(digitsEnd - fraction);
      if (static_cast<uint32_t>(run) > 16 ||
          (NonDigitMask(fraction) & ((uint32_t(1) << run) - 1)) != 0) {
        return ParseOtherReal(line, first, count, value, errorPosition);
      }
      whole = whole * kPowersOfTen[run] + RunValue(fraction, digitsEnd, run);
      p = end;
      scale -= run;
      digits += run;
    } else {
      p = ReadDigits(p, end, whole);
      scale = static_cast<int32_t>(fraction - p);
      digits -= scale;
    }
  }
  // The exponent without a branch on its form (a sign or not, one digit or two: anyone's
  // guess), reading up to three bytes behind the "e" whatever the text's length, and so only
  // where they lie within the line.
  if (p != end && (*p | 0x20) == 'e' && p < line.chars + 255 - 3) {
    const uint8_t sign = p[1];
    const bool minus = sign == '-';
    const uint8_t* const e = p + 1 + (minus | (sign == '+'));
    const uint32_t d0 = e[0] - uint32_t('0'), d1 = e[1] - uint32_t('0');
    // One digit or two, up to the text's end.
    const uint32_t left = static_cast<uint32_t>(end - e);
    const bool two = left == 2;
    // (Products and masks: a compiler turns the choices into branches.)
    const uint32_t exponent = d0 * (1 + 9 * two) + d1 * two;
    if ((left - 1 < 2) & (d0 <= 9) & ((d1 <= 9) | !two) & (exponent <= kMaxExponent)) {
      const int32_t flip = -int32_t(minus);
      scale += (static_cast<int32_t>(exponent) ^ flip) - flip;
      p = end;
    }
  }
  if (p == end && digits != 0 && digits <= 19 && whole < kTwoToTheForty && scale >= kMinScale &&
      scale <= kMaxScale) {
    // Straight into `value`: a copy through a value of its own would wait for its stores.
    if (Float48ScaleWholeByDoubles(whole, static_cast<int16_t>(scale), begin != chars, value)) {
      errorPosition = 0;
      return;
    }
    return ParseRealByIntegerSteps(line, first, count, whole, static_cast<int16_t>(scale), value,
                                   errorPosition);
  }
  return ParseOtherReal(line, first, count, value, errorPosition);
}

// Fields::ParseReal of a whole text.
[[gnu::always_inline]] inline void ParseReal(const CountedString& text, Float48& value,
                                             int16_t& errorPosition) {
  ParseReal(text, 0, text.length, value, errorPosition);
}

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

// Fields::ParseInteger of a field that is decimal or hexadecimal in no order that a branch could
// learn, such as the echo's integer. A field of four to eight bytes, a minus or not, then decimal
// digits or "$" and hexadecimal ones, is one word, tested and valued in the base that its "$"
// chose, and its sign taken, by masks of the word and multipliers chosen by masks: no branch on
// the base or the sign. A branch on the base, on fields of which one in three is hexadecimal,
// mispredicted about as often and sent those to a call, 14 ns a hexadecimal field in the
// twelve-digit echo; one on the sign is as much anyone's guess. A field of four to eight bytes
// that is neither goes to the reference conversion, any other field to ParseInteger.
[[gnu::always_inline]] inline void ParseIntegerInEitherBase(const CountedString& line,
                                                            uint8_t first, uint8_t count,
                                                            int32_t& value,
                                                            int16_t& errorPosition) {
  const uint8_t* const chars = line.chars + first;
  if (static_cast<uint32_t>(count - 4) < 5 && chars + 8 <= line.chars + 255) {
    constexpr uint64_t kOnes = 0x0101010101010101, kTops = kOnes * 0x80;
    // The field's bytes at the top of the word, zeros below them; its first byte's lane at `cut`.
    const int32_t cut = 64 - 8 * count;
    const uint64_t word = LoadWord(chars) << cut;
    const uint32_t negative = chars[0] == '-';
    const int32_t sign = 8 * static_cast<int32_t>(negative);  // the first digit's lane or "$"'s
    // Masks, all ones for a minus and for a hexadecimal field: the choices below are made with
    // them, which a compiler leaves as they are (choices by ?: or by the bool it made branches).
    // The "$" told by loads of their own, not by one that waits for the minus.
    const uint64_t ifMinus = uint64_t(0) - negative;
    const uint64_t ifHex = uint64_t(0) - ((chars[0] == '$') | (negative & (chars[1] == '$')));
    const HexLanes kinds = HexLanesOf(word);
    // Every byte of the field a digit, but for the minus and the "$", and letters among the
    // digits of a hexadecimal field (two digits at least, then).
    const uint64_t lanes = kTops << cut;
    const uint64_t marks =
        (uint64_t(0x80) << cut & ifMinus) | (uint64_t(0x80) << cut << sign & ifHex);
    const uint64_t accepted = kinds.digits | (kinds.letters & ifHex) | marks;
    if ((((accepted & lanes) ^ lanes) | (word & kTops)) == 0) {
      // The minus and "$" dropped (zeros ahead of the digits), each byte valued, then pairs,
      // fours and all eight in the chosen base, as ParseEightDigits takes them: by 10, 100 and
      // 10^4, or by 16, 256 and 2^16.
      uint64_t v = HexByteValues(word & ~((marks >> 7) * 0xFF));
      v = (v * ((1 + (10 << 8)) + ((6 << 8) & ifHex)) >> 8) & 0x00FF00FF00FF00FF;
      v = (v * ((1 + (100 << 16)) + ((156 << 16) & ifHex)) >> 16) & 0x0000FFFF0000FFFF;
      v = v * ((1 + (uint64_t(10000) << 32)) + ((uint64_t(55536) << 32) & ifHex)) >> 32;
      const uint32_t magnitude = static_cast<uint32_t>(v);
      value = static_cast<int32_t>((magnitude ^ (0u - negative)) + negative);
      errorPosition = 0;
      return;
    }
    // Neither: no fast path of ParseInteger reads such a field (not even the hexadecimal one of
    // up to eight digits, whose bytes are tested as here), so the reference conversion does.
    return Fields::ParseInteger(line, first, count, value, errorPosition);
  }
  return ParseInteger(line, first, count, value, errorPosition);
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
