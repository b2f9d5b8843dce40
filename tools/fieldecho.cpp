// Echoes each line of standard input as the echo loop would: word, integer, real.
//
// Input is CP866 bytes, one line per line feed (a missing last line feed still ends a line);
// nothing else is removed, so a carriage return stays part of the line. A line longer than 255
// bytes is cut to 255. The integer and the real carry over from line to line. Exit code 1 when
// standard input or output failed.
#include <stdio.h>

#include "echo/EchoStream.h"
#include "fastfields/FieldScanner.h"
#include "fastfields/Numbers.h"

namespace {

// The echo line made with the host's fast paths: the bytes of the program's, sooner.
using FastEchoLine =
    Echo::EchoLineOf<FastFields::FindField, FastFields::GetIntField, FastFields::GetRealField,
                     FastFields::FormatInteger, FastFields::FormatReal>;

}  // namespace

int main() {
  Echo::ProgramEcho<FastEchoLine> echo;
  return Echo::EchoLines(stdin, stdout, echo) ? 0 : 1;
}
