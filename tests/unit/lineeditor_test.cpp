// The line editor with scripted keys, the recording console and the fake BIOS cursor: the line,
// the editing position, what reaches the console, and the bounds of the row.
#include "graphinput/LineEditor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cga_screen.h"
#include "console/TextConsole.h"

namespace {

constexpr uint8_t kStartColumn = 30;  // behind the echo loop's prompt
constexpr uint8_t kRow = 3;

// Keys: plain bytes are typed as they stand; {NAME} is a named key.
std::vector<uint16_t> Keys(const std::string& script) {
  const std::pair<std::string, uint16_t> named[] = {
      {"H", Fake::Extended(0x47)},
      {"E", Fake::Extended(0x4F)},
      {"L", Fake::Extended(0x4B)},
      {"R", Fake::Extended(0x4D)},
      {"INS", Fake::Extended(0x52)},
      {"DEL", Fake::Extended(0x53)},
      {"UP", Fake::Extended(0x48)},
      {"PGDN", Fake::Extended(0x51)},
      {"F1", Fake::Extended(0x3B)},
      {"BS", 0x0E08},
      {"CBS", 0x0E7F},
      {"ZERO", 0x0000},
      {"ESC", 0x011B},
      {"ENTER", 0x1C0D},
  };
  std::vector<uint16_t> keys;
  for (size_t i = 0; i < script.size(); ++i) {
    if (script[i] != '{') {
      keys.push_back(uint8_t(script[i]));
      continue;
    }
    size_t close = script.find('}', i);
    std::string name = script.substr(i + 1, close - i - 1);
    bool found = false;
    for (const auto& [n, word] : named)
      if (n == name) keys.push_back(word), found = true;
    EXPECT_TRUE(found) << name;
    i = close;
  }
  return keys;
}

struct Result {
  std::string line;
  uint8_t esc;
  int offset;  // BIOS cursor column - start column on return
};

class LineEditorTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(Graph::kCgaHi, kStartColumn); }

  void Start(int16_t mode, uint8_t column) {
    Fake::Reset();
    CgaScreen::Enter(mode);
    TextConsole::OpenText();
    screenMode = mode;
    startColumn = column;
    Fake::machine().cursorRow = kRow - 1;
    Fake::machine().cursorColumn = column - 1;
  }

  Result Read(const std::string& script) {
    for (uint16_t key : Keys(script)) Fake::TypeKey(key);
    CountedString line;
    memset(&line, 0xEE, sizeof line);
    uint8_t esc = 0xEE;
    GraphInput::ReadLine(line, esc);
    EXPECT_TRUE(Fake::machine().keys.empty()) << "every key is read";
    return {std::string(reinterpret_cast<const char*>(line.chars), line.length), esc,
            Fake::machine().cursorColumn + 1 - startColumn};
  }

  // Whether typed characters are inserted, as a user finds out: a character typed over the
  // start of a line either goes in front of it or replaces its first character.
  bool Inserting() {
    Start(Graph::kCgaHi, kStartColumn);
    const std::string line = Read("ab{H}x{ESC}").line;
    EXPECT_TRUE(line == "xab" || line == "xb") << line;
    return line == "xab";
  }

  // Sets the mode through the editor itself (Ins, then Esc), then starts again where Start
  // last put the line, with the screen and the console as Start leaves them.
  void SetInsertMode(uint8_t on) {
    const int16_t mode = screenMode;
    const uint8_t column = startColumn;
    if (Inserting() != bool(on)) {
      Read("{INS}{ESC}");
      ASSERT_EQ(Inserting(), bool(on));
    }
    Start(mode, column);
  }

  // The row from the start column: the text the screen shows there.
  std::string Shown(size_t count) const {
    return Fake::machine().ScreenRow(kRow - 1).substr(startColumn - 1, count);
  }

  std::vector<std::string> Writes() const { return Fake::machine().stdoutWrites; }

  int16_t screenMode = Graph::kCgaHi;
  uint8_t startColumn = kStartColumn;
};

// The first test of this file, and under CTest alone in its process: the editor has read no
// line before, as at the program's start.
TEST_F(LineEditorTest, InsertsAtTheProgramsStart) { EXPECT_TRUE(Inserting()); }

