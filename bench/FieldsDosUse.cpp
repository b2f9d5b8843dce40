// The calls the DOS program makes into fields/ (through its echo line), linked alone to measure what they cost it.
#include "demo/EchoLine.h"
#include "fields/Numbers.h"

CountedString line, word, numbers;
int16_t intValue, pos;
Float48 realValue;
uint32_t bytes;

extern "C" void Start() {
  Demo::ScanEchoFields(line, word, intValue, realValue, pos);
  Demo::FormatEchoNumbers(intValue, realValue, numbers);
  static const Float48 kSixteen = {{0x85, 0, 0, 0, 0, 0}};
  bytes = Numbers::Float48Round(
      Numbers::Float48Multiply(Numbers::Float48FromInteger(intValue), kSixteen));
}
