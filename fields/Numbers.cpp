// Parsing and printing of integers and Float48 reals, every real step a rounded Float48 one.
#include "fields/Numbers.h"

namespace Numbers {

namespace {

constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kNotADigit = 0xFF;
// Before a digit is added, a value this large would no longer fit 32 bits.
constexpr uint32_t kDigitLimit = uint32_t(1) << 28;
// Up to here value × 10 + digit stays below 2^40: every such Float48 step is exact, so an
// integer accumulator gives the very same bits and costs no rounding.
constexpr uint64_t kExactDigitLimit = ((uint64_t(1) << 40) - 10) / 10;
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

// A whole number from `i` on (0-based; the text's blanks already behind): an optional sign, then
// decimal digits, or "$" and hexadecimal digits. Leaves `i` at the first character that cannot
// continue the number; an error sets `error` to its 1-based position.
void ScanWhole(const CountedString& text, int16_t& i, int32_t& value, int16_t& error) {
  const int16_t length = text.length;
  if (i == length) {
    error = i + 1;
    return;
  }
  const bool negative = text.chars[i] == '-';
  if (negative || text.chars[i] == '+') {
    if (++i == length) {
      error = i + 1;
      return;
    }
  }
  const bool hexadecimal = text.chars[i] == '$';
  if (hexadecimal && ++i == length) {
    error = i + 1;
    return;
  }
  const uint8_t radix = hexadecimal ? 16 : 10;
  const int16_t start = i;
  uint32_t magnitude = 0;
  for (; i != length; ++i) {
    const uint8_t digit = DigitValue(text.chars[i]);
    if (digit >= radix) break;
    if (magnitude >= kDigitLimit) {
      error = i + 1;
      return;
    }
    magnitude = magnitude * radix + digit;
  }
  // No digit at all, or a decimal number beyond the signed 32-bit range.
  if (i == start || (!hexadecimal && magnitude > (negative ? 0x80000000u : 0x7FFFFFFFu))) {
    error = i + 1;
    return;
  }
  value = static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
}

void SkipBlanks(const CountedString& text, int16_t& i) {
  while (i != text.length && text.chars[i] == kBlank) ++i;
}

bool IsDecimalDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// The digits of a real read so far, as one whole number.
struct Mantissa {
  uint64_t exact;  // while `rounded` is false
  Float48 value;
  bool rounded;
};

// Reads decimal digits from `i` on into the mantissa (value × 10 + digit, each step rounded) and
// returns how many it read; an overflow sets `error` behind the digit that caused it.
int16_t ReadDigits(const CountedString& text, int16_t& i, Mantissa& mantissa, int16_t& error) {
  int16_t count = 0;
  while (i != text.length && IsDecimalDigit(text.chars[i])) {
    const uint8_t digit = text.chars[i++] - '0';
    ++count;
    if (!mantissa.rounded) {
      if (mantissa.exact <= kExactDigitLimit) {
        mantissa.exact = mantissa.exact * 10 + digit;
        continue;
      }
      Float48FromWhole(mantissa.exact, mantissa.value);
      mantissa.rounded = true;
    }
    bool overflow = false;
    Float48Times10(mantissa.value, overflow);
    Float48Add(mantissa.value, Float48FromInteger(digit), mantissa.value, overflow);
    if (overflow) {
      error = i + 1;
      break;
    }
  }
  return count;
}

// `count` bytes right-aligned in `width` columns, at most 255 in all.
void RightAlign(const uint8_t* chars, int16_t count, int16_t width, CountedString& text) {
  int16_t blanks = width > count ? width - count : 0;  // no wrap for the most negative width
  if (blanks > 255 - count) blanks = 255 - count;
  text.length = static_cast<uint8_t>(blanks + count);
  uint8_t* out = text.chars;
  while (blanks-- > 0) *out++ = kBlank;
  while (count-- > 0) *out++ = *chars++;
}

}  // namespace

void ParseInteger(const CountedString& text, int32_t& value, int16_t& errorPosition) {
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
  const int16_t length = text.length;
  int16_t i = 0;
  int16_t error = 0;
  Mantissa mantissa = {0, {}, false};
  SkipBlanks(text, i);
  const bool negative = i != length && text.chars[i] == '-';
  if (i == length) {
    error = i + 1;
  } else if (negative || text.chars[i] == '+') {
    ++i;
  }
  int16_t fractionDigits = 0;
  if (error == 0) {
    const int16_t integerDigits = ReadDigits(text, i, mantissa, error);
    const bool point = i != length && text.chars[i] == '.';
    if (error == 0 && integerDigits == 0 && !point) {
      error = i + 1;
    } else if (error == 0 && point) {
      ++i;
      fractionDigits = ReadDigits(text, i, mantissa, error);
    }
  }
  int32_t exponent = 0;
  if (error == 0 && i != length && (text.chars[i] | 0x20) == 'e') {
    ++i;
    ScanWhole(text, i, exponent, error);
    if (error == 0 && (exponent < -kMaxExponent || exponent > kMaxExponent)) error = i + 1;
  }
  Float48 result;
  if (!mantissa.rounded) Float48FromWhole(mantissa.exact, result);
  if (mantissa.rounded) result = mantissa.value;
  if (error == 0) {
    int16_t scale = static_cast<int16_t>(exponent - fractionDigits);
    bool overflow = scale < kMinScale || scale > kMaxScale;
    if (!overflow && scale < kScaleStep) {
      Float48Scale(result, kScaleStep, overflow);
      scale -= kScaleStep;
    }
    if (!overflow && scale != 0) Float48Scale(result, scale, overflow);
    if (overflow || i != length) error = i + 1;
  }
  if (error != 0) {
    Float48FromWhole(0, result);
  } else if (negative && result.bytes[0] != 0) {
    result.bytes[5] |= 0x80;
  }
  value = result;
  errorPosition = error;
}

void FormatInteger(int32_t value, int16_t width, CountedString& text) {
  uint8_t chars[11];
  int16_t first = sizeof chars;
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : value;
  do {
    chars[--first] = static_cast<uint8_t>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) chars[--first] = '-';
  RightAlign(chars + first, sizeof chars - first, width, text);
}

void FormatReal(const Float48& value, int16_t width, int16_t decimals, CountedString& text) {
  const int16_t places = decimals < 0 ? 0 : decimals > kMaxDecimals ? kMaxDecimals : decimals;
  uint8_t digits[kDigitCount] = {};
  int16_t exponent = 0;  // of the first digit
  if (value.bytes[0] != 0) {
    const int16_t binary = value.bytes[0] - 128;
    exponent = static_cast<int16_t>((77 * binary + 5) >> 8);  // about log10(2^binary), floored
    if (exponent < -kMaxScale) exponent = -kMaxScale;
    Float48 w = value;
    w.bytes[5] &= 0x7F;
    bool overflow = false;  // 1 <= w < 10 here cannot overflow
    Float48Scale(w, static_cast<int16_t>(-exponent), overflow);
    if (w.bytes[0] < 129) {
      Float48Times10(w, overflow);
      --exponent;
    }
    // w as a fixed-point number with 39 fraction bits (w < 10 needs 43 bits in all).
    uint64_t fixed = 0;
    for (uint8_t i = 5; i != 0; --i) fixed = fixed << 8 | w.bytes[i];
    fixed = (fixed | (kFractionMask + 1)) << (w.bytes[0] - 129);
    for (uint8_t& digit : digits) {
      digit = static_cast<uint8_t>(fixed >> 39);
      fixed = (fixed & kFractionMask) * 10;
    }
  }
  // Digits from `shown` on are dropped; the first of them rounds, unless not even the first
  // digit reaches the text.
  int16_t shown = places + exponent + 1;
  if (shown > kMaxDecimals) shown = kMaxDecimals;
  bool roundUp = false;
  if (shown < 0) {
    shown = 0;
  } else {
    roundUp = digits[shown] >= 5;
  }
  for (int16_t i = shown; i != kDigitCount; ++i) digits[i] = 0;
  if (roundUp) {
    int16_t i = shown - 1;
    while (i >= 0 && digits[i] == 9) digits[i--] = 0;
    if (i >= 0) {
      ++digits[i];
    } else {
      digits[0] = 1;
      ++exponent;
    }
  }
  // Sign, 39 integer digits, point, 11 places.
  uint8_t chars[52];
  int16_t count = 0;
  if (value.bytes[5] & 0x80) chars[count++] = '-';
  // Place p (p > 0 before the point, p < 0 behind it) shows digit exponent - p.
  for (int16_t p = exponent < 0 ? 0 : exponent; p >= -places; --p) {
    const int16_t i = exponent - p;
    chars[count++] = static_cast<uint8_t>('0' + (i >= 0 && i < kDigitCount ? digits[i] : 0));
    if (p == 0 && places > 0) chars[count++] = '.';
  }
  RightAlign(chars, count, width, text);
}

void FormatEchoNumbers(int16_t integerValue, const Float48& realValue, CountedString& text) {
  CountedString real;
  FormatInteger(integerValue, kEchoIntegerWidth, text);
  FormatReal(realValue, kEchoRealWidth, kEchoDecimals, real);
  for (uint8_t i = 0; i != real.length; ++i) AppendChar(text, real.chars[i]);
}

}  // namespace Numbers
