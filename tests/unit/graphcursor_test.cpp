// The blinking cursor on a fake clock and keyboard, and the adapter detection it relies on.
#include "graphinput/GraphCursor.h"

#include <gtest/gtest.h>

#include <random>

#include "cga_screen.h"
#include "console/BiosConsole.h"
#include "graph/Graph.h"

namespace {

using CgaScreen::Bar;
using CgaScreen::Difference;
using CgaScreen::Frame;
using CgaScreen::Lit;

constexpr uint64_t kMs = 1000;
constexpr uint16_t kLeftArrow = Fake::Extended(0x4B);
const std::pair<uint16_t, uint16_t> kTenMs{0, 10000};

// A graphics mode with random pixels on it, the BIOS cursor placed, and a snapshot of the frame
// buffer after every wait.
class CursorTest : public ::testing::Test {
 protected:
  void Start(int16_t mode, uint8_t column, uint8_t row) {
    Fake::Reset();
    CgaScreen::Enter(mode);
    std::mt19937 random(7);
    start.resize(CgaScreen::kFrameSize);
    for (uint8_t& b : start) b = uint8_t(random());
    CgaScreen::Fill(start);
    BiosConsole::SetCursor(column, row);
    Fake::machine().onWait = [this] { frames.push_back(Frame()); };
  }
  // What the screen showed during each wait, as the pixels that differ from the start.
  std::vector<std::vector<Lit>> Shown(int bits) const {
    std::vector<std::vector<Lit>> shown;
    for (const auto& frame : frames) shown.push_back(Difference(start, frame, bits));
    return shown;
  }
  std::vector<uint8_t> start;
  std::vector<std::vector<uint8_t>> frames;
};

TEST_F(CursorTest, BlinksInHalvesOfTwentyWaitsUntilAKeyAndLeavesTheScreenAsFound) {
  Start(Graph::kCgaHi, 1, 1);
  Fake::TypeKey('a', 450 * kMs);
  GraphInput::WaitKeyBlinking();

  const auto& m = Fake::machine();
  EXPECT_EQ(m.waits, std::vector(45, kTenMs));
  std::vector<std::vector<Lit>> shown = Shown(1);
  ASSERT_EQ(shown.size(), 45u);
  const std::vector<Lit> bar = Bar(0, {7, 8}, 1);  // x = 0, y = 2: rows 5 and 6 of the image
  for (int i = 0; i < 45; ++i) {
    bool on = i < 20 || i >= 40;
    EXPECT_EQ(shown[i], on ? bar : std::vector<Lit>{}) << "wait " << i + 1;
  }
  EXPECT_TRUE(Frame() == start);
  EXPECT_EQ(m.keys.size(), 1u) << "the key stays waiting";
  EXPECT_EQ(m.keyReads, 0);
  EXPECT_EQ(m.cursorRow, 0);
  EXPECT_EQ(m.cursorColumn, 0);
}

TEST_F(CursorTest, AKeyArrivingInTheDarkHalfEndsItThere) {
  Start(Graph::kCgaHi, 1, 1);
  Fake::TypeKey('a', 205 * kMs);
  GraphInput::WaitKeyBlinking();
  EXPECT_EQ(Fake::machine().waits.size(), 21u);
  EXPECT_TRUE(Frame() == start);
}

TEST_F(CursorTest, AKeyWaitingOnEntryReturnsAtOnce) {
  Start(Graph::kCgaHi, 10, 5);
  Fake::TypeKey('a');
  GraphInput::WaitKeyBlinking();
  EXPECT_TRUE(Fake::machine().waits.empty());
  EXPECT_TRUE(Frame() == start);
  EXPECT_EQ(Fake::machine().keys.size(), 1u);
}

TEST_F(CursorTest, ThePendingSecondHalfOfAnExtendedKeyCountsAsWaiting) {
  Start(Graph::kCgaHi, 10, 5);
  Fake::TypeKey(kLeftArrow);
  Fake::TypeKey('z', 1000 * kMs);  // a cursor that missed the pending half would wait for this
  ASSERT_EQ(BiosConsole::ReadKey(), 0);
  GraphInput::WaitKeyBlinking();
  EXPECT_TRUE(Fake::machine().waits.empty());
  EXPECT_TRUE(Frame() == start);
  EXPECT_EQ(BiosConsole::ReadKey(), 0x4B);
  Fake::machine().keys.clear();
}

// The bar during the first half of a blink, by adapter, mode and cell.
TEST_F(CursorTest, ImageAndPlaceFollowTheAdapterTheModeAndTheCell) {
  struct Case {
    const char* what;
    int16_t mode;
    void (*adapter)(Fake::Machine&);
    uint8_t column, row;
    std::vector<Lit> bar;
  };
  auto cga = [](Fake::Machine&) {};
  auto vga = [](Fake::Machine& m) {
    m.hasVgaBios = true, m.displayCombination = 8, m.hasEgaBios = true;
  };
  auto ega = [](Fake::Machine& m) { m.hasEgaBios = true; };
  const Case cases[] = {
      {"CGA 640x200: one bit", Graph::kCgaHi, cga, 1, 1, Bar(0, {7, 8}, 1)},
      {"CGA 320x200: two bits", Graph::kCgaC0, cga, 1, 1, Bar(0, {8, 9}, 3)},
      {"CGA 320x200 palette 3", Graph::kCgaC3, cga, 2, 3, Bar(8, {24, 25}, 3)},
      {"VGA 640x200: one bit", Graph::kCgaHi, vga, 1, 1, Bar(0, {7, 8}, 1)},
      {"EGA 640x200: one bit", Graph::kCgaHi, ega, 3, 2, Bar(16, {15, 16}, 1)},
      {"last column", Graph::kCgaHi, cga, 80, 1, Bar(632, {7, 8}, 1)},
      {"past the last column", Graph::kCgaHi, cga, 81, 1, {}},
      {"column 0 (x = -8)", Graph::kCgaHi, cga, 0, 1, {}},
      {"last row: one bit cut to row 199", Graph::kCgaHi, cga, 1, 25, Bar(0, {199}, 1)},
      {"last row: two bits cut away", Graph::kCgaC0, cga, 1, 25, {}},
      {"last column of 320x200", Graph::kCgaC0, cga, 40, 1, Bar(312, {8, 9}, 3)},
      // Any other adapter gets the one-bit image in every mode: at two bits a pixel its 8 bytes
      // of rows hold four rows of 8 pixels, and no more than those 8 bytes are read.
      {"VGA 320x200: the one-bit image, its four rows of two bits",
       Graph::kCgaC0,
       vga,
       1,
       1,
       {{4, 4, 3}, {5, 4, 3}, {6, 4, 3}, {7, 4, 3}, {0, 5, 3}, {1, 5, 3}, {2, 5, 3}, {3, 5, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(c.mode, c.column, c.row);
    c.adapter(Fake::machine());
    frames.clear();
    Fake::TypeKey('a', 50 * kMs);
    GraphInput::WaitKeyBlinking();
    std::vector<std::vector<Lit>> shown = Shown(c.mode == Graph::kCgaHi ? 1 : 2);
    ASSERT_EQ(shown.size(), 5u) << "the blink runs its timing even when nothing is drawn";
    EXPECT_EQ(shown[0], c.bar);
    EXPECT_TRUE(Frame() == start);
  }
}

// Each image covers one 8x8 cell in its depth and holds just the rows that size needs, so that
// PutImage reads nothing beyond it: two whole rows of the brightest colour make the bar, the
// rest is clear (the blink tests above show where that lands on the screen).
TEST(CursorImages, AreOneCellWithTheBarInTwoWholeRows) {
  struct Case {
    const char* what;
    const uint8_t* image;
    size_t size;
    int bytesPerRow;
    int barTop;
  } cases[] = {
      {"one bit a pixel", GraphInput::CursorImage1Bit, sizeof GraphInput::CursorImage1Bit, 1, 5},
      {"two bits a pixel", GraphInput::CursorImage2Bit, sizeof GraphInput::CursorImage2Bit, 2, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int widthLess1 = c.image[0] | c.image[1] << 8, heightLess1 = c.image[2] | c.image[3] << 8;
    EXPECT_EQ(widthLess1, 7);
    EXPECT_EQ(heightLess1, 7);
    ASSERT_EQ(c.size, 4u + 8 * c.bytesPerRow);
    for (int row = 0; row < 8; ++row) {
      const bool bar = row == c.barTop || row == c.barTop + 1;
      for (int i = 0; i < c.bytesPerRow; ++i)
        EXPECT_EQ(c.image[4 + row * c.bytesPerRow + i], bar ? 0xFF : 0x00) << "row " << row;
    }
  }
}

TEST(DetectGraph, NamesTheAdapterTheBiosReports) {
  struct Case {
    const char* what;
    void (*adapter)(Fake::Machine&);
    int16_t driver, mode;
  };
  const Case cases[] = {
      {"80x25 colour switches", [](Fake::Machine&) {}, Graph::kCga, Graph::kCgaHi},
      {"40x25 colour switches", [](Fake::Machine& m) { m.equipment = 0x0010; }, Graph::kCga,
       Graph::kCgaHi},
      {"monochrome switches", [](Fake::Machine& m) { m.equipment = 0x0030; }, Graph::kHercMono, 0},
      {"EGA switches, no EGA BIOS", [](Fake::Machine& m) { m.equipment = 0; }, Graph::kNotDetected,
       0},
      {"EGA, 256 KiB", [](Fake::Machine& m) { m.hasEgaBios = true, m.equipment = 0; }, Graph::kEga,
       1},
      {"EGA, 64 KiB",
       [](Fake::Machine& m) { m.hasEgaBios = true, m.egaMemory = 0, m.equipment = 0; },
       Graph::kEga64, 1},
      {"EGA on a mono display", [](Fake::Machine& m) { m.hasEgaBios = true, m.egaMono = 1; },
       Graph::kEgaMono, 3},
      {"VGA colour",
       [](Fake::Machine& m) { m.hasVgaBios = true, m.displayCombination = 8, m.hasEgaBios = true; },
       Graph::kVga, 2},
      {"VGA mono analog",
       [](Fake::Machine& m) { m.hasVgaBios = true, m.displayCombination = 7, m.hasEgaBios = true; },
       Graph::kVga, 2},
      {"MCGA", [](Fake::Machine& m) { m.hasVgaBios = true, m.displayCombination = 0x0C; },
       Graph::kMcga, 5},
      {"VGA BIOS naming an EGA",
       [](Fake::Machine& m) { m.hasVgaBios = true, m.displayCombination = 4, m.hasEgaBios = true; },
       Graph::kEga, 1},
      {"VGA BIOS naming a CGA as active",
       [](Fake::Machine& m) { m.hasVgaBios = true, m.displayCombination = 2, m.hasEgaBios = true; },
       Graph::kCga, Graph::kCgaHi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fake::Reset();
    c.adapter(Fake::machine());
    int16_t driver = 99, mode = 99;
    Graph::DetectGraph(driver, mode);
    EXPECT_EQ(driver, c.driver);
    EXPECT_EQ(mode, c.mode);
  }
}

}  // namespace
