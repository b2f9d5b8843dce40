// HPROBE.EXE B|Z|F|C: raises one of the events the run-time's interrupt handlers answer, with the
// interrupted program's segment registers and stack deliberately wrong, so that the end-to-end
// tests see the real handlers set up their own environment:
//   B  INT 23h (DOS break) from a foreign stack      -> exit code 255
//   Z  a divide error (INT 00h) with DS elsewhere     -> exit code 250
//   F  INT 3Fh with DS elsewhere                      -> exit code 251
//   C  INT 24h (critical error 2, drive not ready)    -> 100 + the error noted, if AL = 3 (fail)
#include "platform/Dos.h"
#include "platform/Runtime.h"

extern "C" uint8_t CriticalErrorNumber;  // noted by the INT 24h handler

namespace {

constexpr uint8_t kDriveNotReady = 2;

uint8_t FirstLetter() {
  CountedString tail;
  Runtime::CommandTail(tail);
  for (uint8_t i = 0; i < tail.length; ++i)
    if (tail.chars[i] > ' ') return tail.chars[i] & 0xDF;
  return 0;
}

}  // namespace

void ProgramMain() {
  uint16_t psp = Dos::PspSegment();
  switch (FirstLetter()) {
    case 'B':
      // SS:SP inside the PSP, DS there too: the handler must trust neither.
      asm volatile("cli\n\tmovw %0, %%ss\n\tmovw $0x00FE, %%sp\n\tsti\n\tmovw %0, %%ds\n\tint $0x23"
                   :
                   : "r"(psp)
                   : "memory");
      break;
    case 'Z':
      asm volatile(
          "movw %0, %%ds\n\txorw %%cx, %%cx\n\tmovw $1, %%ax\n\txorw %%dx, %%dx\n\tdivw %%cx"
          :
          : "r"(psp)
          : "ax", "cx", "dx", "memory");
      break;
    case 'F':
      asm volatile("movw %0, %%ds\n\tint $0x3F" : : "r"(psp) : "memory");
      break;
    case 'C': {
      uint16_t answer;
      asm volatile("pushw %%ds\n\tmovw %1, %%ds\n\tmovw %2, %%di\n\tint $0x24\n\tpopw %%ds"
                   : "=a"(answer)
                   : "r"(psp), "r"(uint16_t(kDriveNotReady))
                   : "di", "memory");
      ProgramExit((answer & 0xFF) == 3 ? uint8_t(100 + CriticalErrorNumber) : 1);
    }
  }
  ProgramExit(0);
}

void ProgramExit(uint8_t exitCode) { Runtime::Terminate(exitCode); }
