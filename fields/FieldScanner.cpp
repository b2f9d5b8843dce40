// Splitting an input line into fields separated by blanks and commas.
#include "fields/FieldScanner.h"

#include "fields/ConversionForm.h"
#include "fields/EightBytes.h"
#include "fields/Numbers.h"

namespace GraphInput {

namespace {

constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kComma = 0x2C;

// The first position from `i` on (0-based) whose byte is not a blank (with `blank`) or is a
// blank or a comma (without), or the line's length. The host's form looks at eight bytes a step,
// as far as the line's storage goes, and the byte loop finishes what it leaves.
int16_t Skip(const CountedString& line, int16_t i, bool blank) {
  const int16_t length = line.length;
  if constexpr (Numbers::kFastConversions) {
    for (; i < length && i + 8 <= 255; i += 8) {
      const uint64_t word = EightBytes::Load(line.chars + i);
      const uint64_t stops =
          (blank ? EightBytes::NonZero(word ^ (EightBytes::kOnes * kBlank))
                 : EightBytes::Equal(word, kBlank) | EightBytes::Equal(word, kComma)) |
          EightBytes::StopsFrom(length - i);
      if (stops != 0) return i + EightBytes::First(stops);
    }
  }
  if (blank) {
    while (i < length && line.chars[i] == kBlank) ++i;
  } else {
    while (i < length && line.chars[i] != kBlank && line.chars[i] != kComma) ++i;
  }
  return i < length ? i : length;
}

// Finds the next field from `pos` and moves `pos` past it: `start` and `count` locate it in the
// line (0-based). False when the line is used up (pos becomes 0) or pos was not positive.
bool FindField(const CountedString& line, int16_t& pos, int16_t& start, int16_t& count) {
  if (pos < 1) return false;
  const int16_t length = line.length;
  int16_t end = 0;
  if constexpr (Numbers::kFastConversions) {
    const int16_t i = static_cast<int16_t>(pos - 1);
    start = -1;
    if (i < length && i + 8 <= 255) {
      // Most fields begin and end within the eight bytes from here: one look finds both.
      const uint64_t word = EightBytes::Load(line.chars + i);
      const uint64_t past = EightBytes::StopsFrom(length - i);
      const uint64_t begins = EightBytes::NonZero(word ^ (EightBytes::kOnes * kBlank)) | past;
      if (begins != 0) {
        const int16_t at = EightBytes::First(begins);
        start = i + at;
        const uint64_t ends =
            (EightBytes::Equal(word, kBlank) | EightBytes::Equal(word, kComma) | past) &
            (~uint64_t(0) << (8 * at));
        if (start >= length || line.chars[start] == kComma) {
          start = end = start < length ? start : length;
        } else if (ends != 0) {
          end = i + EightBytes::First(ends);
        } else {
          end = Skip(line, static_cast<int16_t>(i + 8), false);
        }
      }
    }
    if (start < 0) {
      start = Skip(line, i, true);
      // A comma where the field should begin closes an empty one.
      end = start == length || line.chars[start] == kComma ? start : Skip(line, start, false);
    }
  } else {
    // The same in 1-based positions, byte by byte: the smaller code.
    int16_t p = pos;
    while (p <= length && line.chars[p - 1] == kBlank) ++p;
    start = p - 1;
    if (p <= length && line.chars[p - 1] != kComma) {
      while (p <= length && line.chars[p - 1] != kBlank && line.chars[p - 1] != kComma) ++p;
    }
    end = p - 1;
  }
  if (start == length) {
    pos = 0;
    return false;
  }
  count = end - start;
  const bool comma = end != length && line.chars[end] == kComma;
  pos = static_cast<int16_t>(comma ? end + 2 : end + 1);
  return true;
}

}  // namespace

void NextField(const CountedString& line, CountedString& word, int16_t& pos) {
  int16_t start = 0, count = 0;
  FindField(line, pos, start, count);
  // The word may be the line itself: its bytes move to the front, never over bytes still unread
  // (each step reads its eight bytes before it writes them).
  if (Numbers::kFastConversions && start + count + 7 <= 255) {
    word.length = static_cast<uint8_t>(count);
    for (int16_t k = 0; k < count; k += 8) {
      uint64_t eight;
      __builtin_memcpy(&eight, line.chars + start + k, 8);
      __builtin_memcpy(word.chars + k, &eight, 8);
    }
  } else {
    AssignText(word, line.chars + start, count);
  }
}

// The host's form reads a number field where it stands in the line; the DOS program's form
// reads a copy of it, which takes less code there. Either way the line is never changed.
void GetIntField(const CountedString& line, int16_t& value, int16_t& pos) {
  int32_t number;
  int16_t error;
  if constexpr (Numbers::kFastConversions) {
    int16_t start, count;
    if (!FindField(line, pos, start, count) || count == 0) return;
    Numbers::ParseInteger(line, static_cast<uint8_t>(start), static_cast<uint8_t>(count), number,
                          error);
  } else {
    CountedString field;
    NextField(line, field, pos);
    if (pos <= 0 || field.length == 0) return;
    Numbers::ParseInteger(field, number, error);
  }
  value = static_cast<int16_t>(number);
  if (error != 0) pos = -pos;
}

void GetRealField(const CountedString& line, Float48& value, int16_t& pos) {
  int16_t error;
  if constexpr (Numbers::kFastConversions) {
    int16_t start, count;
    if (!FindField(line, pos, start, count) || count == 0) return;
    Numbers::ParseReal(line, static_cast<uint8_t>(start), static_cast<uint8_t>(count), value,
                       error);
  } else {
    CountedString field;
    NextField(line, field, pos);
    if (pos <= 0 || field.length == 0) return;
    Numbers::ParseReal(field, value, error);
  }
  if (error != 0) pos = -pos;
}

}  // namespace GraphInput
