// The host's fast paths of fields/FieldScanner.h: the same fields, positions and values. A line's
// blanks and commas are found in a window of 32 bytes at once (SSE2), a word is copied in whole
// words and a number field is read where it stands with the fast conversions; a field whose
// window would pass the line's storage takes the slow path of Fields::.
#pragma once

#include <emmintrin.h>
#include <stdint.h>

#include "common/CountedString.h"
#include "fields/FieldScanner.h"
#include "fields/Float48.h"

namespace FastFields {

namespace ScannerDetail {

constexpr int16_t kSeparatorWindow = 32;

// Bit k of `blanks` (of `commas`) is set where chars[k] is a blank (a comma), for k below 32:
// SSE2 compares, which every x86-64 processor has. Reads all 32 bytes.
[[gnu::always_inline]] inline void SeparatorMasks(const uint8_t* chars, uint32_t& blanks,
                                                  uint32_t& commas) {
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + 16));
  const __m128i blank = _mm_set1_epi8(0x20);
  const __m128i comma = _mm_set1_epi8(0x2C);
  const auto bits = [](__m128i equal) { return static_cast<uint32_t>(_mm_movemask_epi8(equal)); };
  blanks = bits(_mm_cmpeq_epi8(low, blank)) | bits(_mm_cmpeq_epi8(high, blank)) << 16;
  commas = bits(_mm_cmpeq_epi8(low, comma)) | bits(_mm_cmpeq_epi8(high, comma)) << 16;
}

// The separators of a window of the line, from byte `base` on, as bits: bit k stands for
// chars[base + k]. Bytes past the line's end are none of its own; the end closes a field as a
// blank does.
struct SeparatorWindow {
  uint32_t blanks;
  uint32_t commas;
  uint32_t stops;  // where a field ends: blanks, commas and the bits from the line's end on
};

[[gnu::always_inline]] inline SeparatorWindow WindowAt(const CountedString& line, int16_t base) {
  SeparatorWindow window;
  SeparatorMasks(line.chars + base, window.blanks, window.commas);
  const uint32_t beyond = ~uint32_t(0) << (line.length - base);
  window.blanks &= ~beyond;
  window.commas &= ~beyond;
  window.stops = window.blanks | window.commas | beyond;
  return window;
}

// The field from byte `first` on (0-based, within the window and at most the line's length), as
// Fields::FindField tells it: blanks skipped, then up to a stop; a comma behind it is taken with
// it, and a comma where the field should begin ends it at once (an empty field).
[[gnu::always_inline]] inline bool FieldInWindow(const SeparatorWindow& window, int16_t base,
                                                 int16_t first, int16_t length, int16_t& pos,
                                                 int16_t& start, int16_t& count) {
  const int16_t skip =
      static_cast<int16_t>(__builtin_ctz(~window.blanks & (~uint32_t(0) << (first - base))));
  if (skip == length - base) {
    start = length;
    pos = 0;
    return false;
  }
  const int16_t end = static_cast<int16_t>(__builtin_ctz(window.stops & (~uint32_t(0) << skip)));
  start = static_cast<int16_t>(base + skip);
  count = static_cast<int16_t>(end - skip);
  pos = static_cast<int16_t>(base + end + 1 + ((window.commas >> end) & 1));
  return true;
}

}  // namespace ScannerDetail

// Fields::FindField. Inlined into every caller, as a scanner written in a header is: as a call
// it saved and restored six registers and passed the position through memory, three times a line
// in the echo.
[[gnu::always_inline]] inline bool FindField(const CountedString& line, int16_t& pos,
                                             int16_t& start, int16_t& count) {
  using namespace ScannerDetail;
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
  return FieldInWindow(WindowAt(line, base), base, first, length, pos, start, count);
}

// Fields::NextField, GetIntField and GetRealField.
void NextField(const CountedString& line, CountedString& word, int16_t& pos);
void GetIntField(const CountedString& line, int16_t& value, int16_t& pos);
void GetRealField(const CountedString& line, Float48& value, int16_t& pos);

// A line with its blanks and commas found once, for a caller that takes several of its fields in
// turn (the echo takes three): FindField's window of a line shorter than the window, which does
// not depend on the position. Finding each field anew took about 60 instructions of the echo's
// 940 a line, on a path that the instructions' count, not their latency, bounds. A longer line's
// fields are found as FindField finds them.
struct MappedLine {
  const CountedString* line;
  ScannerDetail::SeparatorWindow window;  // from the line's start; unused for a longer line
};

[[gnu::always_inline]] inline MappedLine MapLine(const CountedString& line) {
  using namespace ScannerDetail;
  return {&line, line.length < kSeparatorWindow ? WindowAt(line, 0) : SeparatorWindow{0, 0, 0}};
}

// FindField, GetIntField and GetRealField of a mapped line: the same fields, positions and values.
[[gnu::always_inline]] inline bool FindMappedField(const MappedLine& map, int16_t& pos,
                                                   int16_t& start, int16_t& count) {
  using namespace ScannerDetail;
  const CountedString& line = *map.line;
  const int16_t length = line.length;
  const int16_t first = pos - 1;  // 0-based
  if (length >= kSeparatorWindow || pos < 1 || first > length) {
    return FindField(line, pos, start, count);
  }
  return FieldInWindow(map.window, 0, first, length, pos, start, count);
}
void GetMappedIntField(const MappedLine& map, int16_t& value, int16_t& pos);
void GetMappedRealField(const MappedLine& map, Float48& value, int16_t& pos);

}  // namespace FastFields
