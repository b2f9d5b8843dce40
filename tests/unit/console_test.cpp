// The text console: when pending output reaches DOS, and how an answer line is read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/TextConsole.h"
#include "platform/host/FakeMachine.h"
#include "test_text.h"

namespace {

using Fake::machine;

std::string Pattern(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>('A' + i % 26);
  return s;
}

void Open(bool device) {
  Fake::Reset();
  machine().stdoutIsDevice = device;
  TextConsole::OpenText();
}

TEST(TextConsoleOutput, HandsALongTextOverInOrderedPartsOf128) {
  Open(true);
  // Two texts (a CountedString holds at most 255 bytes) make one 304-byte statement.
  std::string first = Pattern(200) + std::string("\a\0\x1A\xFF", 4);
  std::string text = first + Pattern(100);
  TextConsole::WriteText(Counted(first));
  TextConsole::WriteText(Counted(Pattern(100)));
  TextConsole::FlushText();
  EXPECT_EQ(
      machine().stdoutWrites,
      (std::vector<std::string>{text.substr(0, 128), text.substr(128, 128), text.substr(256)}));
  EXPECT_EQ(machine().stdoutBytes, text) << "every byte unchanged, control bytes included";
}

TEST(TextConsoleOutput, OnTheScreenEveryClosedStatementGoesOut) {
  Open(true);
  TextConsole::WriteText(Counted("Prompt: "));
  TextConsole::WriteChar('x');
  EXPECT_TRUE(machine().stdoutWrites.empty()) << "nothing before the statement is closed";
  TextConsole::FlushText();
  TextConsole::WriteText(Counted("line"));
  TextConsole::WriteNewLine();
  TextConsole::FlushText();  // nothing pending: no empty write
  EXPECT_EQ(machine().stdoutWrites, (std::vector<std::string>{"Prompt: x", "line\r\n"}));
  EXPECT_EQ(machine().cursorRow, 1);
  EXPECT_EQ(machine().cursorColumn, 0);
}

TEST(TextConsoleOutput, RedirectedOutputGoesOutWhenFullAndAtClose) {
  Open(false);
  TextConsole::WriteText(Counted("first"));
  TextConsole::WriteNewLine();
  TextConsole::FlushText();
  EXPECT_TRUE(machine().stdoutWrites.empty());
  std::string rest = Pattern(130);
  TextConsole::WriteText(Counted(rest));
  TextConsole::FlushText();
  std::string all = "first\r\n" + rest;
  ASSERT_EQ(machine().stdoutWrites.size(), 1u);
  EXPECT_EQ(machine().stdoutWrites[0], all.substr(0, 128));
  TextConsole::CloseText();
  EXPECT_EQ(machine().stdoutWrites,
            (std::vector<std::string>{all.substr(0, 128), all.substr(128)}));
  TextConsole::CloseText();
  EXPECT_EQ(machine().stdoutWrites.size(), 2u) << "a second close has nothing left to write";
}

TEST(TextConsoleOutput, CloseWritesWhatIsPendingOnTheScreenToo) {
  Open(true);
  TextConsole::WriteText(Counted("unclosed"));
  TextConsole::CloseText();
  EXPECT_EQ(machine().stdoutBytes, "unclosed");
}

std::string First(const std::string& input) {
  Open(true);
  machine().stdinBytes = input;
  CountedString answer;
  answer.length = 7;
  TextConsole::ReadFirstChar(answer);
  return std::string(reinterpret_cast<const char*>(answer.chars), answer.length);
}

TEST(TextConsoleInput, TakesTheFirstByteOfTheLine) {
  struct Case {
    std::string input, first;
  } cases[] = {
      {"no\r\n", "n"}, {"N\r\n", "N"}, {"\r\n", ""}, {"\x1A\r\n", ""},  {"", ""},
      {" n\r\n", " "}, {"д\r\n", "д"}, {"y", "y"},   {"\tx\r\n", "\t"}, {"\n", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(First(c.input), c.first) << "input [" << c.input << "]";
}

TEST(TextConsoleInput, DropsTheRestOfTheLineSoTheNextCallReadsTheNextLine) {
  struct Case {
    std::string input;
    std::vector<std::string> answers;
  } cases[] = {
      {"no\r\nyes\r\n", {"n", "y", ""}},
      {"\r\nq\r\n", {"", "q", ""}},
      {"\x1A\r\nq\r\n", {"", "q", ""}},
      {"\x1A"
       "abc\r\nq\r\n",
       {"", "q", ""}},
      {Pattern(300) + "\r\nz\r\n", {"A", "z", ""}},
      {"last", {"l", ""}},
  };
  for (const Case& c : cases) {
    Open(true);
    machine().stdinBytes = c.input;
    for (size_t i = 0; i < c.answers.size(); ++i) {
      CountedString answer;
      TextConsole::ReadFirstChar(answer);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(answer.chars), answer.length),
                c.answers[i])
          << "call " << i << " on [" << c.input.substr(0, 20) << "]";
    }
    for (uint16_t count : machine().stdinReads) EXPECT_EQ(count, 128) << "reads of up to 128 bytes";
  }
}

// NUL hands every read the full count and never a line end: it must read as an empty line, at
// once, and keep doing so.
TEST(TextConsoleInput, StandardInputFromNulIsAnEmptyLine) {
  Fake::Reset();
  machine().stdinIsNul = true;
  TextConsole::OpenText();
  for (int call = 0; call < 2; ++call) {
    CountedString answer;
    answer.length = 7;
    TextConsole::ReadFirstChar(answer);
    EXPECT_EQ(answer.length, 0) << "call " << call;
  }
  EXPECT_TRUE(machine().stdinReads.empty());
}

}  // namespace
