// The command line, read once at the start: the check's four switches and "/?".
#pragma once

#include <stdint.h>

#include "exeguard/ExeGuard.h"

namespace Demo {

struct CommandLine {
  ExeGuard::Options Guard;
  uint8_t Usage;  // "/?": the usage text instead of the program
};

// Splits the command tail into parameters (runs of bytes above 20h; every byte up to 20h
// separates them, there is no quoting) and sets the flag of each that is a whole switch, in any
// letter case. Other parameters are ignored.
void ParseCommandLine(CommandLine& line);

}  // namespace Demo
