// A scripted interrupt gate for the host: the real DOS and BIOS wrappers of platform/dos are
// compiled for the host and linked with this IntCall instead of intcall.S. Every call is
// recorded with the whole register block it was given, and answered by the next scripted
// change to that block (none scripted: the interrupt changes nothing). Data offsets come from
// the host's memory model, so an offset a wrapper hands over leads back to the object.
#pragma once

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/dos/Registers.h"

namespace ScriptedGate {

struct Call {
  uint8_t vector;
  Registers in;
};

using Answer = std::function<void(Registers&)>;

// A fresh gate and a fresh fake data segment (OurDataSegment follows it).
void Reset();
// What the next interrupt does to the registers it gets.
void Script(Answer answer);
const std::vector<Call>& Calls();

// The block the wrappers start from (OurRegisters) with `set` applied: what a call must pass.
Registers Block(const std::function<void(Registers&)>& set);
// "AX=3D02 BX=0000 ... FL=0000", for messages.
std::string Show(const Registers& r);
// A test failure, named `name`, unless exactly one interrupt went out: `vector` with the block
// `in`.
void ExpectOneCall(uint8_t vector, const Registers& in, const std::string& name);

// The ASCIIZ text at a data offset handed out by the memory model ("" for an unknown one).
std::string TextAt(uint16_t offset);

}  // namespace ScriptedGate
