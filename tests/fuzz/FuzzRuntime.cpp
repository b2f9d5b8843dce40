// platform/Runtime.h for the fuzz targets: the command tail and the program's path read from the
// fake machine's PSP and environment by the portable code the DOS run-time calls.
#include "platform/Dos.h"
#include "platform/Environment.h"
#include "platform/Far.h"
#include "platform/Runtime.h"

namespace Runtime {

namespace {
constexpr uint16_t kEnvironmentSegment = 0x2C;  // PSP word
}

void ProgramPath(CountedString& path) {
  const uint16_t psp = Dos::PspSegment();
  PathFromEnvironment(Dos::MajorVersion(), Far::PeekWord(psp, kEnvironmentSegment), path);
}

void CommandTail(CountedString& tail) { TailFromPsp(Dos::PspSegment(), tail); }

void Terminate(uint8_t exitCode) { Dos::Exit(exitCode); }

}  // namespace Runtime
