// Buffered DOS standard output and line-wise standard input.
#include "console/TextConsole.h"

#include "platform/Dos.h"

namespace TextConsole {

namespace {

constexpr uint16_t kBufferSize = 128;
constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kLf = 0x0A;
constexpr uint8_t kCtrlZ = 0x1A;
constexpr int kEndOfInput = -1;

uint8_t pending[kBufferSize];
uint16_t pendingCount;
bool outputIsDevice;

uint8_t input[kBufferSize];
uint16_t inputPosition;
uint16_t inputCount;
// DOSBox and FreeDOS answer every read of NUL with the full count and no line end, so a line
// read from it would never end: NUL is taken as an input that is already at its end.
bool inputIsNul;

void HandOver() {
  if (pendingCount != 0) Dos::WriteFile(Dos::kStdOut, pending, pendingCount);
  pendingCount = 0;
}

int NextInputByte() {
  if (inputPosition == inputCount) {
    if (inputIsNul) return kEndOfInput;
    inputPosition = 0;
    inputCount = Dos::ReadFile(Dos::kStdIn, input, kBufferSize);
    if (inputCount == 0) return kEndOfInput;
  }
  return input[inputPosition++];
}

}  // namespace

void OpenText() {
  uint16_t info = 0;
  outputIsDevice = Dos::DeviceInfo(Dos::kStdOut, info) && (info & Dos::kDeviceIsCharacter) != 0;
  constexpr uint16_t kNulDevice = Dos::kDeviceIsCharacter | Dos::kDeviceIsNul;
  inputIsNul = Dos::DeviceInfo(Dos::kStdIn, info) && (info & kNulDevice) == kNulDevice;
  pendingCount = 0;
  inputPosition = inputCount = 0;
}

void CloseText() { HandOver(); }

void WriteChar(uint8_t c) {
  pending[pendingCount++] = c;
  if (pendingCount == kBufferSize) HandOver();
}

void WriteBytes(const uint8_t* bytes, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) WriteChar(bytes[i]);
}

void WriteText(const CountedString& text) { WriteBytes(text.chars, text.length); }

void FlushText() {
  if (outputIsDevice) HandOver();
}

void WriteNewLine() {
  WriteChar(kCr);
  WriteChar(kLf);
  FlushText();
}

void ReadFirstChar(CountedString& answer) {
  answer.length = 0;
  int c = NextInputByte();
  if (c != kEndOfInput && c != kCtrlZ && c != kCr && c != kLf) {
    answer.length = 1;
    answer.chars[0] = static_cast<uint8_t>(c);
  }
  // A line that begins with Ctrl-Z still ends with its CR LF, which must not answer the next call.
  while (c != kLf && c != kEndOfInput) c = NextInputByte();
}

}  // namespace TextConsole
