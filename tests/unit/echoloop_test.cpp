// The echo loop over scripted lines: the prompt, the edited line, the echo in fixed columns, the
// values that carry over from line to line, and the end on Esc.
#include "demo/EchoLoop.h"

#include <gtest/gtest.h>

#include <string>

#include "cga_screen.h"
#include "console/TextConsole.h"

namespace {

const std::string kPrompt = "Строка, целое, вещественное: ";
constexpr uint16_t kEsc = 0x011B;

void Start() {
  Fake::Reset();
  CgaScreen::Enter(Graph::kCgaHi);
  TextConsole::OpenText();
}

// Types each line with Enter, then the tail, then Esc, and runs the loop to its end: it returns
// only once Esc has ended it.
std::string RunLoop(const std::vector<std::string>& lines, const std::string& tail = "") {
  for (const std::string& line : lines) Fake::TypeText(line + "\r");
  Fake::TypeText(tail);
  Fake::TypeKey(kEsc);
  Demo::EchoLoop();
  EXPECT_TRUE(Fake::machine().keys.empty());
  return Fake::machine().stdoutBytes;
}

class EchoLoopTest : public ::testing::Test {
 protected:
  // The loop keeps its integer and real for the whole run, and this process may have run it
  // before: a line of two zeros leaves them as the program's start has them.
  void SetUp() override {
    Start();
    RunLoop({"x 0 0"});
    Start();
  }
};

// What one pass writes for a line typed straight through: the prompt, the typed characters,
// the editor's line end, the empty row, the echo.
std::string Pass(const std::string& line, const std::string& echo) {
  return kPrompt + line + "\r\n\r\n" + echo + "\r\n";
}

// The first test of this file, and under CTest alone in its process: the loop has not run
// before, as at the program's start.
TEST(EchoLoopAtStart, TheFirstLineShowsTheNumbersAsZero) {
  Start();
  EXPECT_EQ(RunLoop({"abc"}), Pass("abc", "abc         0    0.0000") + kPrompt);
}

TEST_F(EchoLoopTest, EscAtOnceWritesOnlyThePrompt) {
  EXPECT_EQ(RunLoop({}), kPrompt);
  EXPECT_EQ(Fake::machine().cursorRow, 0);
  EXPECT_EQ(Fake::machine().cursorColumn, 29) << "the line was to start at column 30";
}

TEST_F(EchoLoopTest, EscAfterTypingDropsTheLine) {
  EXPECT_EQ(RunLoop({}, "abc 12"), kPrompt + "abc 12");
}

// One run of many lines; each echo shows the numbers the line holds, or those of earlier lines.
TEST_F(EchoLoopTest, EchoesWordIntegerAndRealInFixedColumns) {
  struct Case {
    std::string line;
    std::string echo;
  };
  const Case cases[] = {
      {"", "         0    0.0000"},
      {"   ", "         0    0.0000"},
      {"abc 12 3.5", "abc        12    3.5000"},
      {"abc", "abc        12    3.5000"},
      {"q 5", "q         5    3.5000"},
      {"abc 12x 9.5", "abc         0    3.5000"},
      {"abc 7 x", "abc         7    0.0000"},
      {"r 1 2.5", "r         1    2.5000"},
      {"abc,,4.25", "abc         1    4.2500"},
      {"n -13824 -1.5", "n    -13824   -1.5000"},
      {"w 70000 1e20", "w      4464100000000000000000000.0000"},
      {"Слово $FF 0.00005", "Слово       255    0.0001"},
      {"", "       255    0.0001"},
  };
  std::vector<std::string> lines;
  std::string expected;
  for (const Case& c : cases) {
    lines.push_back(c.line);
    expected += Pass(c.line, c.echo);
  }
  EXPECT_EQ(RunLoop(lines), expected + kPrompt);
}

// After a line that sets both numbers, a line that ends before a field, or whose integer is not
// valid, leaves the real as it was: the scan stopped there.
TEST_F(EchoLoopTest, TheScanStopsAtTheEndOfTheLineOrAtAnInvalidInteger) {
  struct Case {
    const char* line;
    const char* echo;
  } cases[] = {
      {"abc", "abc         7    2.5000"},
      {"   ", "         7    2.5000"},
      {"x 12abc 3", "x         0    2.5000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    SetUp();
    EXPECT_EQ(RunLoop({"a 7 2.5", c.line}),
              Pass("a 7 2.5", "a         7    2.5000") + Pass(c.line, c.echo) + kPrompt);
  }
}

TEST_F(EchoLoopTest, AnEditedLineIsEchoedAsItEndsNotAsTyped) {
  // Typed "ab 1 2", then Home, Del, and a c inserted at the front: "cb 1 2".
  Fake::TypeText("ab 1 2");
  Fake::TypeKey(Fake::Extended(0x47));
  Fake::TypeKey(Fake::Extended(0x53));
  Fake::TypeText("c\r");
  Fake::TypeKey(kEsc);
  Demo::EchoLoop();
  const std::string& out = Fake::machine().stdoutBytes;
  EXPECT_NE(out.find("\r\n\r\ncb         1    2.0000\r\n" + kPrompt), std::string::npos) << out;
}

TEST_F(EchoLoopTest, TheLineBehindThePromptHoldsFiftyCharacters) {
  const std::string fifty(50, 'w');
  EXPECT_EQ(RunLoop({std::string(60, 'w')}), Pass(fifty, fifty + "         0    0.0000") + kPrompt)
      << "each refused character rings the speaker's bell, and nothing of it reaches the console";
  EXPECT_EQ(Fake::machine().bells, 10);
}

}  // namespace
