// The line editor: one row of text edited in place under the blinking cursor.
#include "graphinput/LineEditor.h"

#include "console/BiosConsole.h"
#include "console/TextConsole.h"
#include "graphinput/GraphCursor.h"
#include "platform/Bios.h"
#include "platform/Speaker.h"

namespace GraphInput {

namespace {

constexpr uint8_t kEnter = 0x0D;
constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kCtrlBackspace = 0x7F;
constexpr uint8_t kExtended = 0x00;
constexpr uint8_t kBlank = 0x20;

// Scan codes of the extended keys the editor knows.
constexpr uint8_t kIns = 0x52;
constexpr uint8_t kHome = 0x47;
constexpr uint8_t kLeft = 0x4B;
constexpr uint8_t kRight = 0x4D;
constexpr uint8_t kEnd = 0x4F;
constexpr uint8_t kDel = 0x53;

constexpr uint8_t kTab = 0x09;
constexpr uint8_t kTabStop = 8;  // DOS draws a Tab as blanks up to the next multiple of 8
constexpr uint8_t kCaret = '^';
constexpr uint8_t kCaretLetter = 0x40;  // ^G for 07h, ^J for 0Ah
// The codes the console acts on instead of drawing: BEL, BS, LF and CR (bits 7, 8, 10, 13).
constexpr uint16_t kConsoleMoves = 1u << 0x07 | 1u << 0x08 | 1u << 0x0A | 1u << 0x0D;

uint8_t InsertMode = 1;

// The line being edited and where it stands, for the length of one ReadLine. The editing
// position counts characters; the screen column it stands at counts the cells they take.
CountedString* text;
uint8_t startColumn;
uint8_t row;
uint8_t position;
uint8_t lastColumn;  // of the row: the line's end may reach it, no character may stand in it

bool MovesTheConsole(uint8_t c) { return c < 16 && (kConsoleMoves >> c & 1) != 0; }

// The cells a character takes when it starts at a column: what the console would make of it,
// except that the editor draws the four codes that would move the console as two visible cells.
uint8_t Cells(uint8_t c, uint16_t column) {
  if (c == kTab) return uint8_t(kTabStop - (column - 1) % kTabStop);
  return MovesTheConsole(c) ? 2 : 1;
}

// The screen column at which character `count` of the line starts (its end for the length).
uint16_t ColumnOf(uint8_t count) {
  uint16_t column = startColumn;
  for (uint8_t i = 0; i < count; ++i) column += Cells(text->chars[i], column);
  return column;
}

// Draws the line from character `from` to its end, each character in the cells Cells gives it,
// then blanks up to `oldEnd`, the column where the line ended before the change.
void DrawFrom(uint8_t from, uint16_t oldEnd) {
  uint16_t column = ColumnOf(from);
  BiosConsole::SetCursor(uint8_t(column), row);
  for (uint8_t i = from; i < text->length; ++i) {
    uint8_t c = text->chars[i];
    uint8_t cells = Cells(c, column);
    column += cells;
    if (c == kTab) {
      while (cells-- != 0) TextConsole::WriteChar(kBlank);
    } else if (cells == 2) {
      TextConsole::WriteChar(kCaret);
      TextConsole::WriteChar(uint8_t(c + kCaretLetter));
    } else {
      TextConsole::WriteChar(c);
    }
  }
  for (; column < oldEnd; ++column) TextConsole::WriteChar(kBlank);
  TextConsole::FlushText();
}

void RemoveAt(uint8_t index) {
  CountedString& line = *text;
  for (uint8_t i = index + 1; i < line.length; ++i) line.chars[i - 1] = line.chars[i];
  --line.length;
}

// Backspace and Del: the rest of the line moves left, and the cells it leaves are blanked.
void Delete(uint8_t index) {
  uint16_t oldEnd = ColumnOf(text->length);
  RemoveAt(index);
  DrawFrom(index, oldEnd);
}

void ExtendedKey(uint8_t scan) {
  uint8_t length = text->length;
  switch (scan) {
    case kIns:
      InsertMode = InsertMode ? 0 : 1;
      break;
    case kHome:
      position = 0;
      break;
    case kLeft:
      if (position > 0) --position;
      break;
    case kRight:
      if (position < length) ++position;
      break;
    case kEnd:
      position = length;
      break;
    case kDel:
      if (position < length) Delete(position);
      break;
  }
}

// The character goes in first; if the line would then reach past the row's last column it comes
// out again and the bell rings, so the console never wraps or scrolls under the line. The bell is
// the speaker's, not the console's BEL: the BIOS would hold every key behind a third of a second
// of tone for each refused character, and a held key refuses a dozen of them a second. A line
// that fits starts at column 1 or later, ends by column 255 and gives each character a cell at
// least, so it holds at most 254: the one tried on top still fits the 255 bytes.
void Character(uint8_t c) {
  CountedString& line = *text;
  const bool overwrite = position < line.length && !InsertMode;
  const uint16_t oldEnd = ColumnOf(line.length);
  const uint8_t replaced = line.chars[position];
  if (!overwrite) {
    for (uint8_t i = line.length; i > position; --i) line.chars[i] = line.chars[i - 1];
    ++line.length;
  }
  line.chars[position] = c;
  if (ColumnOf(line.length) > lastColumn) {
    if (overwrite)
      line.chars[position] = replaced;
    else
      RemoveAt(position);
    Speaker::SpeakerOn(kBellDivisor);
    return;
  }
  // What stands behind a changed character may move: the rest of the line is drawn again.
  DrawFrom(position, oldEnd);
  ++position;
}

}  // namespace

void ReadLine(CountedString& line, uint8_t& escPressed) {
  text = &line;
  startColumn = BiosConsole::CursorColumn();
  row = BiosConsole::CursorRow();
  position = 0;
  uint8_t videoMode;
  Bios::GetVideoMode(videoMode, lastColumn);
  line.length = 0;
  escPressed = 0;
  for (;;) {
    WaitKeyBlinking();
    uint8_t c = BiosConsole::ReadKey();
    uint8_t scan = c == kExtended ? BiosConsole::ReadKey() : 0;
    if (c == kEnter) {
      TextConsole::WriteNewLine();
      return;
    }
    if (c == kEsc) {
      escPressed = 1;
      return;
    }
    if (c == kCtrlBackspace || c == kBackspace) {
      if (position > 0) Delete(--position);
    } else if (c == kExtended) {
      ExtendedKey(scan);
    } else {
      Character(c);
    }
    BiosConsole::SetCursor(uint8_t(ColumnOf(position)), row);
  }
}

}  // namespace GraphInput
