// Host backend of platform/Runtime.h: the program's path and tail, and an exit that throws.
#include "platform/Dos.h"
#include "platform/Runtime.h"
#include "platform/host/FakeMachine.h"

namespace Runtime {

void ProgramPath(CountedString& path) {
  const std::string& p = Fake::machine().programPath;
  AssignText(path, reinterpret_cast<const uint8_t*>(p.data()), p.size());
}

void CommandTail(CountedString& tail) {
  const std::string& t = Fake::machine().commandTail;
  AssignText(tail, reinterpret_cast<const uint8_t*>(t.data()), t.size() > 127 ? 127 : t.size());
}

void Terminate(uint8_t exitCode) { Dos::Exit(exitCode); }

}  // namespace Runtime
