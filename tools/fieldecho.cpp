// Echoes each line of standard input as the echo loop would: word, integer, real.
//
// Input is CP866 bytes, one line per line feed (a missing last line feed still ends a line);
// nothing else is removed, so a carriage return stays part of the line. A line longer than 255
// bytes is cut to 255. The integer and the real carry over from line to line. Exit code 1 when
// standard input or output failed.
#include <stdio.h>

#include "echo/EchoStream.h"

int main() {
  Echo::ProgramEcho echo;
  return Echo::EchoLines(stdin, stdout, echo) ? 0 : 1;
}
