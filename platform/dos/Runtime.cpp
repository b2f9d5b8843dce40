// Run-time start and exit: saved vectors, our handlers, memory, the program's path and tail.
#include "platform/Runtime.h"

#include "platform/Dos.h"
#include "platform/Environment.h"
#include "platform/Far.h"
#include "platform/MemoryModel.h"

extern "C" {
void Int00Handler();
void Int23Handler();
void Int24Handler();
void Int3FHandler();
extern uint8_t DATA_PARAS[];  // linker script: paragraphs of the whole data segment
[[noreturn]] void RuntimeStart(uint16_t psp);
[[noreturn]] void RuntimeHandlerExit(uint8_t vector);
// Noted by the critical-error handler (handlers.S), for whoever wants to know the cause.
uint8_t CriticalErrorNumber;
}

// What crt0.S says and ends with on a CPU below the 386, before anything else runs: the line
// for INT 21h AH=09h, which ends at the '$'.
extern "C" [[gnu::used]] const char OldCpuMessage[] =
    "Для этой программы нужен процессор 80386 или новее\r\n$";
extern "C" [[gnu::used]] const uint8_t OldCpuExitCode = Runtime::kExitOldCpu;

namespace {

// The vectors that the run-time puts back at exit, whichever way the program ends. 1Fh (the
// graphics glyphs) is among them, because it would otherwise point into memory DOS takes back.
constexpr uint8_t kSavedVectors[] = {0x00, 0x02, 0x1B, 0x21, 0x23, 0x24, 0x34, 0x35, 0x36, 0x37,
                                     0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x75, 0x1F};
constexpr unsigned kVectorCount = sizeof(kSavedVectors);

// Our handlers (handlers.S) and the vectors they take over.
constexpr uint8_t kHandledVectors[] = {0x00, 0x23, 0x24, 0x3F};
void (*const kHandlers[])() = {Int00Handler, Int23Handler, Int24Handler, Int3FHandler};
constexpr unsigned kHandlerCount = sizeof(kHandledVectors);
static_assert(sizeof(kHandlers) / sizeof(kHandlers[0]) == kHandlerCount);

uint16_t savedOffset[kVectorCount];
uint16_t savedSegment[kVectorCount];
uint16_t pspSegment;

constexpr uint16_t kEnvironmentSegment = 0x2C;  // PSP word

uint16_t CodeSegment() {
  uint16_t cs;
  asm("movw %%cs, %0" : "=r"(cs));
  return cs;
}

uint16_t CodeOffset(void (*handler)()) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(handler));
}

// Give DOS back everything behind our data segment: that is the heap.
void ShrinkMemory() {
  const uint16_t end = MemoryModel::DataSegment() + reinterpret_cast<uintptr_t>(DATA_PARAS);
  Dos::ResizeParagraphs(pspSegment, static_cast<uint16_t>(end - pspSegment));
}

}  // namespace

extern "C" void RuntimeStart(uint16_t psp) {
  pspSegment = psp;
  for (unsigned i = 0; i < kVectorCount; ++i) {
    savedOffset[i] = Far::PeekWord(0, kSavedVectors[i] * 4);
    savedSegment[i] = Far::PeekWord(0, kSavedVectors[i] * 4 + 2);
  }
  for (unsigned i = 0; i < kHandlerCount; ++i)
    Dos::SetVector(kHandledVectors[i], CodeSegment(), CodeOffset(kHandlers[i]));
  ShrinkMemory();
  ProgramMain();
  ProgramExit(0);
}

// The handlers of handlers.S end here, named by their vector.
extern "C" void RuntimeHandlerExit(uint8_t vector) {
  ProgramExit(vector == 0x23   ? Runtime::kExitBreak
              : vector == 0x00 ? Runtime::kExitDivideError
                               : Runtime::kExitBadVector);
}

namespace Runtime {

void ProgramPath(CountedString& path) {
  PathFromEnvironment(Dos::MajorVersion(), Far::PeekWord(pspSegment, kEnvironmentSegment), path);
}

void CommandTail(CountedString& tail) { TailFromPsp(pspSegment, tail); }

void Terminate(uint8_t exitCode) {
  for (unsigned i = 0; i < kVectorCount; ++i)
    Dos::SetVector(kSavedVectors[i], savedSegment[i], savedOffset[i]);
  Dos::Exit(exitCode);
}

}  // namespace Runtime
