// The executable's self-protection: the start-up check and its one result, a GuardStatus.
#pragma once

#include <stdint.h>

#include "exeguard/GuardStatusTable.h"

namespace ExeGuard {

// The line to show before the status, with a line end: what became of the infected file's copy
// when it is not under the copy's name (none made, or kept under its temporary one). Nothing
// otherwise, and nothing under /NOALARM.
void WriteCopyNote();

// The switches that turn parts of the check off, each 0 or 1; the driver reads them from the
// command line.
struct Options {
  uint8_t NoAnti;   // no check at all
  uint8_t NoQuery;  // no question: an infection is removed at once
  uint8_t NoAlarm;  // nothing shown, no question
  uint8_t NoCopy;   // no copy of the infected file
};

// Installs the protection record (first run) or checks the executable against it, asking and
// disinfecting as the options say; returns what it found.
GuardStatus GuardStartup(const Options& options);

}  // namespace ExeGuard
