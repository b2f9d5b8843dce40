// The field scanner on any line, with the field kinds chosen by the first byte: the scan
// position only moves on, stays within the line, and a failed number field stores 0.
#include "FuzzText.h"
#include "fields/FieldScanner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t kinds = data[0];
  const CountedString line = LineOf(data + 1, size - 1);
  const CountedString copy = line;
  const int16_t end = line.length + 1;
  int16_t pos = 1;
  for (int call = 0; pos > 0; ++call) {
    const int16_t before = pos;
    const int16_t kind = (kinds >> (2 * (call % 4))) & 3;
    bool failed;
    if (kind == 0) {
      CountedString word;
      Fields::NextField(line, word, pos);
      failed = false;
      if (pos > 0) {
        // The word is the bytes just before pos (or before the comma taken with it).
        int16_t stop = pos - 1;
        if (stop >= 1 && stop <= line.length && line.chars[stop - 1] == ',') --stop;
        FUZZ_CHECK(word.length <= stop);
        FUZZ_CHECK(memcmp(word.chars, line.chars + stop - word.length, word.length) == 0);
        for (uint8_t i = 0; i < word.length; ++i) {
          FUZZ_CHECK(word.chars[i] != ' ' && word.chars[i] != ',');
        }
      } else {
        FUZZ_CHECK(word.length == 0);
      }
    } else if (kind == 1 || kind == 3) {
      int16_t value = 777;
      Fields::GetIntField(line, value, pos);
      failed = pos < 0;
      if (failed) FUZZ_CHECK(value == 0);
    } else {
      Float48 value = {{1, 2, 3, 4, 5, 6}};
      Fields::GetRealField(line, value, pos);
      failed = pos < 0;
      if (failed) {
        for (uint8_t byte : value.bytes) FUZZ_CHECK(byte == 0);
      }
    }
    const int16_t at = failed ? -pos : pos;
    FUZZ_CHECK(pos == 0 || (at > before && at <= end));
    FUZZ_CHECK(call <= line.length);
  }
  FUZZ_CHECK(memcmp(&copy, &line, line.length + 1) == 0);
  return 0;
}
