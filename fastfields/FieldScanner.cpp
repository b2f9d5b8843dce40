// Finding fields by masks of a whole window of the line.
#include "fastfields/FieldScanner.h"

#include <emmintrin.h>

#include "fastfields/Numbers.h"
#include "fields/FieldScanner.h"

namespace FastFields {

namespace {

constexpr int16_t kSeparatorWindow = 32;

// Bit k of `blanks` (of `commas`) is set where chars[k] is a blank (a comma), for k below 32:
// SSE2 compares, which every x86-64 processor has. Reads all 32 bytes.
inline void SeparatorMasks(const uint8_t* chars, uint32_t& blanks, uint32_t& commas) {
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + 16));
  const __m128i blank = _mm_set1_epi8(0x20);
  const __m128i comma = _mm_set1_epi8(0x2C);
  const auto bits = [](__m128i equal) { return static_cast<uint32_t>(_mm_movemask_epi8(equal)); };
  blanks = bits(_mm_cmpeq_epi8(low, blank)) | bits(_mm_cmpeq_epi8(high, blank)) << 16;
  commas = bits(_mm_cmpeq_epi8(low, comma)) | bits(_mm_cmpeq_epi8(high, comma)) << 16;
}

}  // namespace

bool FindField(const CountedString& line, int16_t& pos, int16_t& start, int16_t& count) {
  const int16_t length = line.length;
  // The line's blanks and commas within one window, as bits, and the field's bounds found from
  // them: fields and runs of blanks have random lengths, and a loop over their bytes pays a
  // mispredicted exit for each. A line shorter than the window is taken from its start, so that
  // the window's loads are the very blocks in which the line was just written (the echo's reader
  // copies it so), and come straight from those stores; a longer one from pos on, when its rest
  // fits.
  const int16_t first = pos - 1;  // 0-based
  const int16_t base = length < kSeparatorWindow ? 0 : first;
  if (pos < 1 || length - base >= kSeparatorWindow || base > 255 - kSeparatorWindow ||
      first > length) {
    return Fields::FindField(line, pos, start, count);
  }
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

// Fields' reading of a number field, with the field read where it stands in the line by
// `parse(line, first, count, value, error)`, one of the fast conversions.
template <typename Value, typename Parse>
bool GetNumberField(const CountedString& line, Value& value, int16_t& pos, Parse parse) {
  int16_t start, count;
  if (!FindField(line, pos, start, count) || count == 0) return false;
  int16_t error;
  parse(line, static_cast<uint8_t>(start), static_cast<uint8_t>(count), value, error);
  if (error != 0) pos = -pos;
  return true;
}

}  // namespace

void GetIntField(const CountedString& line, int16_t& value, int16_t& pos) {
  int32_t number;
  const auto parse = [](const CountedString& text, uint8_t first, uint8_t count, int32_t& result,
                        int16_t& error) { ParseInteger(text, first, count, result, error); };
  if (GetNumberField(line, number, pos, parse)) value = static_cast<int16_t>(number);
}

void GetRealField(const CountedString& line, Float48& value, int16_t& pos) {
  const auto parse = [](const CountedString& text, uint8_t first, uint8_t count, Float48& result,
                        int16_t& error) { ParseReal(text, first, count, result, error); };
  GetNumberField(line, value, pos, parse);
}

}  // namespace FastFields
