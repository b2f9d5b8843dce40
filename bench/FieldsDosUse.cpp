// The calls the DOS program makes into fields/ (through its echo line), linked alone to measure
// what they cost it.
#include "echo/EchoLine.h"
#include "fields/Numbers.h"

CountedString line, word, numbers;
int16_t intValue, pos;
Float48 realValue;
uint32_t bytes;

extern "C" void Start() {
  Echo::ScanEchoFields(line, word, intValue, realValue, pos);
  Echo::FormatEchoNumbers(intValue, realValue, numbers);
  static const Float48 kSixteen = {{0x85, 0, 0, 0, 0, 0}};
  Float48 product;
  Fields::Float48FromInteger(intValue, product);
  bool overflow = false;
  Fields::Float48Multiply(product, kSixteen, product, overflow);
  int32_t rounded;
  Fields::Float48Round(product, rounded);
  bytes = static_cast<uint32_t>(rounded);
}
