// FECHO.EXE: the echo of every standard input line, as the DOS program computes it, for the
// comparison with the host's fieldecho (compare_echo.py).
#include "echo/EchoLine.h"
#include "platform/Dos.h"
#include "platform/Runtime.h"

namespace {

uint8_t buffer[512];
uint16_t count, at;
// The next byte of standard input, or -1 at its end.
int NextByte() {
  if (at == count) {
    at = 0;
    count = Dos::ReadFile(Dos::kStdIn, buffer, sizeof buffer);
    if (count == 0) return -1;
  }
  return buffer[at++];
}
CountedString line, word, numbers;
int16_t intValue, pos;
Float48 realValue;
const uint8_t kLf = '\n';

}  // namespace

void ProgramMain() {
  for (;;) {
    int c;
    bool any = false;
    line.length = 0;
    while ((c = NextByte()) >= 0 && c != '\n') {
      any = true;
      if (line.length < 255) line.chars[line.length++] = static_cast<uint8_t>(c);
    }
    if (c < 0 && !any) break;  // a last line needs no line feed, as in fieldecho
    Echo::ScanEchoFields(line, word, intValue, realValue, pos);
    Echo::FormatEchoNumbers(intValue, realValue, numbers);
    Dos::WriteFile(Dos::kStdOut, word.chars, word.length);
    Dos::WriteFile(Dos::kStdOut, numbers.chars, numbers.length);
    Dos::WriteFile(Dos::kStdOut, &kLf, 1);
    if (c < 0) break;
  }
  Runtime::Terminate(0);
}

void ProgramExit(uint8_t exitCode) { Runtime::Terminate(exitCode); }
