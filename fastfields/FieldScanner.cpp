// Finding fields by masks of a whole window of the line.
#include "fastfields/FieldScanner.h"

#include "fastfields/Numbers.h"
#include "fields/FieldScanner.h"

namespace FastFields {

void NextField(const CountedString& line, CountedString& word, int16_t& pos) {
  int16_t start = 0, count = 0;
  FindField(line, pos, start, count);
  if (start + count + 7 > 255) return AssignText(word, line.chars + start, count);
  // The word may be the line itself: its bytes move to the front, never over bytes still unread
  // (each step reads its eight bytes before it writes them).
  word.length = static_cast<uint8_t>(count);
  for (int16_t k = 0; k < count; k += 8) {
    uint64_t eight;
    __builtin_memcpy(&eight, line.chars + start + k, 8);
    __builtin_memcpy(word.chars + k, &eight, 8);
  }
}

namespace {

// A field of the line as it is or as mapped, and the line itself.
[[gnu::always_inline]] inline bool Find(const CountedString& line, int16_t& pos, int16_t& start,
                                        int16_t& count) {
  return FindField(line, pos, start, count);
}
[[gnu::always_inline]] inline bool Find(const MappedLine& map, int16_t& pos, int16_t& start,
                                        int16_t& count) {
  return FindMappedField(map, pos, start, count);
}
const CountedString& LineOf(const CountedString& line) { return line; }
const CountedString& LineOf(const MappedLine& map) { return *map.line; }

// Fields' reading of a number field, with the field read where it stands in the line by
// `parse(line, first, count, value, error)`, one of the fast conversions.
template <typename Line, typename Value, typename Parse>
[[gnu::always_inline]] inline bool GetNumberField(const Line& scanned, Value& value, int16_t& pos,
                                                  Parse parse) {
  int16_t start, count;
  if (!Find(scanned, pos, start, count) || count == 0) return false;
  int16_t error;
  parse(LineOf(scanned), static_cast<uint8_t>(start), static_cast<uint8_t>(count), value, error);
  if (error != 0) pos = -pos;
  return true;
}

template <typename Line>
[[gnu::always_inline]] inline void GetIntFieldOf(const Line& scanned, int16_t& value,
                                                 int16_t& pos) {
  int32_t number;
  const auto parse = [](const CountedString& text, uint8_t first, uint8_t count, int32_t& result,
                        int16_t& error) {
    ParseIntegerInEitherBase(text, first, count, result, error);
  };
  if (GetNumberField(scanned, number, pos, parse)) value = static_cast<int16_t>(number);
}

template <typename Line>
[[gnu::always_inline]] inline void GetRealFieldOf(const Line& scanned, Float48& value,
                                                  int16_t& pos) {
  const auto parse = [](const CountedString& text, uint8_t first, uint8_t count, Float48& result,
                        int16_t& error) { ParseReal(text, first, count, result, error); };
  GetNumberField(scanned, value, pos, parse);
}

}  // namespace

void GetIntField(const CountedString& line, int16_t& value, int16_t& pos) {
  GetIntFieldOf(line, value, pos);
}

void GetRealField(const CountedString& line, Float48& value, int16_t& pos) {
  GetRealFieldOf(line, value, pos);
}

void GetMappedIntField(const MappedLine& map, int16_t& value, int16_t& pos) {
  GetIntFieldOf(map, value, pos);
}

void GetMappedRealField(const MappedLine& map, Float48& value, int16_t& pos) {
  GetRealFieldOf(map, value, pos);
}

}  // namespace FastFields
