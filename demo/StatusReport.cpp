// The one line that reports the self-check's outcome, then the separator and an empty line.
#include "demo/StatusReport.h"

#include "console/TextConsole.h"
#include "exeguard/ExeGuard.h"

namespace Demo {

namespace {

// The separator line: this many dashes.
constexpr uint8_t kSeparatorLength = 52;
constexpr unsigned kStatusCount = ExeGuard::kHighestStatus - ExeGuard::kLowestStatus + 1;

}  // namespace

void WriteStatusLine(ExeGuard::GuardStatus status) {
  // A line that the user must read stays on the screen with the status, not in text mode,
  // which the switch to graphics clears at once.
  ExeGuard::WriteCopyNote();
  unsigned index = static_cast<unsigned>(static_cast<int8_t>(status) - ExeGuard::kLowestStatus);
  if (index >= kStatusCount) return;
  const uint8_t* message = ExeGuard::kStatusLines.bytes;
  for (; index != 0; --index) message += message[0] + 1;
  TextConsole::WriteBytes(message + 1, message[0]);
  TextConsole::WriteNewLine();
}

void WriteStatusReport(ExeGuard::GuardStatus status) {
  WriteStatusLine(status);
  for (uint8_t i = 0; i != kSeparatorLength; ++i) TextConsole::WriteChar('-');
  TextConsole::WriteNewLine();
  TextConsole::WriteNewLine();
}

}  // namespace Demo
