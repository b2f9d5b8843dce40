// The program's main phase: prompt, edit a line, echo its word, integer and real, until Esc.
#pragma once

#include <stdint.h>

#include "common/CountedString.h"
#include "fields/Float48.h"

namespace Demo {

// The loop's variables, program globals for the whole run; the integer and the real keep their
// values from line to line when a line holds no such field.
extern CountedString InputLine;
extern uint8_t EscPressed;
extern int16_t ScanPos;
extern CountedString WordField;
extern int16_t IntValue;
extern Float48 RealValue;

// Called with the graphics mode on and the cursor at the start of a row; returns after Esc.
void EchoLoop();

}  // namespace Demo
