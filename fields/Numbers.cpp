// Parsing and printing of integers and Float48 reals, every real step a rounded Float48 one:
// the reference conversions, which the DOS program carries and the host's fast paths fall back
// to. Size first: one digit a step, no tables but the powers of ten.
#include "fields/Numbers.h"

namespace Fields {

namespace {

constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kNotADigit = 0xFF;
// Before a digit is added, a value this large would no longer fit 32 bits.
constexpr uint32_t kDigitLimit = uint32_t(1) << 28;
// Up to here value × 10 + digit stays below 2^40: every such Float48 step is exact, so an
// integer accumulator gives the very same bits and costs no rounding.
constexpr uint64_t kExactDigitLimit = ((uint64_t(1) << 40) - 10) / 10;
constexpr uint64_t kRounded = ~uint64_t(0);
constexpr int16_t kMaxExponent = 63;
constexpr int16_t kMinScale = -74;
constexpr int16_t kMaxScale = 38;
// Below this a decimal exponent is applied in two steps (no power beyond 10^38 exists).
constexpr int16_t kScaleStep = -36;
constexpr int16_t kMaxDecimals = 11;
constexpr int16_t kDigitCount = 12;
constexpr uint64_t kFractionMask = (uint64_t(1) << 39) - 1;

// 0..15 for a hexadecimal digit, kNotADigit for anything else.
uint8_t DigitValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  c |= 0x20;  // lower case
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return kNotADigit;
}

// The bytes a conversion reads: `length` of them from `chars`.
struct Text {
  const uint8_t* chars;
  int16_t length;
};

// A whole number from `i` on (0-based; the text's blanks already behind): an optional sign, then
// decimal digits, or "$" and hexadecimal digits. Leaves `i` at the first character that cannot
// continue the number; an error sets `error` to its 1-based position.
void ScanWhole(const Text& text, int16_t& i, int32_t& value, int16_t& error) {
  const uint8_t* const chars = text.chars;
  const int16_t length = text.length;
  // Nothing left, nothing behind the sign or behind the "$": each is a number without digits.
  const uint8_t first = i != length ? chars[i] : 0;
  const bool negative = first == '-';
  if (negative || first == '+') ++i;
  uint32_t magnitude = 0;
  int16_t start = i;
  if (i != length && chars[i] == '$') {
    start = ++i;
    for (; i != length; ++i) {
      const uint8_t digit = DigitValue(chars[i]);
      if (digit == kNotADigit) break;
      if (magnitude >= kDigitLimit) {
        error = i + 1;
        return;
      }
      magnitude = magnitude * 16 + digit;
    }
    if (i == start) {
      error = i + 1;
      return;
    }
  } else {
    for (uint8_t digit; i != length && (digit = chars[i] - '0') <= 9; ++i) {
      if (magnitude >= kDigitLimit) {
        error = i + 1;
        return;
      }
      magnitude = magnitude * 10 + digit;
    }
    // No digit at all, or a number beyond the signed 32-bit range.
    if (i == start || magnitude > (negative ? 0x80000000u : 0x7FFFFFFFu)) {
      error = i + 1;
      return;
    }
  }
  value = static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
}

void SkipBlanks(const Text& text, int16_t& i) {
  while (i != text.length && text.chars[i] == kBlank) ++i;
}

// Appends `count` bytes right-aligned in `width` columns. A width beyond the text's capacity
// gives fewer blanks, never fewer digits.
void AppendAligned(const uint8_t* chars, int16_t count, int16_t width, CountedString& text) {
  for (int16_t column = count; column < width && text.length + count < 255; ++column) {
    AppendChar(text, kBlank);
  }
  while (count-- > 0) AppendChar(text, *chars++);
}

}  // namespace

