// Splitting an input line into fields separated by blanks and commas.
#include "fields/FieldScanner.h"

#include "fields/Numbers.h"

namespace Fields {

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
  // The word may be the line itself: its bytes move to the front, never over bytes still unread.
  AssignText(word, line.chars + start, count);
}

namespace {

// The next field read by `parse(field, value, error)`, one of the two conversions; false, with
// `value` untouched, when the field is empty or the line used up, and pos made negative when the
// field is not a number. The field is read from a copy: the line is never changed.
template <typename Value, typename Parse>
bool GetNumberField(const CountedString& line, Value& value, int16_t& pos, Parse parse) {
  CountedString field;
  NextField(line, field, pos);
  if (pos <= 0 || field.length == 0) return false;
  int16_t error;
  parse(field, value, error);
  if (error != 0) pos = -pos;
  return true;
}

}  // namespace

void GetIntField(const CountedString& line, int16_t& value, int16_t& pos) {
  int32_t number;
  const auto parse = [](const CountedString& field, int32_t& result, int16_t& error) {
    Fields::ParseInteger(field, result, error);
  };
  if (GetNumberField(line, number, pos, parse)) value = static_cast<int16_t>(number);
}

void GetRealField(const CountedString& line, Float48& value, int16_t& pos) {
  const auto parse = [](const CountedString& field, Float48& result, int16_t& error) {
    Fields::ParseReal(field, result, error);
  };
  GetNumberField(line, value, pos, parse);
}

}  // namespace Fields
