// The status report shown once graphics mode is on.
#pragma once

namespace Demo {

// The message for ExeGuard::GuardStatus (none for a value without one), the separator line
// and an empty line.
void WriteStatusReport();
// The message for ExeGuard::GuardStatus and a newline alone (nothing for a value without one).
void WriteStatusLine();

}  // namespace Demo
