// The status report shown once graphics mode is on.
#pragma once

#include "exeguard/ExeGuard.h"

namespace Demo {

// The message for the check's status (none for a value without one), the separator line and
// an empty line.
void WriteStatusReport(ExeGuard::GuardStatus status);
// The copy's note, if there is one, and the message for the check's status, each with a
// newline (no message for a value without one).
void WriteStatusLine(ExeGuard::GuardStatus status);

}  // namespace Demo
