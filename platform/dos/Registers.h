// The register block that IntCall (intcall.S) loads before an interrupt and stores after it.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct Registers {
  uint16_t ax, bx, cx, dx, si, di, bp, ds, es, flags;
};

// intcall.S addresses the fields by these offsets.
static_assert(offsetof(Registers, ax) == 0 && offsetof(Registers, bx) == 2 &&
              offsetof(Registers, cx) == 4 && offsetof(Registers, dx) == 6 &&
              offsetof(Registers, si) == 8 && offsetof(Registers, di) == 10 &&
              offsetof(Registers, bp) == 12 && offsetof(Registers, ds) == 14 &&
              offsetof(Registers, es) == 16 && offsetof(Registers, flags) == 18);

constexpr uint16_t kCarryFlag = 0x0001;
constexpr uint16_t kZeroFlag = 0x0040;

extern "C" {
// Issues INT vector with the registers of `in` and stores them, flags included, into `out`
// (which may be `in`). Afterwards DS = ES = our data segment and the direction flag is clear.
void IntCall(uint8_t vector, const Registers* in, Registers* out);
// Our data segment (crt0.S). The interrupt stubs read their copy through CS.
extern uint16_t OurDataSegment;
}

// A register block with DS = ES = our data segment and everything else 0.
Registers OurRegisters();
