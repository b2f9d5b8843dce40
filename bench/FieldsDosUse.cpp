// The calls the DOS program makes into fields/, linked alone to measure what they cost it.
#include "fields/FieldScanner.h"
#include "fields/Numbers.h"

CountedString line, word, numbers;
int16_t intValue, pos;
Float48 realValue;
uint32_t bytes;

extern "C" void Start() {
  GraphInput::ScanEchoFields(line, word, intValue, realValue, pos);
  Numbers::FormatEchoNumbers(intValue, realValue, numbers);
  static const Float48 kSixteen = {{0x85, 0, 0, 0, 0, 0}};
  bytes = Numbers::Float48Round(
      Numbers::Float48Multiply(Numbers::Float48FromInteger(intValue), kSixteen));
}
