// LAUNCH.EXE PROGRAM [ARGUMENTS]: runs PROGRAM through DOS's EXEC (INT 21h AX=4B00h) with the
// arguments as its command tail and ends with its exit code (254 when EXEC fails). The shell
// runs only *.COM, *.EXE and *.BAT; EXEC runs an MZ file of any name, such as DEMO.VIR.
#include "platform/Runtime.h"
#include "platform/dos/Registers.h"

namespace {

constexpr uint8_t kBlank = ' ';
constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kExecFailed = 254;

struct ExecBlock {
  uint16_t environment;  // 0: a copy of ours
  uint16_t tailOffset, tailSegment;
  uint16_t fcb1Offset, fcb1Segment;
  uint16_t fcb2Offset, fcb2Segment;
};

uint8_t program[128];    // ASCIIZ
uint8_t childTail[128];  // length byte, the bytes, CR
uint8_t emptyFcb[37];
ExecBlock block;

uint16_t Offset(const void* object) { return uint16_t(reinterpret_cast<uintptr_t>(object)); }

}  // namespace

void ProgramMain() {
  CountedString tail;
  Runtime::CommandTail(tail);
  uint8_t at = 0, length = 0;
  while (at < tail.length && tail.chars[at] == kBlank) ++at;
  while (at < tail.length && tail.chars[at] != kBlank && length < sizeof program - 1)
    program[length++] = tail.chars[at++];
  program[length] = 0;
  uint8_t count = 0;
  for (; at < tail.length && count < sizeof childTail - 2; ++at)
    childTail[1 + count++] = tail.chars[at];
  childTail[0] = count;
  childTail[1 + count] = kCr;

  Registers r = OurRegisters();
  block = {0, Offset(childTail), r.ds, Offset(emptyFcb), r.ds, Offset(emptyFcb), r.ds};
  r.ax = 0x4B00;
  r.dx = Offset(program);
  r.bx = Offset(&block);
  IntCall(0x21, &r, &r);
  if (r.flags & kCarryFlag) ProgramExit(kExecFailed);
  r = OurRegisters();
  r.ax = 0x4D00;  // the child's exit code in AL
  IntCall(0x21, &r, &r);
  ProgramExit(uint8_t(r.ax));
}

void ProgramExit(uint8_t exitCode) { Runtime::Terminate(exitCode); }
