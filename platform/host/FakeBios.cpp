// Host backend of platform/Bios.h: scripted keys on a fake clock, cursor and video mode.
#include "platform/Bios.h"
#include "platform/Dos.h"
#include "platform/host/FakeMachine.h"

using Fake::machine;

namespace Bios {

uint16_t ReadKeystroke() {
  Fake::Machine& m = machine();
  if (m.keys.empty()) throw Fake::OutOfKeys{};
  Fake::Key key = m.keys.front();
  m.keys.pop_front();
  if (key.atMicroseconds > m.now) m.now = key.atMicroseconds;
  ++m.keyReads;
  return key.word;
}

bool KeystrokeWaiting() {
  Fake::Machine& m = machine();
  ++m.keyStatusCalls;
  if (m.keys.empty() && m.keyStatusCalls > 1000000) throw Fake::OutOfKeys{};
  return !m.keys.empty() && m.keys.front().atMicroseconds <= m.now;
}

void Wait(uint16_t cx, uint16_t dx) {
  machine().waits.push_back({cx, dx});
  machine().now += (uint32_t(cx) << 16) | dx;
  if (machine().onWait) machine().onWait();
}

void SetCursorPosition(uint8_t, uint8_t row, uint8_t column) {
  machine().cursorRow = row;
  machine().cursorColumn = column;
}

void GetCursorPosition(uint8_t, uint8_t& row, uint8_t& column) {
  row = machine().cursorRow;
  column = machine().cursorColumn;
}

void SetVideoMode(uint8_t mode) {
  Fake::Machine& m = machine();
  m.modeSets.push_back(mode & 0x7F);
  m.videoMode = mode & 0x7F;
  m.columns = (m.videoMode <= 1 || m.videoMode == 4 || m.videoMode == 5) ? 40 : 80;
  m.screen.assign(m.columns * m.rows, ' ');
  m.cursorRow = m.cursorColumn = 0;
  if ((mode & 0x80) == 0 && m.videoMode >= 4 && m.videoMode <= 6)
    std::fill(m.memory.begin() + 0xB8000, m.memory.begin() + 0xBC000, 0);
  if (m.modeSetResetsGlyphVector) Dos::SetVector(0x1F, m.kBiosFontSegment, m.kBiosFontOffset);
}

void SetColourPalette(uint8_t which, uint8_t value) {
  machine().paletteSets.push_back({which, value});
}

void GetVideoMode(uint8_t& mode, uint8_t& columns) {
  mode = machine().videoMode;
  columns = machine().columns;
}

bool DisplayCombination(uint8_t& active) {
  if (!machine().hasVgaBios) return false;
  active = machine().displayCombination;
  return true;
}

bool EgaInformation(uint8_t& memory, uint8_t& mono) {
  if (!machine().hasEgaBios) return false;
  memory = machine().egaMemory;
  mono = machine().egaMono;
  return true;
}

uint16_t EquipmentList() { return machine().equipment; }

}  // namespace Bios