TEST_F(LineEditorTest, EditingKeys) {
  struct Case {
    const char* script;  // then Esc
    uint8_t insert;
    std::string line;
    int offset;
  };
  const Case cases[] = {
      {"", 1, "", 0},
      {"abc", 1, "abc", 3},
      {"abc", 0, "abc", 3},
      {"{BS}", 1, "", 0},
      {"{CBS}", 1, "", 0},
      {"abc{H}{BS}", 1, "abc", 0},
      {"{DEL}", 1, "", 0},
      {"abc{DEL}", 1, "abc", 3},
      {"{L}{R}{E}{H}", 1, "", 0},
      {"abc{R}", 1, "abc", 3},
      {"abc{L}{L}{L}{L}", 1, "abc", 0},
      {"abc{H}{R}{R}{R}{R}", 1, "abc", 3},
      {"abc{H}{E}", 1, "abc", 3},
      {"abc{H}{R}x", 1, "axbc", 2},
      {"abc{H}{R}x", 0, "axc", 2},
      {"abc{H}{R}{R}{R}d", 0, "abcd", 4},
      {"abc{H}xyz", 0, "xyz", 3},
      {"abc{H}xyzw", 0, "xyzw", 4},
      {"axbc{L}{L}{BS}", 1, "abc", 1},
      {"axbc{H}{R}{DEL}", 1, "abc", 1},
      {"abc{BS}", 1, "ab", 2},
      {"abc{CBS}", 1, "ab", 2},
      {"abc\b", 1, "ab", 2},
      {"abc\x7F", 1, "ab", 2},
      {"abc{H}{DEL}{DEL}{DEL}{DEL}", 1, "", 0},
      {"ab{UP}{PGDN}{F1}c", 1, "abc", 3},
      {"abc{H}{INS}x{INS}y", 1, "xybc", 2},
      {"{ZERO}", 1, "\x03", 1},
      {"\x80\xA0\xFF", 1, "\x80\xA0\xFF", 3},
      {"abc{L}\x80", 1, "ab\x80\x63", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.script << (c.insert ? " (insert)" : " (overwrite)"));
    Start(Graph::kCgaHi, kStartColumn);
    SetInsertMode(c.insert);
    Result r = Read(std::string(c.script) + "{ESC}");
    EXPECT_EQ(r.line, c.line);
    EXPECT_EQ(r.esc, 1);
    EXPECT_EQ(r.offset, c.offset);
    EXPECT_EQ(Fake::machine().cursorRow, kRow - 1);
    EXPECT_EQ(Shown(c.line.size() + 3), c.line + "   ") << "the row shows the line, then blanks";
    EXPECT_EQ(Fake::machine().bells, 0);
    EXPECT_TRUE(CgaScreen::Frame() == std::vector<uint8_t>(CgaScreen::kFrameSize, 0))
        << "no bar is left on the screen";
  }
  SetInsertMode(1);
}

