// Splitting an input line into fields separated by blanks and commas.
#include "fields/FieldScanner.h"

#include "fields/ConversionForm.h"
#include "fields/Numbers.h"
#include "fields/SeparatorMasks.h"

namespace GraphInput {

namespace {

constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kComma = 0x2C;

}  // namespace

bool FindField(const CountedString& line, int16_t& pos, int16_t& start, int16_t& count) {
  if (pos < 1) return false;
  const int16_t length = line.length;
  if constexpr (Numbers::kFastConversions) {
    // The line's blanks and commas within one window, as bits, and the field's bounds found
    // from them: fields and runs of blanks have random lengths, and a loop over their bytes
    // pays a mispredicted exit for each. A line shorter than the window is taken from its
    // start, so that the window's loads are the very blocks in which the line was just written
    // (the echo's reader copies it so), and come straight from those stores; a longer one from
    // pos on, when its rest fits.
    const int16_t first = pos - 1;  // 0-based
    const int16_t base = length < kSeparatorWindow ? 0 : first;
    if (length - base < kSeparatorWindow && base <= 255 - kSeparatorWindow && first <= length) {
      uint32_t blanks;
      uint32_t commas;
      SeparatorMasks(line.chars + base, blanks, commas);
      // Bytes past the line's end are none of its own; the end closes a field as a blank does.
      const uint32_t beyond = ~uint32_t(0) << (length - base);
      blanks &= ~beyond;
      commas &= ~beyond;
      const uint32_t from = ~uint32_t(0) << (first - base);
      const int16_t skip = static_cast<int16_t>(__builtin_ctz(~blanks & from));
      if (skip == length - base) {
        start = length;
        pos = 0;
        return false;
      }
      // A comma where the field should begin ends it at once: an empty field.
      const uint32_t ends = (blanks | commas | beyond) & (~uint32_t(0) << skip);
      const int16_t end = static_cast<int16_t>(__builtin_ctz(ends));
      start = static_cast<int16_t>(base + skip);
      count = static_cast<int16_t>(end - skip);
      pos = static_cast<int16_t>(base + end + 1 + ((commas >> end) & 1));
      return true;
    }
  }
  // 1-based positions here, as the field scanner counts them.
  int16_t p = pos;
  while (p <= length && line.chars[p - 1] == kBlank) ++p;
  start = p - 1;
  // A comma where the field should begin closes an empty one.
  if (p <= length && line.chars[p - 1] != kComma) {
    while (p <= length && line.chars[p - 1] != kBlank && line.chars[p - 1] != kComma) ++p;
  }
  const int16_t end = p - 1;
  if (start == length) {
    pos = 0;
    return false;
  }
  count = end - start;
  const bool comma = end != length && line.chars[end] == kComma;
  pos = static_cast<int16_t>(comma ? end + 2 : end + 1);
  return true;
}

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

namespace {

// The next field read by `parse(line, first, count, value, error)`, which both conversions'
// field forms are; false, with `value` untouched, when the field is empty or the line used up,
// and pos made negative when the field is not a number. The host's form reads the field where it
// stands in the line; the DOS program's form reads a copy of it, which takes less code there.
// Either way the line is never changed.
template <typename Value, typename Parse>
bool GetNumberField(const CountedString& line, Value& value, int16_t& pos, Parse parse) {
  int16_t error;
  if constexpr (Numbers::kFastConversions) {
    int16_t start, count;
    if (!FindField(line, pos, start, count) || count == 0) return false;
    parse(line, static_cast<uint8_t>(start), static_cast<uint8_t>(count), value, error);
  } else {
    CountedString field;
    NextField(line, field, pos);
    if (pos <= 0 || field.length == 0) return false;
    parse(field, 0, field.length, value, error);
  }
  if (error != 0) pos = -pos;
  return true;
}

}  // namespace

void GetIntField(const CountedString& line, int16_t& value, int16_t& pos) {
  int32_t number;
  const auto parse = [](const CountedString& text, uint8_t first, uint8_t count, int32_t& result,
                        int16_t& error) {
    Numbers::ParseInteger(text, first, count, result, error);
  };
  if (GetNumberField(line, number, pos, parse)) value = static_cast<int16_t>(number);
}

void GetRealField(const CountedString& line, Float48& value, int16_t& pos) {
  const auto parse = [](const CountedString& text, uint8_t first, uint8_t count, Float48& result,
                        int16_t& error) { Numbers::ParseReal(text, first, count, result, error); };
  GetNumberField(line, value, pos, parse);
}

}  // namespace GraphInput
