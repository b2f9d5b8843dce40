// The BIOS console: the two halves of an extended key, the delay's registers, 1-based cursors.
#include "console/BiosConsole.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/host/FakeMachine.h"

namespace {

using namespace BiosConsole;
using Fake::machine;

class Bios : public ::testing::Test {
 protected:
  void SetUp() override {
    // A scan code left pending by an earlier test would come out first.
    Fake::Reset();
    while (KeyReady()) ReadKey();
    Fake::Reset();
  }
};

TEST_F(Bios, AnExtendedKeyComesInTwoHalves) {
  Fake::TypeKey(Fake::Extended(0x4B));  // Left arrow
  Fake::TypeKey('z');
  EXPECT_EQ(ReadKey(), 0);
  int statusCalls = machine().keyStatusCalls;
  EXPECT_EQ(KeyReady(), 1);
  EXPECT_EQ(machine().keyStatusCalls, statusCalls)
      << "the pending half is reported without the BIOS";
  EXPECT_EQ(ReadKey(), 0x4B);
  EXPECT_EQ(machine().keyReads, 1) << "the second half does not touch the BIOS";
  EXPECT_EQ(ReadKey(), 'z');
  EXPECT_EQ(KeyReady(), 0);
}

TEST_F(Bios, OrdinaryAndZeroKeysComeInOne) {
  struct Case {
    uint16_t word;
    uint8_t result;
  } cases[] = {
      {0x1E61, 0x61},  // a
      {0x0000, 0x03},  // a zero key word reads as ETX
      {0x00E0, 0xE0},  // Alt + keypad: a character with no scan code
      {0x2E03, 0x03},  // Ctrl-C
      {0x1C0D, 0x0D},
  };
  for (const Case& c : cases) {
    Fake::TypeKey(c.word);
    EXPECT_EQ(ReadKey(), c.result) << std::hex << c.word;
    EXPECT_EQ(KeyReady(), 0) << std::hex << c.word << ": nothing left pending";
  }
}

TEST_F(Bios, KeyReadyLeavesTheKeyInTheBuffer) {
  EXPECT_EQ(KeyReady(), 0);
  Fake::TypeKey('k');
  EXPECT_EQ(KeyReady(), 1);
  EXPECT_EQ(KeyReady(), 1);
  EXPECT_EQ(ReadKey(), 'k');
}

TEST_F(Bios, DelayAsksForMicrosecondsInCxDx) {
  struct Case {
    uint16_t ms;
    std::vector<std::pair<uint16_t, uint16_t>> waits;
  } cases[] = {
      {0, {}},
      {1, {{0x0000, 0x03E8}}},
      {10, {{0x0000, 0x2710}}},
      {66, {{0x0001, 0x01D0}}},  // 66,000 µs: the first that needs CX
      {65535, {{0x03E7, 0xFC18}}},
  };
  for (const Case& c : cases) {
    Fake::Reset();
    Delay(c.ms);
    EXPECT_EQ(machine().waits, c.waits) << c.ms << " ms";
  }
}

TEST_F(Bios, CursorPositionsAreOneBased) {
  struct Case {
    uint8_t column, row, biosColumn, biosRow;
  } cases[] = {
      {1, 1, 0, 0},       {80, 25, 79, 24}, {17, 3, 16, 2}, {0, 0, 0xFF, 0xFF},  // not range-tested
      {200, 30, 199, 29},
  };
  for (const Case& c : cases) {
    SetCursor(c.column, c.row);
    EXPECT_EQ(machine().cursorColumn, c.biosColumn) << int(c.column) << "," << int(c.row);
    EXPECT_EQ(machine().cursorRow, c.biosRow) << int(c.column) << "," << int(c.row);
    EXPECT_EQ(CursorColumn(), c.column);
    EXPECT_EQ(CursorRow(), c.row);
  }
  machine().cursorColumn = 9;
  machine().cursorRow = 4;
  EXPECT_EQ(CursorColumn(), 10);
  EXPECT_EQ(CursorRow(), 5);
}

}  // namespace
