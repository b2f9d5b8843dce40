// The command line as the driver reads it once: the check's switches and "/?", whole parameters
// in any letter case.
#include "demo/CommandLine.h"

#include <gtest/gtest.h>

#include <string>

#include "common/DosNames.h"
#include "platform/host/FakeMachine.h"

namespace {

// DOS ignores the case of a to z only: every other byte, the CP866 letters among them, is itself.
TEST(AsciiUpperCase, RaisesOnlyLatinSmallLetters) {
  for (unsigned c = 0; c < 256; ++c) {
    const uint8_t expected = (c >= 'a' && c <= 'z') ? uint8_t(c - 0x20) : uint8_t(c);
    EXPECT_EQ(AsciiUpperCase(uint8_t(c)), expected) << "byte " << c;
  }
}

TEST(ParseCommandLine, RecognisesWholeParametersInAnyCase) {
  struct Case {
    std::string tail;
    uint8_t anti, query, alarm, copy, usage = 0;
  } cases[] = {
      {"", 0, 0, 0, 0},
      {"   ", 0, 0, 0, 0},
      {"/noanti", 1, 0, 0, 0},
      {" /NoAnti", 1, 0, 0, 0},
      {" /NOANTI", 1, 0, 0, 0},
      {" /NOANTI,", 0, 0, 0, 0},
      {" NOANTI", 0, 0, 0, 0},
      {" -NOANTI", 0, 0, 0, 0},
      {" /NOANTIX", 0, 0, 0, 0},
      {" /NOANT", 0, 0, 0, 0},
      {" /NOANTI/NOCOPY", 0, 0, 0, 0},
      {" \"/NOANTI\"", 0, 0, 0, 0},  // no quoting
      {" /noquery", 0, 1, 0, 0},
      {" /noalarm", 0, 0, 1, 0},
      {" /nocopy", 0, 0, 0, 1},
      {" /NOCOPY x /nocopy", 0, 0, 0, 1},
      {" file.txt /NOQUERY 123 /NoAlarm", 0, 1, 1, 0},
      {"\t/NOALARM\t/NOCOPY\t", 0, 0, 1, 1},
      {"\x01/NOQUERY\x1F/NOANTI\r", 1, 1, 0, 0},  // every control byte separates
      {" /NOC\x7FPY /NOCOPY\xFF", 0, 0, 0, 0},    // DEL and FFh belong to the parameter
      {" /NOАNTI", 0, 0, 0, 0},                   // a Cyrillic А is not an A
      {" /noanti /noquery /noalarm /nocopy", 1, 1, 1, 1},
      {" /? /NOCOPY", 0, 0, 0, 1, 1},  // the usage switch sets none of the four
      {"/?", 0, 0, 0, 0, 1},
      {" /?x ?/ /", 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Fake::Reset();
    Fake::machine().commandTail = c.tail;
    Demo::CommandLine line{{1, 1, 1, 1}, 1};
    Demo::ParseCommandLine(line);
    EXPECT_EQ(line.Guard.NoAnti, c.anti) << "tail [" << c.tail << "]";
    EXPECT_EQ(line.Guard.NoQuery, c.query) << "tail [" << c.tail << "]";
    EXPECT_EQ(line.Guard.NoAlarm, c.alarm) << "tail [" << c.tail << "]";
    EXPECT_EQ(line.Guard.NoCopy, c.copy) << "tail [" << c.tail << "]";
    EXPECT_EQ(line.Usage, c.usage) << "tail [" << c.tail << "]";
  }
}

TEST(ParseCommandLine, ReadsALongTailToItsLastByte) {
  Fake::Reset();
  Fake::machine().commandTail = std::string(119, ' ') + "/NOCOPY";  // 126 bytes
  Demo::CommandLine line{};
  Demo::ParseCommandLine(line);
  EXPECT_EQ(line.Guard.NoCopy, 1);
}

}  // namespace
