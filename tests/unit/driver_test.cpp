// The driver: start-up order, the graphics failure, the status report and the exit.
#include <gtest/gtest.h>

#include "cga_driver.h"
#include "console/TextConsole.h"
#include "demo/StatusReport.h"
#include "exeguard/ExeGuard.h"
#include "graph/Graph.h"
#include "graphinput/HighGlyphs.h"
#include "platform/Runtime.h"
#include "platform/host/FakeMachine.h"
#include "status_table.h"

namespace {

const std::string kSeparator(52, '-');
const std::string kGraphFailure = "Ошибка при установке графического режима\r\n";
constexpr uint16_t kEsc = 0x011B;

// Runs the program to its end and returns the exit code.
int RunProgram() {
  try {
    ProgramMain();
    ProgramExit(0);
  } catch (const Fake::Exit& exit) {
    return exit.code;
  }
  return -1;
}

// The table's line for every status of the table, and none for any other value. The lines that
// the program has shown since its first version are checked against their own copy here too.
TEST(StatusReport, EveryStatusHasItsMessageAndOthersNone) {
  const std::map<int, std::string> kFirstLines = {
      {0, "Вирус не обнаружен"},
      {1, "Установлена защита файла (Первый запуск)"},
      {-1, "Вирус удален с разрешения пользователя"},
      {-2, "Вирус удален автоматически"},
      {-3, "Контроль блокирован ключом /NOANTI"},
      {-4, "Вирус расположен в начале файла, удаление невозможно"},
      {-5, "Ошибка записи ключа, защита не установлена"},
  };
  const std::map<int, StatusTable::Row>& rows = StatusTable::Rows();
  ASSERT_GE(rows.size(), kFirstLines.size());
  for (const auto& [value, line] : kFirstLines) EXPECT_EQ(rows.at(value).line, line) << value;
  std::map<int, std::string> cases;
  for (const auto& [value, row] : rows) cases[value] = row.line;
  for (int other : {rows.begin()->first - 1, rows.rbegin()->first + 1, 127, -128})
    cases[other] = "";
  for (const auto& [status, message] : cases) {
    SCOPED_TRACE(status);
    Fake::Reset();
    TextConsole::OpenText();
    Demo::WriteStatusReport(static_cast<ExeGuard::GuardStatus>(status));
    std::string line = message.empty() ? "" : message + "\r\n";
    EXPECT_EQ(Fake::machine().stdoutBytes, line + kSeparator + "\r\n\r\n");
  }
}

// Without graphics the outcome of the check is still shown: its line, in text mode, before the
// failure message; then exit code 0 and no prompt.
TEST(Driver, WithoutTheDriverFileReportsTheStatusAndTheFailureInTextMode) {
  struct Case {
    const char* tail;
    std::string statusLine;
  };
  const Case cases[] = {
      {" /NOANTI", "Контроль блокирован ключом /NOANTI\r\n"},
      // No file to write the record into (the fake has no C:\\DEMO.EXE).
      {"", "Ошибка записи ключа, защита не установлена\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    Fake::Reset();
    Fake::machine().commandTail = c.tail;
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(Fake::machine().stdoutBytes, c.statusLine + kGraphFailure);
    EXPECT_TRUE(Fake::machine().modeSets.empty());
  }
}

// The driver file comes from the current directory, else from the folder of the program's own
// path; a file that is there but unusable is reported, not passed over for another.
TEST(Driver, FindsTheDriverInTheCurrentDirectoryThenBesideTheProgram) {
  struct Case {
    const char* name;
    std::string programPath;
    std::vector<std::pair<std::string, bool>> files;  // path, usable
    bool graphics;
    std::vector<std::string> looked;  // the driver paths opened, in order
  };
  const Case cases[] = {
      {"current directory", "C:\\GAMES\\DEMO.EXE", {{"CGA.BGI", true}}, true, {"CGA.BGI"}},
      {"program's folder",
       "C:\\GAMES\\DEMO.EXE",
       {{"C:\\GAMES\\CGA.BGI", true}},
       true,
       {"CGA.BGI", "C:\\GAMES\\CGA.BGI"}},
      {"current directory first",
       "C:\\GAMES\\DEMO.EXE",
       {{"CGA.BGI", true}, {"C:\\GAMES\\CGA.BGI", false}},
       true,
       {"CGA.BGI"}},
      {"a broken one is not passed over",
       "C:\\GAMES\\DEMO.EXE",
       {{"CGA.BGI", false}, {"C:\\GAMES\\CGA.BGI", true}},
       false,
       {"CGA.BGI"}},
      {"drive root", "A:\\DEMO.EXE", {{"A:\\CGA.BGI", true}}, true, {"CGA.BGI", "A:\\CGA.BGI"}},
      {"no folder in the path", "DEMO.EXE", {{"C:\\CGA.BGI", true}}, false, {"CGA.BGI"}},
      {"no path before DOS 3.0", "", {{"C:\\CGA.BGI", true}}, false, {"CGA.BGI"}},
      {"nowhere", "C:\\GAMES\\DEMO.EXE", {}, false, {"CGA.BGI", "C:\\GAMES\\CGA.BGI"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fake::Reset();
    Fake::Machine& m = Fake::machine();
    m.commandTail = " /NOANTI";
    m.programPath = c.programPath;
    for (const auto& [path, usable] : c.files) {
      m.files[path].bytes = CgaDriverBytes();
      if (!usable) m.files[path].bytes[0] ^= 0xFF;
    }
    Fake::TypeKey(kEsc);
    EXPECT_EQ(RunProgram(), 0);
    std::vector<std::string> looked;
    for (const std::string& path : m.opened)
      if (path.size() >= 7 && path.compare(path.size() - 7, 7, "CGA.BGI") == 0)
        looked.push_back(path);
    EXPECT_EQ(looked, c.looked);
    EXPECT_EQ(m.modeSets.empty(), !c.graphics);
    EXPECT_EQ(m.stdoutBytes.find(kGraphFailure) == std::string::npos, c.graphics) << m.stdoutBytes;
  }
}

TEST(Driver, ReportsTheStatusInGraphicsModeAndReturnsToTheStartMode) {
  Fake::Reset();
  Fake::machine().commandTail = " /NOANTI";
  Fake::machine().files["CGA.BGI"].bytes = CgaDriverBytes();
  Fake::TypeKey(kEsc);
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(Fake::machine().modeSets, (std::vector<uint8_t>{6, 3}));
  EXPECT_EQ(Fake::machine().stdoutBytes.rfind(
                "Контроль блокирован ключом /NOANTI\r\n" + kSeparator + "\r\n\r\n", 0),
            0u);
  EXPECT_TRUE(Fake::machine().blocks.empty());
}

TEST(Driver, GlyphVectorIsSetBeforeGraphicsMode) {
  Fake::Reset();
  Fake::machine().commandTail = " /NOANTI";
  EXPECT_EQ(RunProgram(), 0);
  const uint8_t* v = &Fake::machine().memory[0x1F * 4];
  EXPECT_NE(Fake::DataObjectAt(v[0] | (v[1] << 8)), nullptr);
}

TEST(Driver, GlyphVectorPointsAtOurTableInGraphicsModeThoughTheModeSetResetsIt) {
  Fake::Reset();
  Fake::Machine& m = Fake::machine();
  m.commandTail = " /NOANTI";
  m.files["CGA.BGI"].bytes = CgaDriverBytes();
  m.modeSetResetsGlyphVector = true;
  std::vector<std::pair<uint16_t, uint16_t>> seen;  // vector 1Fh while the prompt waits
  m.onWait = [&m, &seen] {
    const uint8_t* v = &m.memory[0x1F * 4];
    seen.push_back({uint16_t(v[2] | (v[3] << 8)), uint16_t(v[0] | (v[1] << 8))});
  };
  Fake::TypeKey(kEsc, 20000);
  EXPECT_EQ(RunProgram(), 0);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().first, m.dataSegment);
  EXPECT_EQ(Fake::DataObjectAt(seen.front().second), GraphInput::HighGlyphTable);
}

TEST(Driver, BreakEndsAtOnceWith255AndLeavesGraphicsModeOn) {
  Fake::Reset();
  Fake::machine().stdoutIsDevice = false;  // so that output is still pending at the break
  TextConsole::OpenText();
  Fake::machine().files["CGA.BGI"].bytes = CgaDriverBytes();
  Graph::SetUpGraphLibrary();
  int16_t driver = Graph::kCga, mode = Graph::kCgaHi;
  Graph::InitGraph(driver, mode, CountedString{});
  TextConsole::WriteText(CountedText("abc"));
  TextConsole::FlushText();
  try {
    ProgramExit(Runtime::kExitBreak);
  } catch (const Fake::Exit& exit) {
    EXPECT_EQ(exit.code, 255);
  }
  EXPECT_EQ(Fake::machine().stdoutBytes, "abc") << "pending output is written, nothing else";
  EXPECT_EQ(Fake::machine().modeSets, std::vector<uint8_t>{6}) << "no CloseGraph";
}

// "/?" anywhere among the parameters: the usage text in text mode and exit code 0, before the
// check: no file is opened, no mode is set, the glyph vector stays as it was.
TEST(Driver, UsageTextBeforeAnythingElse) {
  const char* const tails[] = {" /?", " /? /NOANTI", " x /?", " /NOCOPY\t/?", " /noquery /? /?"};
  for (const char* tail : tails) {
    SCOPED_TRACE(tail);
    Fake::Reset();
    Fake::machine().commandTail = tail;
    Fake::machine().files["C:\\DEMO.EXE"].bytes = std::vector<uint8_t>(600, 0);
    Fake::machine().files["CGA.BGI"].bytes = CgaDriverBytes();
    EXPECT_EQ(RunProgram(), 0);
    const std::string out = Fake::machine().stdoutBytes;
    EXPECT_EQ(out.rfind("DEMO ", 0), 0u) << out;
    for (const char* part :
         {"/NOANTI", "/NOQUERY", "/NOALARM", "/NOCOPY", "вирус", " 0 ", "250", "251", "252", "255"})
      EXPECT_NE(out.find(part), std::string::npos) << part;
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out.substr(out.size() - 2), "\r\n");
    for (size_t at = 0, end; at < out.size(); at = end + 2) {
      end = out.find("\r\n", at);
      ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
      EXPECT_LT(end - at, 80u) << "a line fits the 80-column text screen";
      EXPECT_EQ(out.substr(at, end - at).find_first_of("\r\n\t"), std::string::npos);
    }
    EXPECT_TRUE(Fake::machine().opened.empty()) << Fake::machine().opened.front();
    EXPECT_TRUE(Fake::machine().modeSets.empty());
    EXPECT_EQ(Fake::machine().files["C:\\DEMO.EXE"].bytes, std::vector<uint8_t>(600, 0));
    EXPECT_EQ(Fake::machine().files.count("C:\\DEMO.VIR"), 0u);
    EXPECT_EQ(Fake::machine().memory[0x1F * 4 + 2] | Fake::machine().memory[0x1F * 4 + 3], 0)
        << "the glyph vector is not set";
  }
}

// Only the whole parameter "/?" asks for the usage; anything like it is an ordinary parameter.
TEST(Driver, LookalikesOfTheUsageSwitchAreOrdinaryParameters) {
  for (const char* tail :
       {" /?x /NOANTI", " ? /NOANTI", " -? /NOANTI", " //? /NOANTI", " /NOANTI/?"}) {
    SCOPED_TRACE(tail);
    Fake::Reset();
    Fake::machine().commandTail = tail;
    EXPECT_EQ(RunProgram(), 0);
    const std::string out = Fake::machine().stdoutBytes;
    EXPECT_EQ(out.rfind("DEMO ", 0), std::string::npos) << "no usage text";
    ASSERT_GE(out.size(), kGraphFailure.size());
    EXPECT_EQ(out.substr(out.size() - kGraphFailure.size()), kGraphFailure);
  }
}

}  // namespace
