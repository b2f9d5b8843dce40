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
// a zeroed descriptor table there makes that move copy nothing anywhere that matters. It lives
// in .bss, which the start-up code clears, so the file does not carry its 48 zero bytes.
uint8_t zeroDescriptors[48];

// Issues the interrupt with r and leaves what the BIOS returned in it.
void Call(uint8_t vector, Registers& r) { IntCall(vector, &r, &r); }

}  // namespace

namespace Bios {

uint16_t ReadKeystroke() {
  Registers r = OurRegisters();
  r.ah = 0x00;
  Call(kKeyboard, r);
  return r.ax;
}

bool KeystrokeWaiting() {
  Registers r = OurRegisters();
  r.ah = 0x01;
  Call(kKeyboard, r);
  return (r.flags & kZeroFlag) == 0;
}

void Wait(uint16_t cx, uint16_t dx) {
  Registers r = OurRegisters();
  r.ah = 0x86;
  r.cx = cx;
  r.dx = dx;
  r.si = MemoryModel::DataOffset(zeroDescriptors);
  Call(kSystem, r);
}

void SetCursorPosition(uint8_t page, uint8_t row, uint8_t column) {
  Registers r = OurRegisters();
  r.ah = 0x02;
  r.bh = page;
  r.dh = row;
  r.dl = column;
  Call(kVideo, r);
}

void GetCursorPosition(uint8_t page, uint8_t& row, uint8_t& column) {
  Registers r = OurRegisters();
  r.ah = 0x03;
  r.bh = page;
  Call(kVideo, r);
  row = r.dh;
  column = r.dl;
}

void SetVideoMode(uint8_t mode) {
  Registers r = OurRegisters();
  r.ah = 0x00;
  r.al = mode;
  Call(kVideo, r);
}

void SetColourPalette(uint8_t which, uint8_t value) {
  Registers r = OurRegisters();
  r.ah = 0x0B;
  r.bh = which;
  r.bl = value;
  Call(kVideo, r);
}

void GetVideoMode(uint8_t& mode, uint8_t& columns) {
  Registers r = OurRegisters();
  r.ah = 0x0F;
  Call(kVideo, r);
  mode = r.al & 0x7F;  // bit 7: the mode was set without clearing the screen
  columns = r.ah;
}

bool DisplayCombination(uint8_t& active) {
  Registers r = OurRegisters();
  r.ah = 0x1A;
  r.al = 0x00;
  Call(kVideo, r);
  if (r.al != 0x1A) return false;  // AL = 1Ah: the function is supported
  active = r.bl;
  return true;
}

bool EgaInformation(uint8_t& memory, uint8_t& mono) {
  Registers r = OurRegisters();
  r.ah = 0x12;
  r.bl = 0x10;
  Call(kVideo, r);
  if (r.bl == 0x10) return false;  // BL unchanged: no EGA BIOS
  memory = r.bl;
  mono = r.bh;
  return true;
}

uint16_t EquipmentList() {
  Registers r = OurRegisters();
  Call(kEquipment, r);
  return r.ax;
}

}  // namespace Bios
