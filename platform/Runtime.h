// The run-time's start and exit, and what the program itself supplies to it.
//
// Start (platform/dos/crt0.S): zero the globals, save the vectors the run-time guards, install
// its handlers, then call ProgramMain. Every end of the program goes through ProgramExit,
// which the program defines (it writes pending console output) and which ends in Terminate.
#pragma once

#include <stdint.h>

#include "common/CountedString.h"

namespace Runtime {

// Exit codes of the run-time's own handlers.
constexpr uint8_t kExitBreak = 255;        // DOS break (INT 23h)
constexpr uint8_t kExitDivideError = 250;  // divide error (INT 00h)
constexpr uint8_t kExitBadVector = 251;    // INT 3Fh, which nothing of ours ever issues
constexpr uint8_t kExitOldCpu = 252;       // a CPU below the 386 (the start-up code's check)

// Parameter 0: the full path of the running executable (empty before DOS 3.0).
void ProgramPath(CountedString& path);
// The command tail from the program segment prefix.
void CommandTail(CountedString& tail);
// Puts back every vector saved at start and ends the program (INT 21h AH=4Ch).
[[noreturn]] void Terminate(uint8_t exitCode);

}  // namespace Runtime

// Supplied by the program.
void ProgramMain();
[[noreturn]] void ProgramExit(uint8_t exitCode);
