// The program's path from the environment block, in the fake machine's memory.
#include "platform/Environment.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/host/FakeMachine.h"

namespace {

constexpr uint16_t kEnvironment = 0x2000;
const std::string kPath = "C:\\GAMES\\DEMO.EXE";

// The block at kEnvironment, behind a memory control block of `kind` that gives it `paragraphs`
// (by default more than the 32 KiB DOS allows), and `fill` in the rest of the 64 KiB.
std::string PathFrom(const std::string& block, uint8_t dosMajor = 5,
                     uint16_t environment = kEnvironment, uint8_t fill = 0,
                     uint16_t paragraphs = 0x1000, uint8_t kind = 'M') {
  Fake::Reset();
  auto memory = Fake::machine().memory.begin();
  const uint8_t control[] = {kind, 0x34, 0x12, uint8_t(paragraphs), uint8_t(paragraphs >> 8)};
  std::copy(std::begin(control), std::end(control), memory + ((kEnvironment - 1) << 4));
  std::fill_n(memory + (kEnvironment << 4), 0x10000, fill);
  std::copy(block.begin(), block.end(), memory + (kEnvironment << 4));
  CountedString path;
  memset(&path, 0xEE, sizeof path);
  Runtime::PathFromEnvironment(dosMajor, environment, path);
  return std::string(reinterpret_cast<const char*>(path.chars), path.length);
}

std::string Block(const std::string& strings, const std::string& count = std::string("\x01\0", 2),
                  const std::string& path = kPath) {
  return strings + std::string(1, '\0') + count + path + std::string(1, '\0');
}

TEST(PathFromEnvironment, FollowsTheEmptyStringThatEndsTheStrings) {
  struct Case {
    const char* what;
    std::string block;
    std::string path;
  };
  const std::string one = std::string("COMSPEC=C:\\COMMAND.COM") + '\0';
  const std::string two = one + "PATH=C:\\DOS;C:\\UTIL" + '\0';
  const Case cases[] = {
      {"two strings", Block(two), kPath},
      {"one string", Block(one), kPath},
      {"no strings: the empty string at the very start", Block(""), kPath},
      {"no strings, as DOS's EXEC copies them: two zeros", Block(std::string(1, '\0')), kPath},
      {"no strings, a path of one letter", Block("", std::string("\x01\0", 2), "X"), "X"},
      {"a string of one letter", Block(std::string("A") + '\0'), kPath},
      {"a count of 2: the first string after it", Block(two, std::string("\x02\0", 2)), kPath},
      {"a count of 0: no path", Block(two, std::string("\0\0", 2)), ""},
      {"no strings and a count of 0", Block("", std::string("\0\0", 2)), ""},
      {"an empty path", Block(two, std::string("\x01\0", 2), ""), ""},
      {"a path of 255 bytes", Block(one, std::string("\x01\0", 2), std::string(255, 'P')),
       std::string(255, 'P')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PathFrom(c.block), c.path);
  }
}

TEST(PathFromEnvironment, IsEmptyWhereThereIsNoPathToTrust) {
  const std::string block = Block(std::string("PATH=C:\\") + '\0');
  EXPECT_EQ(PathFrom(block, 3), kPath) << "DOS 3.0 has the path";
  EXPECT_EQ(PathFrom(block, 2), "") << "DOS 2.x has none";
  EXPECT_EQ(PathFrom(block, 0), "") << "DOS 1.x reports 0";
  EXPECT_EQ(PathFrom(block, 5, 0), "") << "no environment at all";
  EXPECT_EQ(PathFrom("", 5, kEnvironment, 'A'), "") << "no end within 32 KiB";
  EXPECT_EQ(
      PathFrom(Block("", std::string("\x01\0", 2), std::string(256, 'P')), 5, kEnvironment, 'P'),
      "")
      << "a path with no end within 255 bytes would name another file";
}

TEST(PathFromEnvironment, TakesNothingFromBeyondTheBlock) {
  // What lies behind a block would read as the rest of an environment: a count and a path.
  const std::string count = std::string("\x01\0", 2), other = std::string("C:\\X") + '\0';
  const std::string strings = std::string("COMSPEC=C:\\COMMAND.COM") + '\0';  // 23 bytes
  const std::string block = Block(strings);                                   // 44 bytes
  struct Case {
    const char* what;
    std::string bytes;
    uint16_t paragraphs;
    uint8_t kind;
    std::string path;
  };
  const Case cases[] = {
      {"the block just holds it", block, 3, 'M', kPath},
      {"the last block of the chain", block, 3, 'Z', kPath},
      {"the path's 0 is the first byte behind the block", block.substr(0, 32) + '\0', 2, 'M', ""},
      {"the count lies behind the block", std::string(14, 'A') + '\0' + '\0' + count + other, 1,
       'M', ""},
      {"the strings end behind the block", std::string(16, 'A') + '\0' + '\0' + count + other, 1,
       'M', ""},
      {"a block of no paragraphs", block, 0, 'M', ""},
      {"no memory control block before it", block, 3, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PathFrom(c.bytes, 5, kEnvironment, 0, c.paragraphs, c.kind), c.path);
  }
}

}  // namespace
