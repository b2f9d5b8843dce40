// Adapter detection: the VGA BIOS's display combination, the EGA BIOS, then the equipment word.
#include "graph/Graph.h"
#include "platform/Bios.h"

namespace Graph {

namespace {

// INT 10h AX=1A00h display combination codes.
constexpr uint8_t kDccEgaColour = 0x04;
constexpr uint8_t kDccEgaMono = 0x05;
constexpr uint8_t kDccVgaMono = 0x07;
constexpr uint8_t kDccVgaColour = 0x08;
constexpr uint8_t kDccMcgaFirst = 0x0A;
constexpr uint8_t kDccMcgaLast = 0x0C;

constexpr uint8_t kEga64K = 0;  // INT 10h AH=12h BL=10h memory code

// INT 11h bits 4-5: the initial video mode the switches select.
constexpr uint16_t kEquipmentVideo = 0x0030;
constexpr uint16_t kEquipmentMono = 0x0030;
constexpr uint16_t kEquipmentNone = 0x0000;  // EGA or later, which answered above if present

// The highest mode of each adapter, by adapter code.
constexpr uint8_t kHighestMode[] = {0, kCgaHi, 5, 1, 1, 3, 0, 0, 5, 2, 0};
static_assert(sizeof kHighestMode == kPc3270 + 1);

int16_t Adapter() {
  uint8_t active = 0;
  bool vgaBios = Bios::DisplayCombination(active);
  if (vgaBios) {
    if (active == kDccVgaColour || active == kDccVgaMono) return kVga;
    if (active >= kDccMcgaFirst && active <= kDccMcgaLast) return kMcga;
  }
  // A VGA BIOS that names a CGA or monochrome card as active would also answer the EGA
  // call, about itself; believe it only when the active display is an EGA.
  uint8_t memory, mono;
  if ((!vgaBios || active == kDccEgaColour || active == kDccEgaMono) &&
      Bios::EgaInformation(memory, mono)) {
    if (mono != 0) return kEgaMono;
    return memory == kEga64K ? kEga64 : kEga;
  }
  uint16_t video = Bios::EquipmentList() & kEquipmentVideo;
  if (video == kEquipmentMono) return kHercMono;
  if (video == kEquipmentNone) return kNotDetected;
  return kCga;
}

}  // namespace

void DetectGraph(int16_t& driver, int16_t& mode) {
  driver = Adapter();
  mode = driver > 0 ? kHighestMode[driver] : 0;
}

}  // namespace Graph
