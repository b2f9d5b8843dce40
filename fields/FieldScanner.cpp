// Splitting an input line into fields separated by blanks and commas.
#include "fields/FieldScanner.h"

#include "fields/ConversionForm.h"
#include "fields/Numbers.h"

namespace GraphInput {

namespace {

constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kComma = 0x2C;

}  // namespace

bool FindField(const CountedString& line, int16_t& pos, int16_t& start, int16_t& count) {
  if (pos < 1) return false;
  const int16_t length = line.length;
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
