// A DOS program that makes the compiler call a helper the run-time does not provide: the count
// of set bits of the command tail's length becomes a call to __popcountsi2 only when the link
// compiles the program, so the intermediate code of the object shows no such call.
#include "platform/Runtime.h"

[[gnu::section(".data.guard_record"), gnu::used]] volatile uint8_t UnusedGuardRecord[35] = {1};

void ProgramMain() {
  CountedString tail;
  Runtime::CommandTail(tail);
  ProgramExit(static_cast<uint8_t>(__builtin_popcount(tail.length)));
}

void ProgramExit(uint8_t exitCode) { Runtime::Terminate(exitCode); }
