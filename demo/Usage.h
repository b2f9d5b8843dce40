// The short usage text that "/?" asks for, shown in text mode before anything else happens.
#pragma once

namespace Demo {

// What the program does, its switches and its exit codes, closed by a line end.
void WriteUsage();

}  // namespace Demo
