// Splitting an input line into fields separated by blanks and commas.
#include "fields/FieldScanner.h"

#include "fields/Numbers.h"

namespace GraphInput {

namespace {

constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kComma = 0x2C;

}  // namespace

void NextField(const CountedString& line, CountedString& word, int16_t& pos) {
  const int16_t length = line.length;
  int16_t p = pos;
  if (p < 1) {
    word.length = 0;
    return;
  }
  while (p <= length && line.chars[p - 1] == kBlank) ++p;
  if (p > length) {
    word.length = 0;
    pos = 0;
    return;
  }
  const int16_t start = p;
  if (line.chars[p - 1] != kComma) {
    while (p <= length && line.chars[p - 1] != kBlank && line.chars[p - 1] != kComma) ++p;
  }
  // Looked at before the word is stored: the word may be the line itself.
  const bool comma = p <= length && line.chars[p - 1] == kComma;
  AssignText(word, line.chars + start - 1, p - start);
  pos = comma ? p + 1 : p;
}

void GetIntField(const CountedString& line, int16_t& value, int16_t& pos) {
  CountedString field;
  NextField(line, field, pos);
  if (pos > 0 && field.length != 0) {
    int32_t number;
    int16_t error;
    Numbers::ParseInteger(field, number, error);
    value = static_cast<int16_t>(number);
    if (error != 0) pos = -pos;
  }
}

void GetRealField(const CountedString& line, Float48& value, int16_t& pos) {
  CountedString field;
  NextField(line, field, pos);
  if (pos > 0 && field.length != 0) {
    int16_t error;
    Numbers::ParseReal(field, value, error);
    if (error != 0) pos = -pos;
  }
}

}  // namespace GraphInput
