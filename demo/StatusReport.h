// The status report shown once graphics mode is on.
#pragma once

namespace Demo {

// The message for ExeGuard::GuardStatus (none for a value without one), the separator line
// and an empty line.
void WriteStatusReport();
// The copy's note, if there is one, and the message for ExeGuard::GuardStatus, each with a
// newline (no message for a value without one).
void WriteStatusLine();

}  // namespace Demo
