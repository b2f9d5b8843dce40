// The register block that IntCall (intcall.S) loads before an interrupt and stores after it.
#pragma once

#include <stddef.h>
#include <stdint.h>

// The four general registers can be written and read as a word or as their two bytes
// (al is the low byte of ax, ah the high one), the way DOS and the BIOS name their arguments.
struct Registers {
  union {
    uint16_t ax;
    struct {
      uint8_t al, ah;
    };
  };
  union {
    uint16_t bx;
    struct {
      uint8_t bl, bh;
    };
  };
  union {
    uint16_t cx;
    struct {
      uint8_t cl, ch;
    };
  };
  union {
    uint16_t dx;
    struct {
      uint8_t dl, dh;
    };
  };
  uint16_t si, di, bp, ds, es, flags;
};

// intcall.S addresses the fields by these offsets; the byte views rely on a little-endian word.
static_assert(offsetof(Registers, ax) == 0 && offsetof(Registers, bx) == 2 &&
              offsetof(Registers, cx) == 4 && offsetof(Registers, dx) == 6 &&
              offsetof(Registers, si) == 8 && offsetof(Registers, di) == 10 &&
              offsetof(Registers, bp) == 12 && offsetof(Registers, ds) == 14 &&
              offsetof(Registers, es) == 16 && offsetof(Registers, flags) == 18);
static_assert(offsetof(Registers, al) == 0 && offsetof(Registers, ah) == 1 &&
              offsetof(Registers, dl) == 6 && offsetof(Registers, dh) == 7);
static_assert(sizeof(Registers) == 20);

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
