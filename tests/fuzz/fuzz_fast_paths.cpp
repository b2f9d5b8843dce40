// The fast paths and the reference conversions on the same bytes: the same value, bits and
// error position from ParseInteger and ParseReal, the same text from FormatInteger (and from
// FormatShortInteger of its low 16 bits) and FormatReal (of what was parsed, and of the input's
// first bytes taken as a value with bytes 6-7 as the width and decimals), and the same word,
// values and positions from the field scanner with the field kinds chosen by byte 0.
#include "FuzzText.h"
#include "fastfields/FieldScanner.h"
#include "fastfields/Numbers.h"
#include "fields/FieldScanner.h"
#include "fields/Numbers.h"

namespace {

bool SameText(const CountedString& a, const CountedString& b) {
  return a.length == b.length && memcmp(a.chars, b.chars, a.length) == 0;
}

bool SameReal(const Float48& a, const Float48& b) { return memcmp(a.bytes, b.bytes, 6) == 0; }

void CheckFormats(const Float48& real, int32_t integer, int16_t width, int16_t decimals) {
  CountedString fast, reference;
  FastFields::FormatReal(real, width, decimals, fast);
  Fields::FormatReal(real, width, decimals, reference);
  FUZZ_CHECK(SameText(fast, reference));
  FastFields::FormatInteger(integer, width, fast);
  Fields::FormatInteger(integer, width, reference);
  FUZZ_CHECK(SameText(fast, reference));
  FastFields::FormatShortInteger(static_cast<int16_t>(integer), width, fast);
  Fields::FormatInteger(static_cast<int16_t>(integer), width, reference);
  FUZZ_CHECK(SameText(fast, reference));
}

void CheckScanner(uint8_t kinds, const CountedString& line) {
  // The mapped line's scan beside the plain one: its fields as FindField finds them.
  const FastFields::MappedLine map = FastFields::MapLine(line);
  int16_t fastPos = 1, mappedPos = 1, referencePos = 1;
  for (int call = 0; fastPos > 0 && call <= line.length; ++call) {
    const int kind = (kinds >> (2 * (call % 4))) & 3;
    if (kind == 0) {
      CountedString fast, reference;
      int16_t start = -1, count = -1;
      const int16_t from = referencePos;
      FastFields::NextField(line, fast, fastPos);
      FastFields::FindMappedField(map, mappedPos, start, count);
      Fields::NextField(line, reference, referencePos);
      FUZZ_CHECK(SameText(fast, reference));
      FUZZ_CHECK(mappedPos <= 0 || (start + 1 >= from && count == reference.length &&
                                    memcmp(line.chars + start, reference.chars, count) == 0));
    } else if (kind == 1 || kind == 3) {
      int16_t fast = 777, mapped = 777, reference = 777;
      FastFields::GetIntField(line, fast, fastPos);
      FastFields::GetMappedIntField(map, mapped, mappedPos);
      Fields::GetIntField(line, reference, referencePos);
      FUZZ_CHECK(fast == reference && mapped == reference);
    } else {
      Float48 fast = {{1, 2, 3, 4, 5, 6}}, mapped = fast, reference = fast;
      FastFields::GetRealField(line, fast, fastPos);
      FastFields::GetMappedRealField(map, mapped, mappedPos);
      Fields::GetRealField(line, reference, referencePos);
      FUZZ_CHECK(SameReal(fast, reference) && SameReal(mapped, reference));
    }
    FUZZ_CHECK(fastPos == referencePos && mappedPos == referencePos);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CountedString text = LineOf(data, size);

  int32_t fastInteger = 12345, referenceInteger = 12345;
  int16_t fastError = -1, referenceError = -1;
  FastFields::ParseInteger(text, fastInteger, fastError);
  Fields::ParseInteger(text, referenceInteger, referenceError);
  FUZZ_CHECK(fastInteger == referenceInteger && fastError == referenceError);

  Float48 fastReal = {{1, 2, 3, 4, 5, 6}}, referenceReal = fastReal;
  FastFields::ParseReal(text, fastReal, fastError);
  Fields::ParseReal(text, referenceReal, referenceError);
  FUZZ_CHECK(SameReal(fastReal, referenceReal) && fastError == referenceError);

  const int16_t decimals = size > 0 ? data[0] % 14 : 4;
  CheckFormats(fastReal, fastInteger, static_cast<int16_t>(size) - 100, decimals);
  if (size >= 8) {
    Float48 raw;
    memcpy(raw.bytes, data, 6);
    int32_t integer;
    memcpy(&integer, data + 2, 4);
    CheckFormats(raw, integer, static_cast<int16_t>(data[6] << 8 | data[7]), int16_t(data[6]));
  }
  if (size > 0) CheckScanner(data[0], LineOf(data + 1, size - 1));
  return 0;
}
