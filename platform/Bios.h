// PC BIOS services the system uses, one thin call each, with the BIOS's own 0-based positions.
#pragma once

#include <stdint.h>

namespace Bios {

// INT 16h AH=00h: wait for a keystroke and remove it; AL = character, AH = scan code.
uint16_t ReadKeystroke();
// INT 16h AH=01h: whether a keystroke is waiting (ZF clear); nothing is removed.
bool KeystrokeWaiting();
// INT 15h AH=86h: wait CX:DX microseconds.
void Wait(uint16_t cx, uint16_t dx);

// INT 10h AH=02h: set the cursor of a display page.
void SetCursorPosition(uint8_t page, uint8_t row, uint8_t column);
// INT 10h AH=03h: read the cursor of a display page.
void GetCursorPosition(uint8_t page, uint8_t& row, uint8_t& column);
// INT 10h AH=00h: set a video mode (clears the screen).
void SetVideoMode(uint8_t mode);
// INT 10h AH=0Bh: BH=00h sets the background/intensity (BL), BH=01h the CGA palette (BL).
void SetColourPalette(uint8_t which, uint8_t value);
// INT 10h AH=0Fh: current video mode and the number of text columns.
void GetVideoMode(uint8_t& mode, uint8_t& columns);
// INT 10h AX=1A00h: display combination code of the active display; false without VGA BIOS.
bool DisplayCombination(uint8_t& active);
// INT 10h AH=12h BL=10h: EGA memory code (BL) and mono flag (BH); false without EGA BIOS.
bool EgaInformation(uint8_t& memory, uint8_t& mono);
// INT 11h: the equipment word.
uint16_t EquipmentList();

}  // namespace Bios
