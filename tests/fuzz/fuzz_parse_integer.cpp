// ParseInteger on any bytes: a position within the text, 0 on every error, and valid results
// that survive a round trip through FormatInteger.
#include "FuzzText.h"
#include "fields/Numbers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CountedString text = LineOf(data, size);
  int32_t value = 12345;
  int16_t error = -1;
  Fields::ParseInteger(text, value, error);
  FUZZ_CHECK(error >= 0 && error <= text.length + 1);
  if (error != 0) {
    FUZZ_CHECK(value == 0);
    return 0;
  }
  CountedString printed;
  Fields::FormatInteger(value, 0, printed);
  int32_t again = 0;
  Fields::ParseInteger(printed, again, error);
  FUZZ_CHECK(error == 0 && again == value);
  return 0;
}
