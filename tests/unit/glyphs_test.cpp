// The high-half glyph table: its fixed rows, the drawing rules by range, and vector 1Fh.
#include <gtest/gtest.h>
#include <stdio.h>

#include <set>
#include <vector>

#include "graphinput/HighGlyphs.h"
#include "platform/host/FakeMachine.h"

namespace {

using GraphInput::HighGlyphTable;

static_assert(sizeof HighGlyphTable == 128 * 8, "one 8-row glyph for each of codes 128-255");

uint8_t Row(int code, int row) { return HighGlyphTable[(code - 0x80) * 8 + row]; }
bool Pixel(int code, int row, int column) { return (Row(code, row) >> (7 - column)) & 1; }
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

std::string Code(int code) {
  char text[8];
  snprintf(text, sizeof text, "%02Xh", code);
  return text;
}

struct ExactGlyph {
  uint8_t code;
  const char* what;
  uint8_t rows[8];
};

// Glyphs whose every row is given: the telling rows, and the patterns, blocks and the square
// that the range table defines pixel for pixel.
const ExactGlyph kExactGlyphs[] = {
    {0x80, "capital A", {0x30, 0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00}},
    {0x84, "capital De", {0x1E, 0x36, 0x66, 0x66, 0x66, 0x66, 0xFF, 0xC3}},
    {0xA0, "small a", {0x00, 0x00, 0x78, 0x0C, 0x7C, 0xCC, 0x76, 0x00}},
    {0xA9, "small short i", {0x00, 0x38, 0xCE, 0xDE, 0xF6, 0xE6, 0xC6, 0x00}},
    {0xB0, "light shade", {0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC}},
    {0xB1, "medium shade", {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}},
    {0xB2, "dark shade", {0xEE, 0x77, 0xEE, 0x77, 0xEE, 0x77, 0xEE, 0x77}},
    {0xC5, "single cross", {0x18, 0x18, 0x18, 0x18, 0xFF, 0x18, 0x18, 0x18}},
    {0xCE, "double cross", {0x24, 0x24, 0x24, 0xE7, 0x00, 0xE7, 0x24, 0x24}},
    {0xDB, "full block", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {0xDC, "lower half", {0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
    {0xDD, "left half", {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0}},
    {0xDE, "right half", {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}},
    {0xDF, "upper half", {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}},
    {0xF2, "stroke right edge to bottom", {0x00, 0x00, 0x00, 0x00, 0x03, 0x06, 0x0C, 0x18}},
    {0xF3, "stroke left edge to bottom", {0x00, 0x00, 0x00, 0x00, 0xC0, 0x60, 0x30, 0x18}},
    {0xF4, "stroke top to left edge", {0x18, 0x30, 0x60, 0xC0, 0x00, 0x00, 0x00, 0x00}},
    {0xF5, "stroke top to right edge", {0x18, 0x0C, 0x06, 0x03, 0x00, 0x00, 0x00, 0x00}},
    {0xF6, "arrow right", {0x00, 0x0C, 0x06, 0xFF, 0x06, 0x0C, 0x00, 0x00}},
    {0xF7, "arrow left", {0x00, 0x30, 0x60, 0xFF, 0x60, 0x30, 0x00, 0x00}},
    {0xF8, "arrow down", {0x18, 0x18, 0x18, 0x18, 0x18, 0x7E, 0x3C, 0x18}},
    {0xF9, "arrow up", {0x18, 0x3C, 0x7E, 0x18, 0x18, 0x18, 0x18, 0x18}},
    {0xFA, "division sign", {0x18, 0x18, 0x00, 0x7E, 0x00, 0x18, 0x18, 0x00}},
    {0xFB, "plus-minus sign", {0x18, 0x18, 0x7E, 0x18, 0x18, 0x00, 0x7E, 0x00}},
    {0xFE, "small square", {0x00, 0x00, 0x3C, 0x3C, 0x3C, 0x3C, 0x00, 0x00}},
    {0xFF, "blank", {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
};

TEST(HighGlyphTable, GivenGlyphsMatchRowForRow) {
  for (const ExactGlyph& glyph : kExactGlyphs)
    for (int row = 0; row < 8; ++row)
      EXPECT_EQ(Row(glyph.code, row), glyph.rows[row])
          << Code(glyph.code) << " " << glyph.what << ", row " << row;
}

TEST(HighGlyphTable, EveryCodeButTheLastHasItsOwnVisibleGlyph) {
  std::set<std::vector<uint8_t>> seen;
  for (int code = 0x80; code <= 0xFE; ++code) {
    std::vector<uint8_t> rows(&HighGlyphTable[(code - 0x80) * 8],
                              &HighGlyphTable[(code - 0x80) * 8 + 8]);
    EXPECT_NE(rows, std::vector<uint8_t>(8, 0)) << Code(code) << " is blank";
    EXPECT_TRUE(seen.insert(rows).second) << Code(code) << " repeats an earlier glyph";
  }
}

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

TEST(HighGlyphTable, YoHasTwoDotsInRowZeroAboveItsBody) {
  // Ё: body in rows 1-6, straight under the dots.
  EXPECT_EQ(Runs(Row(0xF0, 0)), 2);
  for (int row = 1; row <= 6; ++row) EXPECT_TRUE(RowUsed(0xF0, row)) << "row " << row;
  EXPECT_FALSE(RowUsed(0xF0, 7));
  EXPECT_FALSE(ColumnUsed(0xF0, 7));
  // ё: a free row between the dots and the body in rows 2-6.
  EXPECT_EQ(Runs(Row(0xF1, 0)), 2);
  EXPECT_FALSE(RowUsed(0xF1, 1));
  for (int row = 2; row <= 6; ++row) EXPECT_TRUE(RowUsed(0xF1, row)) << "row " << row;
  EXPECT_FALSE(RowUsed(0xF1, 7));
  EXPECT_FALSE(ColumnUsed(0xF1, 7));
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
// the middle, and nothing is drawn that leads nowhere.
TEST(BoxPieces, EveryStrokeJoinsTwoEdges) {
  for (const BoxPiece& piece : kBoxPieces) {
    bool seen[8][8] = {};
    for (int startRow = 0; startRow < 8; ++startRow)
      for (int startColumn = 0; startColumn < 8; ++startColumn) {
        if (!Pixel(piece.code, startRow, startColumn) || seen[startRow][startColumn]) continue;
        std::set<char> edges;
        std::vector<std::pair<int, int>> todo = {{startRow, startColumn}};
        seen[startRow][startColumn] = true;
        while (!todo.empty()) {
          auto [row, column] = todo.back();
          todo.pop_back();
          if (row == 0) edges.insert('t');
          if (row == 7) edges.insert('b');
          if (column == 0) edges.insert('l');
          if (column == 7) edges.insert('r');
          const int steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
          for (auto [dr, dc] : steps) {
            int r = row + dr, c = column + dc;
            if (r < 0 || r > 7 || c < 0 || c > 7 || seen[r][c] || !Pixel(piece.code, r, c))
              continue;
            seen[r][c] = true;
            todo.push_back({r, c});
          }
        }
        EXPECT_GE(edges.size(), 2u)
            << Code(piece.code) << " " << piece.name << ": the stroke through row " << startRow
            << ", column " << startColumn << " touches " << edges.size() << " edge(s)";
      }
  }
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
  // The BIOS finds code c at (c - 128) * 8 from there: 128 is А, 255 a blank cell.
  EXPECT_EQ(target[0], 0x30);
  EXPECT_EQ(target[1], 0x78);
  for (int i = 1016; i < 1024; ++i) EXPECT_EQ(target[i], 0) << i;
  for (int i : {kVector - 4, kVector - 1, kVector + 4, kVector + 7})
    EXPECT_EQ(m.memory[i], 0xA5) << "vector byte " << i << " changed";
}

}  // namespace
