// The line editor: one row of text edited in place under the blinking cursor.
#include "graphinput/LineEditor.h"

#include "console/TextConsole.h"
#include "graphinput/BiosConsole.h"
#include "graphinput/GraphCursor.h"
#include "platform/Bios.h"

namespace GraphInput {

namespace {

constexpr uint8_t kEnter = 0x0D;
constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kCtrlBackspace = 0x7F;
constexpr uint8_t kExtended = 0x00;
constexpr uint8_t kBell = 0x07;
constexpr uint8_t kBlank = 0x20;

// Scan codes of the extended keys the editor knows.
constexpr uint8_t kIns = 0x52;
constexpr uint8_t kHome = 0x47;
constexpr uint8_t kLeft = 0x4B;
constexpr uint8_t kRight = 0x4D;
constexpr uint8_t kEnd = 0x4F;
constexpr uint8_t kDel = 0x53;

uint8_t InsertMode = 1;

// The line being edited and where it stands, for the length of one ReadLine.
CountedString* text;
uint8_t startColumn;
uint8_t row;
uint8_t column;

void WriteFlushed(uint8_t c) {
  TextConsole::WriteChar(c);
  TextConsole::FlushText();
}

void RedrawLine() {
  BiosConsole::BiosSetCursor(startColumn, row);
  TextConsole::WriteText(*text);
  TextConsole::FlushText();
}

// Blanks the old text cell by cell, then redraws the line one character shorter.
void DeleteWithRedraw(uint8_t position) {
  CountedString& line = *text;
  BiosConsole::BiosSetCursor(startColumn, row);
  for (uint8_t i = 0; i < line.length; ++i) WriteFlushed(kBlank);
  for (uint8_t i = position; i < line.length; ++i) line.chars[i - 1] = line.chars[i];
  --line.length;
  RedrawLine();
}

void ExtendedKey(uint8_t scan, uint8_t offset) {
  uint8_t length = text->length;
  switch (scan) {
    case kIns:
      InsertMode = InsertMode ? 0 : 1;
      break;
    case kHome:
      column = startColumn;
      break;
    case kLeft:
      if (offset > 0) --column;
      break;
    case kRight:
      if (offset < length) ++column;
      break;
    case kEnd:
      column = uint8_t(startColumn + length);
      break;
    case kDel:
      if (offset < length) DeleteWithRedraw(uint8_t(offset + 1));
      break;
  }
}

// A character that would reach the row's last column is refused with a bell, so the console
// never wraps or scrolls under the line; the row is never wider than 255 columns, so neither
// is the line longer than 255 characters. Overwriting never lengthens the line.
void Character(uint8_t c, uint8_t offset, int16_t room) {
  CountedString& line = *text;
  bool overwrite = offset < line.length && !InsertMode;
  if (!overwrite && line.length >= room) {
    WriteFlushed(kBell);
    return;
  }
  if (offset == line.length) {
    line.chars[line.length++] = c;
    WriteFlushed(c);
  } else if (!overwrite) {
    for (uint8_t i = line.length; i > offset; --i) line.chars[i] = line.chars[i - 1];
    line.chars[offset] = c;
    ++line.length;
    RedrawLine();
  } else {
    line.chars[offset] = c;
    BiosConsole::BiosSetCursor(column, row);
    WriteFlushed(c);
  }
  ++column;
}

}  // namespace

uint8_t InsertModeOn() { return InsertMode; }

void ReadLine(CountedString& line, uint8_t& escPressed) {
  text = &line;
  column = startColumn = BiosConsole::BiosCursorColumn();
  row = BiosConsole::BiosCursorRow();
  uint8_t videoMode, columns;
  Bios::GetVideoMode(videoMode, columns);
  const int16_t room = int16_t(columns) - startColumn;
  line.length = 0;
  escPressed = 0;
  for (;;) {
    WaitKeyBlinking();
    uint8_t c = BiosConsole::BiosReadKey();
    uint8_t scan = c == kExtended ? BiosConsole::BiosReadKey() : 0;
    // The column never passes the line's end, so the offset fits a byte.
    uint8_t offset = uint8_t(column - startColumn);
    if (c == kEnter) {
      TextConsole::WriteNewLine();
      return;
    }
    if (c == kEsc) {
      escPressed = 1;
      return;
    }
    if (c == kCtrlBackspace || c == kBackspace) {
      if (offset > 0) {
        DeleteWithRedraw(offset);
        --column;
      }
    } else if (c == kExtended) {
      ExtendedKey(scan, offset);
    } else {
      Character(c, offset, room);
    }
    BiosConsole::BiosSetCursor(column, row);
  }
}

}  // namespace GraphInput
