// ParseReal on any bytes: a position within the text, six zero bytes on every error, no
// negative zero; and FormatReal of what came out, and of the first six bytes taken as a value.
#include "FuzzText.h"
#include "fields/Numbers.h"

namespace {

void CheckFormat(const Float48& value, int16_t width, int16_t decimals) {
  CountedString text;
  Fields::FormatReal(value, width, decimals, text);
  int16_t least = width < 0 ? 0 : width > 255 ? 255 : width;
  FUZZ_CHECK(text.length >= least && (text.length <= 52 || text.length == least));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CountedString text = LineOf(data, size);
  Float48 value = {{1, 2, 3, 4, 5, 6}};
  int16_t error = -1;
  Fields::ParseReal(text, value, error);
  FUZZ_CHECK(error >= 0 && error <= text.length + 1);
  if (error != 0 || value.bytes[0] == 0) {
    for (uint8_t byte : value.bytes) FUZZ_CHECK(byte == 0);
  }
  const int16_t decimals = size > 0 ? data[0] % 14 : 4;
  CheckFormat(value, static_cast<int16_t>(size) - 100, decimals);
  if (size >= 8) {
    Float48 raw;
    memcpy(raw.bytes, data, 6);
    CheckFormat(raw, static_cast<int16_t>(data[6] << 8 | data[7]), static_cast<int16_t>(data[6]));
  }
  return 0;
}
