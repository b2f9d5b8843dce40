// Echoes each line of standard input as the echo loop would: word, integer, real.
//
// Input is CP866 bytes, one line per line feed (a missing last line feed still ends a line);
// nothing else is removed, so a carriage return stays part of the line. A line longer than 255
// bytes is cut to 255. The integer and the real carry over from line to line.
#include <stdio.h>

#include "demo/EchoLine.h"

int main() {
  CountedString line = {};
  CountedString word;
  CountedString numbers;
  int16_t intValue = 0;
  Float48 realValue = {};
  int16_t pos = 0;
  unsigned count = 0;
  bool pending = false;
  for (int c = getchar();; c = getchar()) {
    if (c != EOF && c != '\n') {
      if (count < 255) line.chars[count++] = static_cast<uint8_t>(c);
      pending = true;
      continue;
    }
    if (c == EOF && !pending) break;
    line.length = static_cast<uint8_t>(count);
    Demo::ScanEchoFields(line, word, intValue, realValue, pos);
    Demo::FormatEchoNumbers(intValue, realValue, numbers);
    fwrite(word.chars, 1, word.length, stdout);
    fwrite(numbers.chars, 1, numbers.length, stdout);
    putchar('\n');
    count = 0;
    pending = false;
    if (c == EOF) break;
  }
  return fflush(stdout) == 0 ? 0 : 1;
}
