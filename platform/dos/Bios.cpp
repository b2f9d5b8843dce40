// PC BIOS services through INT 10h, 11h, 15h and 16h.
#include "platform/Bios.h"

#include "platform/MemoryModel.h"
#include "platform/dos/Registers.h"

namespace {

constexpr uint8_t kVideo = 0x10;
constexpr uint8_t kEquipment = 0x11;
constexpr uint8_t kSystem = 0x15;
constexpr uint8_t kKeyboard = 0x16;

// DOSBox runs INT 15h AH=86h on into the block move AH=87h with the caller's CX and ES:SI;
// a zeroed descriptor table there makes that move copy nothing anywhere that matters.
const uint8_t kZeroDescriptors[48] = {};

Registers Call(uint8_t vector, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  Registers r = OurRegisters();
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  IntCall(vector, &r, &r);
  return r;
}

}  // namespace

namespace Bios {

uint16_t ReadKeystroke() { return Call(kKeyboard, 0x0000).ax; }

bool KeystrokeWaiting() { return (Call(kKeyboard, 0x0100).flags & kZeroFlag) == 0; }

void Wait(uint16_t cx, uint16_t dx) {
  Registers r = OurRegisters();
  r.ax = 0x8600;
  r.cx = cx;
  r.dx = dx;
  r.si = MemoryModel::DataOffset(kZeroDescriptors);
  IntCall(kSystem, &r, &r);
}

void SetCursorPosition(uint8_t page, uint8_t row, uint8_t column) {
  Call(kVideo, 0x0200, uint16_t(page) << 8, 0, (uint16_t(row) << 8) | column);
}

void GetCursorPosition(uint8_t page, uint8_t& row, uint8_t& column) {
  Registers r = Call(kVideo, 0x0300, uint16_t(page) << 8);
  row = r.dx >> 8;
  column = r.dx & 0xFF;
}

void SetVideoMode(uint8_t mode) { Call(kVideo, mode); }

void SetColourPalette(uint8_t which, uint8_t value) {
  Call(kVideo, 0x0B00, (uint16_t(which) << 8) | value);
}

void GetVideoMode(uint8_t& mode, uint8_t& columns) {
  Registers r = Call(kVideo, 0x0F00);
  mode = r.ax & 0x7F;
  columns = r.ax >> 8;
}

bool DisplayCombination(uint8_t& active) {
  Registers r = Call(kVideo, 0x1A00);
  if ((r.ax & 0xFF) != 0x1A) return false;
  active = r.bx & 0xFF;
  return true;
}

bool EgaInformation(uint8_t& memory, uint8_t& mono) {
  Registers r = Call(kVideo, 0x1200, 0x0010);
  if ((r.bx & 0xFF) == 0x10) return false;  // BL unchanged: no EGA BIOS
  memory = r.bx & 0xFF;
  mono = r.bx >> 8;
  return true;
}

uint16_t EquipmentList() { return Call(kEquipment, 0).ax; }

}  // namespace Bios
