// Splitting an input line into fields separated by blanks and commas.
#include "fields/FieldScanner.h"

#include "fields/Numbers.h"

namespace GraphInput {

namespace {

constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kComma = 0x2C;

// Finds the next field from `pos` and moves `pos` past it: `start` and `count` locate it in the
// line (0-based). False when the line is used up (pos becomes 0) or pos was not positive.
bool FindField(const CountedString& line, int16_t& pos, int16_t& start, int16_t& count) {
  const int16_t length = line.length;
  int16_t p = pos;
  if (p < 1) return false;
  while (p <= length && line.chars[p - 1] == kBlank) ++p;
  if (p > length) {
    pos = 0;
    return false;
  }
  start = p - 1;
  if (line.chars[p - 1] != kComma) {
    while (p <= length && line.chars[p - 1] != kBlank && line.chars[p - 1] != kComma) ++p;
  }
  count = p - 1 - start;
  const bool comma = p <= length && line.chars[p - 1] == kComma;
  pos = comma ? p + 1 : p;
  return true;
}

}  // namespace

void NextField(const CountedString& line, CountedString& word, int16_t& pos) {
  int16_t start = 0, count = 0;
  FindField(line, pos, start, count);
  // The word may be the line itself: its bytes move to the front, never over bytes still unread.
  AssignText(word, line.chars + start, count);
}

// A number field is read where it stands in the line: the line is never changed.
void GetIntField(const CountedString& line, int16_t& value, int16_t& pos) {
  int16_t start, count;
  if (FindField(line, pos, start, count) && count != 0) {
    int32_t number;
    int16_t error;
    Numbers::ParseInteger(line.chars + start, static_cast<uint8_t>(count), number, error);
    value = static_cast<int16_t>(number);
    if (error != 0) pos = -pos;
  }
}

void GetRealField(const CountedString& line, Float48& value, int16_t& pos) {
  int16_t start, count;
  if (FindField(line, pos, start, count) && count != 0) {
    int16_t error;
    Numbers::ParseReal(line.chars + start, static_cast<uint8_t>(count), value, error);
    if (error != 0) pos = -pos;
  }
}

}  // namespace GraphInput
