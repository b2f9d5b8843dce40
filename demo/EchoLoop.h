// The program's main phase: prompt, edit a line, echo its word, integer and real, until Esc.
#pragma once

namespace Demo {

// Called once, with the graphics mode on and the cursor at the start of a row; returns after Esc.
// The integer and the real keep their values from line to line when a line holds no such field.
void EchoLoop();

}  // namespace Demo