void AppendInteger(int32_t value, int16_t width, CountedString& text) {
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : value;
  uint8_t chars[11];
  uint8_t* const end = chars + 11;
  uint8_t* first = end;
  do {
    *--first = static_cast<uint8_t>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--first = '-';
  AppendAligned(first, static_cast<int16_t>(end - first), width, text);
}

namespace {

// The text of a value in fixed point with 39 fraction bits, 1 <= fixed / 2^39 < 10 (0 for a
// zero), whose first digit stands at 10^exponent, with `places` decimals: sign, up to 39 integer
// digits, point, up to 11 places, written in front of `end`. Returns the first byte. Digit by
// digit: no 64-bit divisions.
uint8_t* RealDigits(uint64_t fixed, int16_t exponent, int16_t places, uint8_t* end) {
  // The twelve digits from digits[1] on; digits[0] takes a carry out of the first one.
  uint8_t digits[1 + kDigitCount] = {};
  if (fixed != 0) {
    for (uint8_t i = 1; i <= kDigitCount; ++i) {
      digits[i] = static_cast<uint8_t>(fixed >> 39);
      fixed = (fixed & kFractionMask) * 10;
    }
  }
  // The first `shown` digits reach the text; the next one rounds them, unless not even the
  // first digit reaches it.
  int16_t shown = places + exponent + 1;
  if (shown > kMaxDecimals) shown = kMaxDecimals;
  if (shown < 0) {
    shown = 0;
  } else if (digits[shown + 1] >= 5) {
    uint8_t* carry = digits + shown;
    while (*carry == 9) *carry-- = 0;
    ++*carry;
  }
  for (int16_t i = shown + 1; i <= kDigitCount; ++i) digits[i] = 0;
  const uint8_t* first = digits + 1;
  if (digits[0] != 0) {
    --first;
    ++exponent;
  }
  // Place p (p > 0 before the point, p < 0 behind it) shows digit exponent - p; the text is
  // written from the front, then moved to end at `end`.
  uint8_t chars[52];
  uint8_t* out = chars;
  for (int16_t p = exponent < 0 ? 0 : exponent; p >= -places; --p) {
    const uint16_t i = exponent - p;
    *out++ = static_cast<uint8_t>('0' + (i < kDigitCount ? first[i] : 0));
    if (p == 0 && places > 0) *out++ = '.';
  }
  while (out != chars) *--end = *--out;
  return end;
}

}  // namespace

void AppendReal(const Float48& value, int16_t width, int16_t decimals, CountedString& text) {
  const int16_t places = decimals < 0 ? 0 : decimals > kMaxDecimals ? kMaxDecimals : decimals;
  // The value as 1 <= w < 10 times 10^exponent; w in fixed point (0 for a zero).
  uint64_t fixed = 0;
  int16_t exponent = 0;
  if (!Float48IsZero(value)) {
    const int16_t binary = Float48Exponent(value) + 1;        // |value| < 2^binary
    exponent = static_cast<int16_t>((77 * binary + 5) >> 8);  // about log10(2^binary), floored
    if (exponent < -kMaxScale) exponent = -kMaxScale;
    Float48 w = value;
    if (Float48IsNegative(w)) Float48Negate(w);
    bool overflow = false;  // 1 <= w < 10 here cannot overflow
    Float48Scale(w, static_cast<int16_t>(-exponent), overflow);
    if (Float48Exponent(w) < 0) {
      Float48Times10(w, overflow);
      --exponent;
    }
    fixed = Float48Significand(w) << Float48Exponent(w);
  }
  uint8_t chars[56];
  uint8_t* const end = chars + 56;
  uint8_t* first = RealDigits(fixed, exponent, places, end);
  if (Float48IsNegative(value)) *--first = '-';
  AppendAligned(first, static_cast<int16_t>(end - first), width, text);
}

void ParseInteger(const CountedString& text, int32_t& value, int16_t& errorPosition) {
  ParseInteger(text, 0, text.length, value, errorPosition);
}

void ParseInteger(const CountedString& line, uint8_t first, uint8_t count, int32_t& value,
                  int16_t& errorPosition) {
  const Text text = {line.chars + first, count};
  int16_t i = 0;
  int16_t error = 0;
  int32_t number = 0;
  SkipBlanks(text, i);
  ScanWhole(text, i, number, error);
  if (error == 0 && i != text.length) error = i + 1;
  value = error == 0 ? number : 0;
  errorPosition = error;
}

void ParseReal(const CountedString& text, Float48& value, int16_t& errorPosition) {
  ParseReal(text, 0, text.length, value, errorPosition);
}

void ParseReal(const CountedString& line, uint8_t first, uint8_t count, Float48& value,
               int16_t& errorPosition) {
  const Text text = {line.chars + first, count};
  const uint8_t* const chars = text.chars;
  const int16_t length = text.length;
  int16_t i = 0;
  int16_t error = 0;
  bool negative = false;
  SkipBlanks(text, i);
  if (i != length) {
    negative = chars[i] == '-';
    if (negative || chars[i] == '+') ++i;
  }
  // The digits, point left out, as one whole number: exact while below 2^40, where every Float48
  // step of value × 10 + digit is exact too; from there on in rounded Float48 steps, with
  // `exact` set out of reach.
  uint64_t exact = 0;
  Float48 result;
  const int16_t digitsStart = i;
  int16_t point = -1;
  for (; i != length; ++i) {
    const uint8_t digit = chars[i] - '0';
    if (digit > 9) {
      if (chars[i] != '.' || point >= 0) break;
      point = i;
      continue;
    }
    if (exact <= kExactDigitLimit) {
      exact = exact * 10 + digit;
      continue;
    }
    if (exact != kRounded) Float48FromWhole(exact, result);
    exact = kRounded;
    bool overflow = false;
    Float48Times10(result, overflow);
    Float48 next;
    Float48FromWhole(digit, next);
    Float48Add(result, next, result, overflow);
    if (overflow) {
      error = i + 2;  // just behind the digit
      break;
    }
  }
  const int16_t fractionDigits = point >= 0 ? i - point - 1 : 0;
  // A point alone is a number, a sign alone is not.
  if (error == 0 && i == digitsStart) error = i + 1;
  int32_t exponent = 0;
  if (error == 0 && i != length && (chars[i] | 0x20) == 'e') {
    ++i;
    ScanWhole(text, i, exponent, error);
    if (error == 0 && (exponent < -kMaxExponent || exponent > kMaxExponent)) error = i + 1;
  }
  if (error == 0) {
    int16_t scale = static_cast<int16_t>(exponent - fractionDigits);
    bool overflow = scale < kMinScale || scale > kMaxScale || i != length;
    if (!overflow) {
      // Below 10^-36 in two steps (no power beyond 10^38 exists).
      const int16_t step = scale < kScaleStep ? kScaleStep : scale;
      if (exact != kRounded) {
        Float48ScaleWhole(exact, step, result, overflow);
      } else {
        Float48Scale(result, step, overflow);
      }
      if (step != scale) Float48Scale(result, scale - step, overflow);
    }
    if (overflow) error = i + 1;
  }
  if (error != 0) {
    Float48FromWhole(0, result);
  } else if (negative) {
    Float48Negate(result);
  }
  value = result;
  errorPosition = error;
}

void FormatInteger(int32_t value, int16_t width, CountedString& text) {
  text.length = 0;
  AppendInteger(value, width, text);
}

void FormatReal(const Float48& value, int16_t width, int16_t decimals, CountedString& text) {
  text.length = 0;
  AppendReal(value, width, decimals, text);
}

}  // namespace Fields
