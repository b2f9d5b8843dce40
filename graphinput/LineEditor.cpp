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

struct Editor {
  CountedString& line;
  uint8_t startColumn;
  uint8_t row;
  uint8_t column;
};

void WriteFlushed(uint8_t c) {
  TextConsole::WriteChar(c);
  TextConsole::FlushText();
}

void RedrawLine(const Editor& e) {
  BiosConsole::BiosSetCursor(e.startColumn, e.row);
  TextConsole::WriteText(e.line);
  TextConsole::FlushText();
}

// Blanks the old text cell by cell, then redraws the line one character shorter.
void DeleteWithRedraw(Editor& e, uint8_t position) {
  BiosConsole::BiosSetCursor(e.startColumn, e.row);
  for (uint8_t i = 0; i < e.line.length; ++i) WriteFlushed(kBlank);
  for (uint8_t i = position; i < e.line.length; ++i) e.line.chars[i - 1] = e.line.chars[i];
  --e.line.length;
  RedrawLine(e);
}

void ExtendedKey(Editor& e, uint8_t scan, uint8_t offset) {
  switch (scan) {
    case kIns: InsertMode = InsertMode ? 0 : 1; break;
    case kHome: e.column = e.startColumn; break;
    case kLeft: if (offset > 0) --e.column; break;
    case kRight: if (offset < e.line.length) ++e.column; break;
    case kEnd: e.column = uint8_t(e.startColumn + e.line.length); break;
    case kDel: if (offset < e.line.length) DeleteWithRedraw(e, uint8_t(offset + 1)); break;
  }
}

// A character that would reach the row's last column is refused with a bell, so the console
// never wraps or scrolls under the line; the row is never wider than 255 columns, so neither
// is the line longer than 255 characters. Overwriting never lengthens the line.
void Character(Editor& e, uint8_t c, uint8_t offset, int16_t room) {
  bool overwrite = offset < e.line.length && !InsertMode;
  if (!overwrite && e.line.length >= room) {
    WriteFlushed(kBell);
    return;
  }
  if (offset == e.line.length) {
    e.line.chars[e.line.length++] = c;
    WriteFlushed(c);
  } else if (!overwrite) {
    for (uint8_t i = e.line.length; i > offset; --i) e.line.chars[i] = e.line.chars[i - 1];
    e.line.chars[offset] = c;
    ++e.line.length;
    RedrawLine(e);
  } else {
    e.line.chars[offset] = c;
    BiosConsole::BiosSetCursor(e.column, e.row);
    WriteFlushed(c);
  }
  ++e.column;
}

}  // namespace

uint8_t InsertModeOn() { return InsertMode; }

void ReadLine(CountedString& line, uint8_t& escPressed) {
  Editor e{line, BiosConsole::BiosCursorColumn(), BiosConsole::BiosCursorRow(), 0};
  e.column = e.startColumn;
  uint8_t videoMode, columns;
  Bios::GetVideoMode(videoMode, columns);
  const int16_t room = int16_t(columns) - e.startColumn;
  line.length = 0;
  escPressed = 0;
  for (;;) {
    WaitKeyBlinking();
    uint8_t c = BiosConsole::BiosReadKey();
    uint8_t scan = c == kExtended ? BiosConsole::BiosReadKey() : 0;
    // The column never passes the line's end, so the offset fits a byte.
    uint8_t offset = uint8_t(e.column - e.startColumn);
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
        DeleteWithRedraw(e, offset);
        --e.column;
      }
    } else if (c == kExtended) {
      ExtendedKey(e, scan, offset);
    } else {
      Character(e, c, offset, room);
    }
    BiosConsole::BiosSetCursor(e.column, e.row);
  }
}

}  // namespace GraphInput