TEST_F(LineEditorTest, WhatEachEditWritesToTheConsole) {
  struct Case {
    const char* script;
    uint8_t insert;
    std::vector<std::string> writes;
  };
  const Case cases[] = {
      // Appending writes the one character; any other change redraws the line from the changed
      // character on, in one statement, with blanks where the line used to end.
      {"abc{H}{R}x", 1, {"a", "b", "c", "xbc"}},
      {"abc{H}{R}x", 0, {"a", "b", "c", "xc"}},
      {"axbc{L}{L}{BS}", 1, {"a", "x", "b", "c", "bc "}},
      {"axbc{H}{R}{DEL}", 1, {"a", "x", "b", "c", "bc "}},
      {"a{BS}", 1, {"a", " "}},
      // Keys that change nothing write nothing.
      {"{BS}{DEL}{L}{R}{H}{E}{INS}{INS}{UP}", 1, {}},
      {"ab{DEL}{H}{BS}{L}{E}{R}", 1, {"a", "b"}},
      // A Tab goes out as the blanks it takes, a bell as ^G: neither moves the console on its own.
      {"\a\t", 1, {"^G", " "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.script << (c.insert ? " (insert)" : " (overwrite)"));
    Start(Graph::kCgaHi, kStartColumn);
    SetInsertMode(c.insert);
    Read(std::string(c.script) + "{ESC}");
    EXPECT_EQ(Writes(), c.writes);
  }
  SetInsertMode(1);
}

TEST_F(LineEditorTest, BackspaceLeavesABlankWhereTheLastCharacterStood) {
  Fake::machine().screen[(kRow - 1) * 80 + kStartColumn + 2] = '#';  // a stray mark behind
  Result r = Read("axbc{L}{L}{BS}{ESC}");
  EXPECT_EQ(r.line, "abc");
  EXPECT_EQ(Shown(5), "abc  ");
}

TEST_F(LineEditorTest, EnterReturnsTheWholeLineAndEndsTheRow) {
  Result r = Read("abcd{L}{L}{ENTER}");
  EXPECT_EQ(r.line, "abcd");
  EXPECT_EQ(r.esc, 0);
  EXPECT_EQ(Writes().back(), "\r\n");
  EXPECT_EQ(Fake::machine().cursorRow, kRow);
  EXPECT_EQ(Fake::machine().cursorColumn, 0);
  EXPECT_EQ(Shown(5), "abcd ") << "the text stays on the screen";
}

TEST_F(LineEditorTest, EscKeepsWhatWasTypedAndWritesNoLineEnd) {
  Result r = Read("abcd{L}{ESC}");
  EXPECT_EQ(r.line, "abcd");
  EXPECT_EQ(r.esc, 1);
  EXPECT_EQ(r.offset, 3);
  EXPECT_EQ(Fake::machine().stdoutBytes, "abcd");
}

// The console draws a Tab as blanks to the next multiple of 8 columns and acts on BEL, BS, LF and
// CR instead of drawing them (a typed 0Ah would move it a row down). The line holds each of them
// as typed; on the screen a Tab takes the cells it reaches across and the other four show as
// ^G, ^H, ^J and ^M in two cells, so that the line stays on its row and rings no bell. The
// editing position follows the cells.
TEST_F(LineEditorTest, ControlCharactersTakeTheCellsTheyShowIn) {
  struct Case {
    const char* script;  // then Esc
    uint8_t insert;
    std::string line;
    std::string shown;  // from the start column (30), one cell behind the line included
    int offset;         // cells left of the editing position
  };
  const Case cases[] = {
      {"\t", 1, "\t", "    ", 3},       // column 30 to 33
      {"a\tb", 1, "a\tb", "a  b ", 4},  // the Tab from column 31 takes 2 cells
      {"abc\t", 1, "abc\t", "abc" + std::string(9, ' '), 11},  // from 33 to 41: 8 cells
      {"a\tb{L}", 1, "a\tb", "a  b ", 3},
      {"a\tb{L}{L}", 1, "a\tb", "a  b ", 1},
      {"a\ab", 1, "a\ab", "a^Gb ", 4},
      {"\n", 1, "\n", "^J ", 2},
      {"a\tb{H}x", 1, "xa\tb", "xa b ", 1},  // the Tab now starts at 32: 1 cell
      {"xa\tb{H}{DEL}", 1, "a\tb", "a  b ", 0},
      {"ab\tc{L}{BS}", 1, "abc", "abc   ", 2},  // the Tab's cells are blanked
      {"a\tb{H}{R}x", 0, "axb", "axb  ", 2},    // overwriting the Tab: b moves back
      {"axb{H}{R}\t", 0, "a\tb", "a  b ", 3},
      {"axb{H}{R}\n", 0, "a\nb", "a^Jb ", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.script << (c.insert ? " (insert)" : " (overwrite)"));
    Start(Graph::kCgaHi, kStartColumn);
    SetInsertMode(c.insert);
    Fake::machine().bells = 0;
    Result r = Read(std::string(c.script) + "{ESC}");
    EXPECT_EQ(r.line, c.line);
    EXPECT_EQ(r.offset, c.offset);
    EXPECT_EQ(Shown(c.shown.size()), c.shown);
    EXPECT_EQ(Fake::machine().cursorRow, kRow - 1);
    EXPECT_EQ(Fake::machine().ScreenRow(kRow), std::string(80, ' ')) << "nothing on the next row";
    EXPECT_EQ(Fake::machine().bells, 0);
  }
  SetInsertMode(1);
}

// Whether a character fits is decided by the cells the whole line would take, for typing,
// inserting and overwriting alike: a Tab can be refused where a letter is not.
TEST_F(LineEditorTest, TheCellsOfTheLineDecideWhatFits) {
  struct Case {
    const char* what;
    uint8_t insert;
    std::string script;  // then Esc
    std::string line;
    int bells;
  };
  const std::string full(50, 'x'), almost(49, 'x');
  const Case cases[] = {
      // From column 30 six Tabs reach column 73; a seventh would pass the last column, seven
      // letters then reach it.
      {"Tabs, then letters", 1, std::string(7, '\t') + std::string(8, 'y'),
       std::string(6, '\t') + std::string(7, 'y'), 2},
      {"a Tab inserted before 49 letters", 1, almost + "{H}\t{H}y", "y" + almost, 1},
      {"a Tab inserted before a Tab that absorbs it", 1, "\t" + std::string(46, 'x') + "{H}z",
       "z\t" + std::string(46, 'x'), 0},
      {"a Tab overwriting a letter of a full line", 0, full + "{H}\t{R}\t", full, 2},
      {"a letter overwriting a Tab makes room", 0, "\t" + std::string(47, 'x') + "{H}ab",
       "ab" + std::string(46, 'x'), 0},
      {"25 line feeds, two cells each", 1, std::string(26, '\n'), std::string(25, '\n'), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(Graph::kCgaHi, kStartColumn);
    SetInsertMode(c.insert);
    Fake::machine().bells = 0;
    Result r = Read(c.script + "{ESC}");
    EXPECT_EQ(r.line, c.line);
    EXPECT_EQ(Fake::machine().bells, c.bells);
    EXPECT_EQ(Fake::machine().cursorRow, kRow - 1) << "the console never wrapped";
    EXPECT_EQ(Fake::machine().ScreenRow(kRow), std::string(80, ' '));
    EXPECT_LE(r.offset, 50);
  }
  SetInsertMode(1);
}

TEST_F(LineEditorTest, TheModeCarriesFromOneLineToTheNext) {
  SetInsertMode(1);
  EXPECT_EQ(Read("ab{INS}{ENTER}").line, "ab");
  Start(Graph::kCgaHi, kStartColumn);
  EXPECT_EQ(Read("ab{H}x{ENTER}").line, "xb") << "overwrite, as the last line left it";
  SetInsertMode(1);
}

// A line holds at most (row width - start column) characters, so that the editing position, and
// the bar, stay on the row and the console never wraps. A refused character rings the bell and
// changes nothing.
TEST_F(LineEditorTest, ALineNeverLeavesItsRow) {
  struct Case {
    const char* what;
    int16_t mode;
    uint8_t startColumn;
    int room;
  };
  const Case cases[] = {
      {"behind the prompt, 80 columns", Graph::kCgaHi, 30, 50},
      {"from column 1, 80 columns", Graph::kCgaHi, 1, 79},
      {"from the last column", Graph::kCgaHi, 80, 0},
      {"behind the prompt, 40 columns", Graph::kCgaC0, 30, 10},
      {"past the last column", Graph::kCgaC0, 45, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(c.mode, c.startColumn);
    SetInsertMode(1);
    const std::string full(c.room, 'x');
    Result r = Read(full + "yz{ESC}");
    EXPECT_EQ(r.line, full);
    EXPECT_EQ(r.offset, c.room);
    EXPECT_EQ(Fake::machine().bells, 2);
    EXPECT_FALSE(Fake::machine().speakerOn) << "the bell stops at the next key";
    EXPECT_EQ(Fake::machine().stdoutBytes.find('\x07'), std::string::npos) << "no BEL for the BIOS";
    EXPECT_EQ(Fake::machine().cursorRow, kRow - 1) << "the console never wrapped";
    EXPECT_EQ(Fake::machine().ScreenRow(kRow), std::string(Fake::machine().columns, ' '));
  }
}

// The bell sounds while the editor waits for the next key, not before it: a refused character
// costs no time, and the tone ends within half a blink even when no key comes.
TEST_F(LineEditorTest, TheBellRingsWithoutHoldingTheNextKey) {
  const std::string full(50, 'x');
  for (uint16_t key : Keys(full + "y")) Fake::TypeKey(key);
  Fake::TypeKey(0x1C0D, 2000000);  // Enter, two seconds after the refused y
  Fake::Machine& m = Fake::machine();
  uint64_t rangAt = 0, quietAt = 0;
  m.onWait = [&m, &rangAt, &quietAt] {
    if (m.speakerOn && rangAt == 0) rangAt = m.now;
    if (!m.speakerOn && rangAt != 0 && quietAt == 0) quietAt = m.now;
  };
  CountedString line;
  uint8_t esc = 0;
  GraphInput::ReadLine(line, esc);
  m.onWait = nullptr;
  EXPECT_EQ(m.bells, 1);
  ASSERT_NE(rangAt, 0u) << "the speaker sounded during a wait";
  EXPECT_LE(quietAt - rangAt, 200000u) << "and stopped within half a blink";
  EXPECT_FALSE(m.speakerOn);
  EXPECT_EQ(line.length, 50);
}

TEST_F(LineEditorTest, AFullLineRefusesInsertionButNotOverwriting) {
  const std::string full(50, 'x');
  SetInsertMode(1);
  Result r = Read(full + "{H}{R}y{ESC}");
  EXPECT_EQ(r.line, full);
  EXPECT_EQ(r.offset, 1);
  EXPECT_EQ(Fake::machine().bells, 1);

  Start(Graph::kCgaHi, kStartColumn);
  SetInsertMode(0);
  r = Read(full + "{H}{R}y{E}z{ESC}");
  EXPECT_EQ(r.line,
            "x"
            "y" +
                std::string(48, 'x'));
  EXPECT_EQ(r.offset, 50);
  EXPECT_EQ(Fake::machine().bells, 1) << "only the z at the end is refused";
  SetInsertMode(1);

  // Room again after a deletion.
  Start(Graph::kCgaHi, kStartColumn);
  r = Read(full + "{BS}yz{ESC}");
  EXPECT_EQ(r.line, std::string(49, 'x') + "y");
  EXPECT_EQ(Fake::machine().bells, 1);
  EXPECT_EQ(Shown(51), r.line + " ");
}

}  // namespace
