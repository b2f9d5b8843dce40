// The high-half glyph table: what each range of codes must show, the drawing rules, and
// vector 1Fh.
#include <gtest/gtest.h>
#include <stdio.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "graphinput/HighGlyphs.h"
#include "platform/host/FakeMachine.h"

namespace {

using GraphInput::HighGlyphTable;

using Glyph = std::array<uint8_t, 8>;
using Pixels = std::vector<std::pair<int, int>>;  // (row, column)

uint8_t Row(int code, int row) { return HighGlyphTable[(code - 0x80) * 8 + row]; }
// Outside the cell nothing is lit.
bool Pixel(int code, int row, int column) {
  if (row < 0 || row > 7 || column < 0 || column > 7) return false;
  return (Row(code, row) >> (7 - column)) & 1;
}
bool RowUsed(int code, int row) { return Row(code, row) != 0; }
bool ColumnUsed(int code, int column) {
  for (int row = 0; row < 8; ++row)
    if (Pixel(code, row, column)) return true;
  return false;
}
// The rows of one pixel column as a byte, bit r = row r.
uint8_t Column(int code, int column) {
  uint8_t bits = 0;
  for (int row = 0; row < 8; ++row)
    if (Pixel(code, row, column)) bits |= 1 << row;
  return bits;
}
// Runs of set pixels in a row: 2 for a pair of dots.
int Runs(uint8_t row) {
  int runs = 0;
  for (int column = 0; column < 8; ++column)
    if ((row >> (7 - column)) & 1 && (column == 0 || !((row >> (8 - column)) & 1))) ++runs;
  return runs;
}
int LitPixels(uint8_t row) { return __builtin_popcount(row); }
uint8_t RotateRight(uint8_t row, int n) { return uint8_t(row >> n | row << (8 - n)); }
uint8_t Reversed(uint8_t row) {
  uint8_t out = 0;
  for (int bit = 0; bit < 8; ++bit)
    if (row & (1 << bit)) out |= 0x80 >> bit;
  return out;
}

Glyph GlyphOf(int code) {
  Glyph g;
  for (int row = 0; row < 8; ++row) g[row] = Row(code, row);
  return g;
}
// Left and right swapped.
Glyph Mirrored(int code) {
  Glyph g = GlyphOf(code);
  for (uint8_t& row : g) row = Reversed(row);
  return g;
}
// Top and bottom swapped.
Glyph Flipped(int code) {
  Glyph g = GlyphOf(code);
  return {g[7], g[6], g[5], g[4], g[3], g[2], g[1], g[0]};
}

// The connected strokes of a glyph (pixels joined through their sides).
std::vector<Pixels> Strokes(int code) {
  std::vector<Pixels> strokes;
  bool seen[8][8] = {};
  for (int startRow = 0; startRow < 8; ++startRow)
    for (int startColumn = 0; startColumn < 8; ++startColumn) {
      if (!Pixel(code, startRow, startColumn) || seen[startRow][startColumn]) continue;
      Pixels stroke;
      Pixels todo = {{startRow, startColumn}};
      seen[startRow][startColumn] = true;
      while (!todo.empty()) {
        auto [row, column] = todo.back();
        todo.pop_back();
        stroke.push_back({row, column});
        const int steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        for (auto [dr, dc] : steps) {
          int r = row + dr, c = column + dc;
          if (!Pixel(code, r, c) || seen[r][c]) continue;
          seen[r][c] = true;
          todo.push_back({r, c});
        }
      }
      strokes.push_back(stroke);
    }
  return strokes;
}

std::string Code(int code) {
  char text[8];
  snprintf(text, sizeof text, "%02Xh", code);
  return text;
}

std::string Rows(int code) {
  std::string text;
  char hex[4];
  for (int row = 0; row < 8; ++row) {
    snprintf(hex, sizeof hex, "%02X ", Row(code, row));
    text += hex;
  }
  return text;
}

// --- The whole table ---------------------------------------------------------------------

TEST(HighGlyphTable, EveryCodeButTheLastHasItsOwnVisibleGlyph) {
  std::set<Glyph> seen;
  for (int code = 0x80; code <= 0xFE; ++code) {
    EXPECT_NE(GlyphOf(code), Glyph{}) << Code(code) << " is blank";
    EXPECT_TRUE(seen.insert(GlyphOf(code)).second) << Code(code) << " repeats an earlier glyph";
  }
  EXPECT_EQ(GlyphOf(0xFF), Glyph{}) << "FFh is a blank cell: " << Rows(0xFF);
}

// What no rule below can say: the exact shapes of А, Д, а and й, on which the letters are
// modelled, and which of the equivalent phases the three shades take. FNV-1a over their rows:
//   80h 30 78 CC CC FC CC CC 00   84h 1E 36 66 66 66 66 FF C3   A0h 00 00 78 0C 7C CC 76 00
//   A9h 00 38 CE DE F6 E6 C6 00   B0h 33 CC (x4)   B1h 55 AA (x4)   B2h EE 77 (x4)
TEST(HighGlyphTable, TheModelGlyphsKeepTheirRows) {
  uint32_t hash = 0x811C9DC5;
  std::string shown;
  for (int code : {0x80, 0x84, 0xA0, 0xA9, 0xB0, 0xB1, 0xB2}) {
    for (int row = 0; row < 8; ++row) hash = (hash ^ Row(code, row)) * 0x01000193;
    shown += Code(code) + " " + Rows(code) + "\n";
  }
  EXPECT_EQ(hash, 0x2B509707u) << shown;
}

// --- Letters -----------------------------------------------------------------------------

// А..Я. Д, Ц and Щ hang into row 7; Д, И, Л and Щ are the only ones as wide as the cell.
TEST(HighGlyphTable, CapitalsStandInRowsZeroToSix) {
  const std::set<int> descending = {0x84, 0x96, 0x99};
  const std::set<int> fullWidth = {0x84, 0x88, 0x8B, 0x99};
  for (int code = 0x80; code <= 0x9F; ++code) {
    EXPECT_TRUE(RowUsed(code, 0)) << Code(code);
    EXPECT_TRUE(RowUsed(code, 6)) << Code(code);
    EXPECT_EQ(RowUsed(code, 7), descending.count(code) == 1) << Code(code);
    EXPECT_EQ(ColumnUsed(code, 7), fullWidth.count(code) == 1) << Code(code);
  }
}

// а..п and р..я. Row 1 holds only the breve of й and the top of ф; д, у, ф, ц and щ hang into
// row 7, р does not; щ alone is as wide as the cell.
TEST(HighGlyphTable, SmallLettersStandInRowsTwoToSix) {
  const std::set<int> intoRowOne = {0xA9, 0xE4};
  const std::set<int> descending = {0xA4, 0xE3, 0xE4, 0xE6, 0xE9};
  for (int first : {0xA0, 0xE0})
    for (int code = first; code < first + 16; ++code) {
      EXPECT_FALSE(RowUsed(code, 0)) << Code(code);
      EXPECT_EQ(RowUsed(code, 1), intoRowOne.count(code) == 1) << Code(code);
      EXPECT_TRUE(RowUsed(code, 2)) << Code(code);
      EXPECT_TRUE(RowUsed(code, 6)) << Code(code);
      EXPECT_EQ(RowUsed(code, 7), descending.count(code) == 1) << Code(code);
      EXPECT_EQ(ColumnUsed(code, 7), code == 0xE9) << Code(code);
    }
  EXPECT_FALSE(RowUsed(0xE0, 7)) << "small er has no descender";
}

// Most Cyrillic small letters are their capitals made shorter: the five rows of the small body
// are rows of the capital, in their order. So each such letter sits at its capital's place in
// the alphabet, and two letters swapped show. а, б, д, е, и, л and я have shapes of their own.
TEST(HighGlyphTable, SmallLettersOfTheCapitalsShapeAreItsRows) {
  const std::set<int> ownShape = {0xA0, 0xA1, 0xA4, 0xA5, 0xA8, 0xAB, 0xEF};
  for (int capital = 0x80; capital <= 0x9F; ++capital) {
    const int small = capital < 0x90 ? capital + 0x20 : capital + 0x50;
    if (ownShape.count(small)) continue;
    int row = 0;
    for (int smallRow = 2; smallRow <= 6; ++smallRow) {
      while (row <= 6 && Row(capital, row) != Row(small, smallRow)) ++row;
      EXPECT_LE(row, 6) << Code(small) << " row " << smallRow << " is no later row of "
                        << Code(capital) << ": " << Rows(small) << "/ " << Rows(capital);
      ++row;
    }
  }
}

TEST(HighGlyphTable, YoHasTwoDotsInRowZeroAboveItsBody) {
  // Ё: body in rows 1-6, straight under the dots.
  EXPECT_EQ(Runs(Row(0xF0, 0)), 2);
  for (int row = 1; row <= 6; ++row) EXPECT_TRUE(RowUsed(0xF0, row)) << "row " << row;
  EXPECT_FALSE(RowUsed(0xF0, 7));
  EXPECT_FALSE(ColumnUsed(0xF0, 7));
  // ё: a free row between the dots and the body in rows 2-6, which is е's.
  EXPECT_EQ(Runs(Row(0xF1, 0)), 2);
  EXPECT_FALSE(RowUsed(0xF1, 1));
  for (int row = 2; row <= 6; ++row) EXPECT_TRUE(RowUsed(0xF1, row)) << "row " << row;
  for (int row = 1; row <= 7; ++row) EXPECT_EQ(Row(0xF1, row), Row(0xA5, row)) << "row " << row;
  EXPECT_FALSE(ColumnUsed(0xF1, 7));
}

// --- Shades, blocks and the square ---------------------------------------------------------

// Each shade repeats every two rows and every four columns, so that a field of them shows no
// seam; the odd rows are the even rows moved on by one grain, which makes the checker.
TEST(Shades, TileWithoutSeamsInGrowingDensity) {
  struct Case {
    uint8_t code;
    const char* what;
    int litOfEight;  // in every row
    int grain;       // the length of every run of lit pixels, counted round the row
    int shift;       // odd rows: the even rows moved right by this many pixels
  } cases[] = {
      {0xB0, "light shade: a checker of pixel pairs", 4, 2, 2},
      {0xB1, "medium shade: a one-pixel checkerboard", 4, 1, 1},
      {0xB2, "dark shade: three pixels of every four", 6, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Code(c.code) + " " + c.what + ": " + Rows(c.code));
    for (int row = 0; row < 8; ++row) {
      const uint8_t bits = Row(c.code, row);
      EXPECT_EQ(Row(c.code, (row + 2) % 8), bits) << "row " << row;
      EXPECT_EQ(RotateRight(bits, 4), bits) << "row " << row;
      EXPECT_EQ(LitPixels(bits), c.litOfEight) << "row " << row;
      for (int column = 0; column < 8; ++column) {
        // A run starts here: count it round the row.
        if (!((bits >> (7 - column)) & 1) || ((bits >> ((8 - column) % 8)) & 1)) continue;
        int length = 0;
        while (length < 8 && ((bits >> (7 - (column + length) % 8)) & 1)) ++length;
        EXPECT_EQ(length, c.grain) << "row " << row << ", column " << column;
      }
    }
    EXPECT_EQ(Row(c.code, 1), RotateRight(Row(c.code, 0), c.shift));
  }
}

// Blocks fill exactly their part of the cell, so that neighbouring cells join into bars, and
// the small square sits in the middle.
TEST(Blocks, FillExactlyTheirPartOfTheCell) {
  struct Case {
    uint8_t code;
    const char* what;
    int top, bottom, left, right;  // the lit rectangle, inclusive
  } cases[] = {
      {0xDB, "full block", 0, 7, 0, 7}, {0xDC, "lower half", 4, 7, 0, 7},
      {0xDD, "left half", 0, 7, 0, 3},  {0xDE, "right half", 0, 7, 4, 7},
      {0xDF, "upper half", 0, 3, 0, 7}, {0xFE, "small square", 2, 5, 2, 5},
  };
  for (const Case& c : cases)
    for (int row = 0; row < 8; ++row)
      for (int column = 0; column < 8; ++column) {
        const bool inside =
            c.top <= row && row <= c.bottom && c.left <= column && column <= c.right;
        EXPECT_EQ(Pixel(c.code, row, column), inside)
            << Code(c.code) << " " << c.what << ", row " << row << ", column " << column;
      }
}

// --- Our own strokes, arrows and signs at F2h-FBh ------------------------------------------

// Two pixels wide, one column further per row, from a side edge (at the row given) to the
// middle of the top or bottom edge, where a single vertical line would go on.
TEST(CornerStrokes, RunDiagonallyFromASideToTheMiddleOfAnEdge) {
  struct Case {
    uint8_t code;
    const char* what;
    int sideColumn, sideRow, endRow;
  } cases[] = {
      {0xF2, "right edge to bottom", 7, 4, 7},
      {0xF3, "left edge to bottom", 0, 4, 7},
      {0xF4, "top to left edge", 0, 3, 0},
      {0xF5, "top to right edge", 7, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Code(c.code) + " " + c.what + ": " + Rows(c.code));
    const int step = c.endRow > c.sideRow ? 1 : -1;
    const int first = std::min(c.sideRow, c.endRow), last = std::max(c.sideRow, c.endRow);
    for (int row = 0; row < 8; ++row) EXPECT_EQ(RowUsed(c.code, row), first <= row && row <= last);
    int previousLeft = -1;
    for (int row = c.sideRow;; row += step) {
      const uint8_t bits = Row(c.code, row);
      ASSERT_EQ(Runs(bits), 1) << "row " << row;
      ASSERT_EQ(LitPixels(bits), 2) << "row " << row;
      const int left = __builtin_clz(uint32_t(bits) << 24);
      if (row == c.sideRow) {
        EXPECT_EQ(left, c.sideColumn == 0 ? 0 : 6) << "the side edge";
      }
      if (previousLeft >= 0) {
        EXPECT_EQ(std::abs(left - previousLeft), 1) << "row " << row;
      }
      previousLeft = left;
      if (row == c.endRow) break;
    }
    EXPECT_EQ(Row(c.code, c.endRow), 0x18) << "the middle of the edge";
  }
  EXPECT_EQ(Mirrored(0xF2), GlyphOf(0xF3));
  EXPECT_EQ(Mirrored(0xF4), GlyphOf(0xF5));
  EXPECT_EQ(Flipped(0xF3), GlyphOf(0xF4));
}

// An arrow is a shaft from edge to edge with a head at the end it points to: the head's arms
// leave the shaft ever further back from the tip, and the tip itself is the shaft alone.
TEST(Arrows, PointTheirWay) {
  enum Way { kRight, kLeft, kDown, kUp };
  struct Case {
    uint8_t code;
    const char* what;
    Way way;
  } cases[] = {
      {0xF6, "arrow right", kRight},
      {0xF7, "arrow left", kLeft},
      {0xF8, "arrow down", kDown},
      {0xF9, "arrow up", kUp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Code(c.code) + " " + c.what + ": " + Rows(c.code));
    // Seen along the shaft: `along` 7 is the tip; `across` 0 is the shaft (row 3 across, or
    // columns 3 and 4 upright), the arms at -3..-1 and 1..4.
    auto lit = [&](int along, int across) {
      switch (c.way) {
        case kRight:
          return Pixel(c.code, 3 + across, along);
        case kLeft:
          return Pixel(c.code, 3 + across, 7 - along);
        case kDown:
          return Pixel(c.code, along, across <= 0 ? 3 + across : 4 + across);
        case kUp:
          return Pixel(c.code, 7 - along, across <= 0 ? 3 + across : 4 + across);
      }
      return false;
    };
    int armPixels = 0;
    int previousReach = 8;
    for (int across = 1; across <= 4; ++across) {
      int reach = -1;  // how close to the tip the arms come at this distance from the shaft
      for (int along = 0; along < 8; ++along) {
        EXPECT_EQ(lit(along, across), lit(along, -across)) << "symmetric about the shaft";
        if (!lit(along, across)) continue;
        ++armPixels;
        reach = along;
        EXPECT_GE(along, 4) << "the head lies in the half it points to";
      }
      if (reach < 0) {
        previousReach = -1;
        continue;
      }
      EXPECT_LT(reach, previousReach) << "arms at distance " << across << " from the shaft";
      previousReach = reach;
    }
    for (int along = 0; along < 8; ++along) {
      EXPECT_TRUE(lit(along, 0)) << "the shaft, " << along;
      if (c.way == kDown || c.way == kUp) {
        EXPECT_TRUE(Pixel(c.code, c.way == kDown ? along : 7 - along, 4)) << "the shaft, " << along;
      }
    }
    EXPECT_GT(armPixels, 0) << "a head";
    for (int across = 1; across <= 4; ++across)
      EXPECT_FALSE(lit(7, across)) << "the tip is the shaft alone";
  }
  EXPECT_EQ(Mirrored(0xF6), GlyphOf(0xF7));
  EXPECT_EQ(Flipped(0xF8), GlyphOf(0xF9));
}

// ÷: a bar with a dot above and one below, the same distance away; ±: a plus above a bar as
// wide as its crossbar. Both are symmetric left to right and stay off the bottom row.
TEST(Signs, DivisionAndPlusMinusAreBuiltFromTheirParts) {
  for (int code : {0xFA, 0xFB}) {
    EXPECT_EQ(Mirrored(code), GlyphOf(code)) << Code(code);
    EXPECT_FALSE(RowUsed(code, 7)) << Code(code);
  }
  // ÷: three parts; row 3 the widest; mirrored about row 3.
  EXPECT_EQ(Strokes(0xFA).size(), 3u) << Rows(0xFA);
  for (int row = 0; row < 8; ++row)
    if (row != 3) {
      EXPECT_LT(LitPixels(Row(0xFA, row)), LitPixels(Row(0xFA, 3))) << "row " << row;
    }
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(Row(0xFA, 3 - k), Row(0xFA, 3 + k)) << "k " << k;
  EXPECT_FALSE(RowUsed(0xFA, 2)) << "the dot above stands apart from the bar";
  // ±: two parts, the plus mirrored about its crossbar in row 2, and the bar.
  EXPECT_EQ(Strokes(0xFB).size(), 2u) << Rows(0xFB);
  for (int row = 0; row < 5; ++row)
    if (row != 2) {
      EXPECT_LT(LitPixels(Row(0xFB, row)), LitPixels(Row(0xFB, 2))) << "row " << row;
    }
  for (int k = 1; k <= 2; ++k) EXPECT_EQ(Row(0xFB, 2 - k), Row(0xFB, 2 + k)) << "k " << k;
  EXPECT_FALSE(RowUsed(0xFB, 5));
  EXPECT_EQ(Row(0xFB, 6), Row(0xFB, 2)) << "the bar is as wide as the crossbar";
}

// --- Line pieces -------------------------------------------------------------------------

enum Line : uint8_t { kNone, kSingle, kDouble, kStray };

struct BoxPiece {
  uint8_t code;
  const char* name;
  Line up, down, left, right;
};

// CP866's box-drawing set, read from each character's name: which sides a line leaves by.
const BoxPiece kBoxPieces[] = {
    {0xB3, "vertical", kSingle, kSingle, kNone, kNone},
    {0xB4, "vertical and left", kSingle, kSingle, kSingle, kNone},
    {0xB5, "vertical single and left double", kSingle, kSingle, kDouble, kNone},
    {0xB6, "vertical double and left single", kDouble, kDouble, kSingle, kNone},
    {0xB7, "down double and left single", kNone, kDouble, kSingle, kNone},
    {0xB8, "down single and left double", kNone, kSingle, kDouble, kNone},
    {0xB9, "double vertical and left", kDouble, kDouble, kDouble, kNone},
    {0xBA, "double vertical", kDouble, kDouble, kNone, kNone},
    {0xBB, "double down and left", kNone, kDouble, kDouble, kNone},
    {0xBC, "double up and left", kDouble, kNone, kDouble, kNone},
    {0xBD, "up double and left single", kDouble, kNone, kSingle, kNone},
    {0xBE, "up single and left double", kSingle, kNone, kDouble, kNone},
    {0xBF, "down and left", kNone, kSingle, kSingle, kNone},
    {0xC0, "up and right", kSingle, kNone, kNone, kSingle},
    {0xC1, "up and horizontal", kSingle, kNone, kSingle, kSingle},
    {0xC2, "down and horizontal", kNone, kSingle, kSingle, kSingle},
    {0xC3, "vertical and right", kSingle, kSingle, kNone, kSingle},
    {0xC4, "horizontal", kNone, kNone, kSingle, kSingle},
    {0xC5, "vertical and horizontal", kSingle, kSingle, kSingle, kSingle},
    {0xC6, "vertical single and right double", kSingle, kSingle, kNone, kDouble},
    {0xC7, "vertical double and right single", kDouble, kDouble, kNone, kSingle},
    {0xC8, "double up and right", kDouble, kNone, kNone, kDouble},
    {0xC9, "double down and right", kNone, kDouble, kNone, kDouble},
    {0xCA, "double up and horizontal", kDouble, kNone, kDouble, kDouble},
    {0xCB, "double down and horizontal", kNone, kDouble, kDouble, kDouble},
    {0xCC, "double vertical and right", kDouble, kDouble, kNone, kDouble},
    {0xCD, "double horizontal", kNone, kNone, kDouble, kDouble},
    {0xCE, "double vertical and horizontal", kDouble, kDouble, kDouble, kDouble},
    {0xCF, "up single and horizontal double", kSingle, kNone, kDouble, kDouble},
    {0xD0, "up double and horizontal single", kDouble, kNone, kSingle, kSingle},
    {0xD1, "down single and horizontal double", kNone, kSingle, kDouble, kDouble},
    {0xD2, "down double and horizontal single", kNone, kDouble, kSingle, kSingle},
    {0xD3, "up double and right single", kDouble, kNone, kNone, kSingle},
    {0xD4, "up single and right double", kSingle, kNone, kNone, kDouble},
    {0xD5, "down single and right double", kNone, kSingle, kNone, kDouble},
    {0xD6, "down double and right single", kNone, kDouble, kNone, kSingle},
    {0xD7, "vertical double and horizontal single", kDouble, kDouble, kSingle, kSingle},
    {0xD8, "vertical single and horizontal double", kSingle, kSingle, kDouble, kDouble},
    {0xD9, "up and left", kSingle, kNone, kSingle, kNone},
    {0xDA, "down and right", kNone, kSingle, kNone, kSingle},
};

// A vertical line crosses a top or bottom row as columns 3-4 (single) or 2 and 5 (double).
Line VerticalAt(uint8_t row) {
  if (row == 0x00) return kNone;
  if (row == 0x18) return kSingle;
  if (row == 0x24) return kDouble;
  return kStray;
}
// A horizontal line crosses a side column (bit r = row r) as row 4 or rows 3 and 5.
Line HorizontalAt(uint8_t column) {
  if (column == 0x00) return kNone;
  if (column == 1 << 4) return kSingle;
  if (column == ((1 << 3) | (1 << 5))) return kDouble;
  return kStray;
}

TEST(BoxPieces, TheTableCoversTheFortyCodesInOrder) {
  ASSERT_EQ(sizeof kBoxPieces / sizeof kBoxPieces[0], 40u);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(kBoxPieces[i].code, 0xB3 + i);
}

// Each edge shows exactly the lines the piece's name gives it, so that any two pieces that
// claim a shared edge join there.
TEST(BoxPieces, EachEdgeIsReachedByTheLinesTheNameGives) {
  for (const BoxPiece& piece : kBoxPieces) {
    const std::string what = Code(piece.code) + " " + piece.name;
    EXPECT_EQ(VerticalAt(Row(piece.code, 0)), piece.up) << what << ", top edge";
    EXPECT_EQ(VerticalAt(Row(piece.code, 7)), piece.down) << what << ", bottom edge";
    EXPECT_EQ(HorizontalAt(Column(piece.code, 0)), piece.left) << what << ", left edge";
    EXPECT_EQ(HorizontalAt(Column(piece.code, 7)), piece.right) << what << ", right edge";
  }
}

// Between an edge and the junction in the middle a line runs straight, and nothing else is
// drawn there: the three top rows, two bottom rows and two columns at each side each repeat
// their edge.
TEST(BoxPieces, LinesRunStraightFromTheEdgeToTheJunction) {
  for (const BoxPiece& piece : kBoxPieces) {
    const std::string what = Code(piece.code) + " " + piece.name;
    for (int row : {1, 2})
      EXPECT_EQ(Row(piece.code, row), Row(piece.code, 0)) << what << ", row " << row;
    EXPECT_EQ(Row(piece.code, 6), Row(piece.code, 7)) << what << ", row 6";
    EXPECT_EQ(Column(piece.code, 1), Column(piece.code, 0)) << what << ", column 1";
    EXPECT_EQ(Column(piece.code, 6), Column(piece.code, 7)) << what << ", column 6";
  }
}

// Every connected stroke of a piece runs from one edge to another: no line stops short in
// the middle, and nothing is drawn that leads nowhere. Nor does any line end inside the cell:
// a lit pixel off the border has lit neighbours on two sides at least.
TEST(BoxPieces, EveryStrokeJoinsTwoEdges) {
  for (const BoxPiece& piece : kBoxPieces) {
    const std::string what = Code(piece.code) + " " + piece.name;
    for (const Pixels& stroke : Strokes(piece.code)) {
      std::set<char> edges;
      for (auto [row, column] : stroke) {
        if (row == 0) edges.insert('t');
        if (row == 7) edges.insert('b');
        if (column == 0) edges.insert('l');
        if (column == 7) edges.insert('r');
      }
      EXPECT_GE(edges.size(), 2u) << what << ": the stroke through row " << stroke[0].first
                                  << ", column " << stroke[0].second << " touches " << edges.size()
                                  << " edge(s)";
    }
    for (int row = 1; row < 7; ++row)
      for (int column = 1; column < 7; ++column) {
        if (!Pixel(piece.code, row, column)) continue;
        const int neighbours =
            Pixel(piece.code, row - 1, column) + Pixel(piece.code, row + 1, column) +
            Pixel(piece.code, row, column - 1) + Pixel(piece.code, row, column + 1);
        EXPECT_GE(neighbours, 2) << what << ": a line ends at row " << row << ", column " << column;
      }
  }
}

// The pixel columns of a piece's vertical lines and the rows of its horizontal ones.
std::set<int> LineColumns(Line line) {
  if (line == kSingle) return {3, 4};
  if (line == kDouble) return {2, 5};
  return {};
}
std::set<int> LineRows(Line line) {
  if (line == kSingle) return {4};
  if (line == kDouble) return {3, 5};
  return {};
}

// Every lit pixel lies on one of the piece's own lines, and toward a side that no line leaves
// by nothing is drawn beyond the lines that meet there.
TEST(BoxPieces, DrawOnlyTheirOwnLines) {
  for (const BoxPiece& piece : kBoxPieces) {
    const std::string what = Code(piece.code) + " " + piece.name;
    std::set<int> columns = LineColumns(piece.up), rows = LineRows(piece.left);
    columns.merge(LineColumns(piece.down));
    rows.merge(LineRows(piece.right));
    for (int row = 0; row < 8; ++row)
      for (int column = 0; column < 8; ++column) {
        if (!Pixel(piece.code, row, column)) continue;
        const std::string at =
            what + ", row " + std::to_string(row) + ", column " + std::to_string(column);
        EXPECT_TRUE(columns.count(column) || rows.count(row)) << at << " is on no line";
        if (!rows.empty()) {
          EXPECT_FALSE(piece.up == kNone && row < *rows.begin()) << at << " reaches up";
          EXPECT_FALSE(piece.down == kNone && row > *rows.rbegin()) << at << " reaches down";
        }
        if (!columns.empty()) {
          EXPECT_FALSE(piece.left == kNone && column < *columns.begin()) << at << " reaches left";
          EXPECT_FALSE(piece.right == kNone && column > *columns.rbegin())
              << at << " reaches right";
        }
      }
  }
}

// A single line that goes straight through the cell is never broken, whatever crosses it. Of a
// double line going straight through, the stroke on one side is broken exactly where another
// double line leaves by that side: there the two double lines turn into each other.
TEST(BoxPieces, LinesGoingStraightThroughKeepOrYieldTheirStrokes) {
  auto wholeColumn = [](int code, int column) { return Column(code, column) == 0xFF; };
  auto wholeRow = [](int code, int row) { return Row(code, row) == 0xFF; };
  for (const BoxPiece& piece : kBoxPieces) {
    const std::string what = Code(piece.code) + " " + piece.name;
    if (piece.up == kSingle && piece.down == kSingle) {
      EXPECT_TRUE(wholeColumn(piece.code, 3) && wholeColumn(piece.code, 4)) << what;
    }
    if (piece.left == kSingle && piece.right == kSingle) {
      EXPECT_TRUE(wholeRow(piece.code, 4)) << what;
    }
    if (piece.up == kDouble && piece.down == kDouble) {
      EXPECT_EQ(wholeColumn(piece.code, 2), piece.left != kDouble) << what << ", left stroke";
      EXPECT_EQ(wholeColumn(piece.code, 5), piece.right != kDouble) << what << ", right stroke";
    }
    if (piece.left == kDouble && piece.right == kDouble) {
      EXPECT_EQ(wholeRow(piece.code, 3), piece.up != kDouble) << what << ", upper stroke";
      EXPECT_EQ(wholeRow(piece.code, 5), piece.down != kDouble) << what << ", lower stroke";
    }
  }
}

// Left and right are alike on the grid: a piece whose name swaps them is its mirror image.
TEST(BoxPieces, MirrorImagesOfEachOther) {
  int pairs = 0;
  for (const BoxPiece& piece : kBoxPieces)
    for (const BoxPiece& other : kBoxPieces)
      if (other.up == piece.up && other.down == piece.down && other.left == piece.right &&
          other.right == piece.left) {
        EXPECT_EQ(Mirrored(piece.code), GlyphOf(other.code))
            << Code(piece.code) << " " << piece.name << " against " << Code(other.code);
        ++pairs;
      }
  EXPECT_EQ(pairs, 40) << "every piece has its mirror image among the forty";
}

// --- Installation ------------------------------------------------------------------------

TEST(InstallHighGlyphs, PointsVector1FhAtTheTableInOurDataSegment) {
  Fake::Reset();
  Fake::Machine& m = Fake::machine();
  constexpr int kVector = 0x1F * 4;
  for (int i = kVector - 4; i < kVector + 8; ++i) m.memory[i] = 0xA5;

  GraphInput::InstallHighGlyphs();

  uint16_t offset = m.memory[kVector] | m.memory[kVector + 1] << 8;
  uint16_t segment = m.memory[kVector + 2] | m.memory[kVector + 3] << 8;
  EXPECT_EQ(segment, m.dataSegment);
  const uint8_t* target = static_cast<const uint8_t*>(Fake::DataObjectAt(offset));
  ASSERT_EQ(target, HighGlyphTable);
  // The BIOS finds code c at (c - 128) * 8 from there: 255 is a blank cell.
  for (int i = 1016; i < 1024; ++i) EXPECT_EQ(target[i], 0) << i;
  for (int i : {kVector - 4, kVector - 1, kVector + 4, kVector + 7})
    EXPECT_EQ(m.memory[i], 0xA5) << "vector byte " << i << " changed";
}

}  // namespace
