// Disinfection: the saved copy, the repair, the virus-at-the-start report and the copy's pieces.
#include "console/BiosConsole.h"
#include "exeguard_fixture.h"
#include "test_text.h"

namespace {

using namespace ExeGuard;
using namespace GuardFixture;

const std::string kAtStartText =
    "Вирус расположен в начале файла. Удаление невозможно.\r\nНажмите любую клавишу...";

using Repair = GuardTest;

// The index that a call gets in this start of the program, from a trial run without faults on
// the machine as it stands (which the trial leaves as it was).
int FindCall(const std::string& call, const std::string& tail = " /NOQUERY") {
  const Fake::Machine saved = M();
  LoadProgram();
  TextConsole::OpenText();
  GuardStartup(OptionsOf(tail));
  TextConsole::CloseText();
  const std::vector<std::string> calls = M().fileCalls;
  M() = saved;
  const auto it = std::find(calls.begin() + saved.fileCalls.size(), calls.end(), call);
  EXPECT_NE(it, calls.end()) << call;
  return it == calls.end() ? -1 : static_cast<int>(it - calls.begin());
}

TEST_F(Repair, PutsBackHeaderAndLengthAndLeavesTheBodyAlone) {
  Install();
  InfectAppending();
  ProgramBytes()[100] = 0x90;  // a patch inside the body stays: only 28 bytes and the length return
  std::vector<uint8_t> expected = installed_;
  expected[100] = 0x90;
  M().stdinBytes = "y\r\n";
  EXPECT_EQ(Start(), StatusCuredWithConsent);
  EXPECT_EQ(ProgramBytes(), expected);
}

TEST_F(Repair, SavesTheInfectedFileFirst) {
  Install();
  InfectAppending(70000);
  std::vector<uint8_t> infected = ProgramBytes();
  M().files[kCopy].bytes.assign(200000, 0xAA);  // an old copy, longer than the new one
  EXPECT_EQ(Start(" /NOQUERY"), StatusCuredAutomatically);
  EXPECT_EQ(M().files[kCopy].bytes, infected);
  EXPECT_EQ(ProgramBytes(), installed_);
}

TEST_F(Repair, NoCopyTouchesNoCopy) {
  for (bool oldCopy : {true, false}) {
    SCOPED_TRACE(oldCopy ? "an old copy there" : "no copy there");
    SetUp();
    Install();
    InfectAppending();
    if (oldCopy) M().files[kCopy].bytes = {1, 2, 3};
    EXPECT_EQ(Start(" /NOCOPY /NOALARM"), StatusCuredAutomatically);
    EXPECT_EQ(ProgramBytes(), installed_);
    ASSERT_EQ(M().files.count(kCopy), oldCopy ? 1u : 0u);
    if (oldCopy) {
      EXPECT_EQ(M().files[kCopy].bytes, (std::vector<uint8_t>{1, 2, 3}));
    }
  }
}

// A program named *.VIR is its own copy's name: creating the copy would empty the running
// executable before the repair. DOS names ignore the letter case, so neither may a lower-case
// name make a copy.
TEST_F(Repair, AProgramNamedLikeItsCopyMakesNoCopy) {
  for (const std::string name : {"C:\\GAMES\\DEMO.VIR", "C:\\GAMES\\demo.vir", "DEMO.ViR"}) {
    SCOPED_TRACE(name);
    SetUp();
    Install();
    InfectAppending();
    LoadProgram();
    M().files[name] = M().files[kProgram];
    M().files.erase(kProgram);
    M().programPath = name;
    M().opened.clear();
    EXPECT_EQ(Start(" /NOQUERY", false), StatusCuredAutomatically);
    EXPECT_EQ(M().files[name].bytes, installed_);
    EXPECT_EQ(M().opened, std::vector<std::string>{name}) << "only the program itself is opened";
  }
}

TEST_F(Repair, ACopyThatCannotBeCreatedDoesNotStopIt) {
  Install();
  InfectAppending();
  M().files[kCopy] = Fake::File{{9, 9}, true};
  M().stdinBytes = "\r\n";
  EXPECT_EQ(Start(), StatusCuredWithConsent);
  EXPECT_EQ(M().files[kCopy].bytes, (std::vector<uint8_t>{9, 9}));
  EXPECT_EQ(ProgramBytes(), installed_);
}

// A copy is whole or there is none: an earlier copy gives way only to a whole one, nothing half
// written is left behind, and the user is told. The repair goes ahead all the same.
TEST_F(Repair, ACopyThatCannotBeMadeWholeLeavesNoneAndSaysSo) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
  } cases[] = {
      {"the disk fills during the copy", [] { M().diskFree = 5000; }},
      {"no heap at all", [] { M().freeParagraphs = 0; }},
      {"a piece written short", [] { M().maxWriteCount = 1000; }},
      {"every name the copy could take is a file's",
       [] {
         M().files[kTemporary] = Fake::File{{7}, false};
         for (const std::string& name : M().uniqueNames) M().files["C:\\GAMES\\" + name] = {};
       }},
  };
  for (const Case& c : cases) {
    for (bool alarm : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (alarm ? "" : ", /NOALARM"));
      SetUp();
      Install();
      InfectAppending(30000);
      M().freeParagraphs = 10000 / 16;
      M().files[kCopy].bytes = {1, 2, 3};  // an earlier copy
      c.arrange();
      std::map<std::string, Fake::File> before = M().files;
      EXPECT_EQ(Start(alarm ? " /NOQUERY" : " /NOALARM"), StatusCuredAutomatically);
      EXPECT_EQ(ProgramBytes(), installed_);
      before.erase(kProgram);
      M().files.erase(kProgram);
      EXPECT_EQ(M().files, before) << "the earlier copy and every other file as they were";
      EXPECT_EQ(CopyNote(), alarm ? kNoCopyLine : "");
    }
  }
}

// No file beside the program that it did not make in this run is written, emptied, renamed or
// deleted: a file at the copy's temporary name is the user's, and the copy takes a name that DOS
// makes up instead.
TEST_F(Repair, AUsersFileAtTheTemporaryNameIsLeftAlone) {
  for (bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly ? "read-only" : "writable");
    SetUp();
    Install();
    InfectAppending(4400);
    std::vector<uint8_t> infected = ProgramBytes();
    const Fake::File users{std::vector<uint8_t>(4400, 0x55), readOnly};
    const std::string firstMadeUp = "C:\\GAMES\\" + M().uniqueNames[0];
    M().files[kTemporary] = users;
    M().files[firstMadeUp] = Fake::File{{4, 4}, false};  // one of the made-up names taken too
    M().fileCalls.clear();
    EXPECT_EQ(Start(" /NOQUERY"), StatusCuredAutomatically);
    EXPECT_EQ(M().files[kTemporary].bytes, users.bytes);
    EXPECT_EQ(M().files[firstMadeUp].bytes, (std::vector<uint8_t>{4, 4}));
    EXPECT_EQ(M().files[kCopy].bytes, infected);
    EXPECT_EQ(CopyNote(), "");
    for (const std::string& call : M().fileCalls) {
      if (call.find(kTemporary) != std::string::npos ||
          call.find(firstMadeUp) != std::string::npos) {
        EXPECT_EQ(call.rfind("create-new ", 0), 0u) << call;
      }
    }
    EXPECT_EQ(M().files.size(), 4u) << "no file left behind";
  }
}

// Once the copy is whole it stays on the disk under some name, whatever fails after: when the
// earlier copy cannot give way or the rename fails, the copy keeps its temporary name, the user
// is told which, and the repair goes ahead.
TEST_F(Repair, AWholeCopyIsNeverDeleted) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    bool oldCopyKept;
  } cases[] = {
      {"the earlier copy is read-only", [] { M().files[kCopy].readOnly = true; }, true},
      {"the delete fails but frees the earlier copy's clusters",
       [] {
         M().failedDeleteFreesClusters = true;
         M().files[kCopy].bytes.assign(3000, 0xAB);
         M().failCall = FindCall("delete " + kCopy);
       },
       false},
      {"the rename fails", [] { M().failCall = FindCall("rename " + kTemporary + " " + kCopy); },
       false},
  };
  for (const Case& c : cases) {
    for (bool alarm : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (alarm ? "" : ", /NOALARM"));
      SetUp();
      Install();
      InfectAppending(3000);
      std::vector<uint8_t> infected = ProgramBytes();
      M().files[kCopy].bytes = {1, 2, 3};
      c.arrange();
      const std::vector<uint8_t> oldCopy = M().files[kCopy].bytes;
      EXPECT_EQ(Start(alarm ? " /NOQUERY" : " /NOALARM"), StatusCuredAutomatically);
      EXPECT_EQ(ProgramBytes(), installed_);
      EXPECT_EQ(M().files[kTemporary].bytes, infected);
      if (c.oldCopyKept) {
        EXPECT_EQ(M().files[kCopy].bytes, oldCopy);
      }
      EXPECT_EQ(CopyNote(), alarm ? KeptLine(kTemporary) : "");
    }
  }
}

TEST_F(Repair, AShortWriteOfTheHeaderIsReported) {
  Install();
  InfectAppending();
  M().maxWriteCount = 27;
  EXPECT_EQ(Start(" /NOCOPY /NOALARM"), StatusRepairFailed);
}

using VirusAtStart = GuardTest;

TEST_F(VirusAtStart, AnEntrySegmentNotAboveTheStoredOneLeavesTheFile) {
  struct Case {
    const char* name;
    uint16_t installedCs;
    void (*infect)();
  } cases[] = {
      {"e_ip and e_csum changed", 0x0000, [] { InfectAtStart(); }},
      {"e_csum alone", 0x0000, [] { InfectWord("e_csum"); }},
      {"e_cs lowered", 0x0010, [] { InfectWord("e_cs"); }},
  };
  for (const Case& c : cases) {
    SetUp();
    SetWord(ProgramBytes(), Mz::kInitialCs, c.installedCs);
    Install();
    c.infect();
    std::vector<uint8_t> infected = ProgramBytes();
    Fake::TypeKey(0x1E61);
    Fake::TypeKey(0x1F73);
    M().stdinBytes = "y\r\n";
    EXPECT_EQ(Start(), StatusVirusAtStart) << c.name;
    EXPECT_EQ(ProgramBytes(), infected) << c.name;
    EXPECT_EQ(M().files[kCopy].bytes, infected) << c.name << ": the copy is made all the same";
    const std::string& out = M().stdoutBytes;
    ASSERT_GE(out.size(), kAtStartText.size());
    EXPECT_EQ(out.substr(out.size() - kAtStartText.size()), kAtStartText) << c.name;
    EXPECT_EQ(M().keyReads, 1) << c.name << ": one ordinary key ends the wait";
    EXPECT_EQ(M().keys.size(), 1u) << c.name;
  }
}

TEST_F(VirusAtStart, ShowsTwoLinesWithTheCursorAfterTheDots) {
  Install();
  InfectAtStart();
  Fake::TypeKey(' ');
  EXPECT_EQ(Start(" /NOQUERY"), StatusVirusAtStart);
  // Alarm on row 0; the report's first two texts on row 1, the prompt on row 2.
  std::string first = "Вирус расположен в начале файла. Удаление невозможно.";
  std::string prompt = "Нажмите любую клавишу...";
  EXPECT_EQ(M().ScreenRow(1).substr(0, first.size()), first);
  EXPECT_EQ(M().ScreenRow(2).substr(0, prompt.size()), prompt);
  EXPECT_EQ(M().cursorRow, 2);
  EXPECT_EQ(M().cursorColumn, prompt.size());
  EXPECT_EQ(M().stdoutWrites.back().substr(M().stdoutWrites.back().size() - 3), "...")
      << "the prompt is flushed before the wait";
}

TEST_F(VirusAtStart, TakesAnExtendedKeyWhole) {
  Install();
  InfectAtStart();
  Fake::TypeKey(Fake::Extended(0x3B));  // F1
  EXPECT_EQ(Start(" /NOQUERY"), StatusVirusAtStart);
  EXPECT_EQ(M().keyReads, 1);
  EXPECT_EQ(BiosConsole::KeyReady(), 0) << "no scan code left pending for the line editor";
}

TEST_F(VirusAtStart, NoAlarmShowsNothingAndWaitsForNothing) {
  Install();
  InfectAtStart();
  EXPECT_EQ(Start(" /NOALARM"), StatusVirusAtStart);
  EXPECT_EQ(M().stdoutBytes, "");
  EXPECT_EQ(M().keyReads, 0);
  EXPECT_EQ(M().keyStatusCalls, 0);
}

TEST_F(VirusAtStart, AFailedCopyChangesNothingOnTheConsole) {
  Install();
  InfectAtStart();
  M().writeProtected = true;
  Fake::TypeKey('k');
  EXPECT_EQ(Start(" /NOQUERY"), StatusVirusAtStart);
  EXPECT_EQ(M().stdoutBytes.substr(M().stdoutBytes.size() - kAtStartText.size()), kAtStartText);
  EXPECT_EQ(M().keyReads, 1);
}

// CopyFileBody on its own: the executable as `from`, a fresh copy as `to`.
class Pieces : public GuardTest {
 protected:
  std::vector<uint8_t> source_;

  bool Copy(uint32_t size) {
    source_ = size >= 28 ? MakeProgram(size) : std::vector<uint8_t>(size, 0x5A);
    M().files[kProgram].bytes = source_;
    Dos::Handle from, to;
    OpenGuardFile(Counted(kProgram), Dos::kAccessReadWrite, from);
    Dos::CreateFile(Counted(kCopy), to);
    EXPECT_NE(from, kNoFile);
    M().writeCounts.clear();
    bool whole = CopyFileBody(from, to);
    Dos::CloseFile(from);
    Dos::CloseFile(to);
    EXPECT_TRUE(M().blocks.empty());
    return whole;
  }
};

TEST_F(Pieces, AreAsLargeAsTheHeapAllowsUpTo65520) {
  struct Case {
    uint32_t size;
    uint16_t freeParagraphs;
    std::vector<uint16_t> pieces;
  } cases[] = {
      {100000, 0x6000, {65520, 34480}},
      {100000, 0x1000, {65520, 34480}},  // 65,536 free: still 65,520
      {100000, 10000 / 16, std::vector<uint16_t>(10, 10000)},
      {65520, 0xFFFF, {65520}},
      {65521, 0xFFFF, {65520, 1}},
      {35, 1, {16, 16, 3}},
  };
  for (const Case& c : cases) {
    SetUp();
    M().freeParagraphs = c.freeParagraphs;
    EXPECT_TRUE(Copy(c.size));
    EXPECT_EQ(M().writeCounts, c.pieces)
        << c.size << " bytes, " << c.freeParagraphs << " paragraphs";
    EXPECT_EQ(M().files[kCopy].bytes, source_) << c.size << " bytes";
    EXPECT_EQ(M().freeParagraphs, c.freeParagraphs) << "every block given back";
    ASSERT_EQ(M().allocations.size(), c.pieces.size());
    for (size_t i = 0; i < c.pieces.size(); ++i)
      EXPECT_GE(uint32_t(M().allocations[i]) * 16, c.pieces[i]) << "piece " << i;
  }
}

TEST_F(Pieces, WithoutAnyHeapThereIsNoCopy) {
  M().freeParagraphs = 0;
  EXPECT_FALSE(Copy(1300));
  EXPECT_TRUE(M().writeCounts.empty());
  EXPECT_TRUE(M().allocations.empty());
}

TEST_F(Pieces, AShortPieceEndsTheCopyAsFailed) {
  struct Case {
    const char* name;
    void (*arrange)();
    std::vector<uint16_t> writes;
  } cases[] = {
      {"short write", [] { M().maxWriteCount = 1000; }, {65520}},
      {"full disk on the second piece", [] { M().diskFree = 70000; }, {65520, 34480}},
      {"failed read of the second piece", [] { M().failCall = 4; }, {65520}},
  };
  for (const Case& c : cases) {
    SetUp();
    M().freeParagraphs = 0x1000;
    c.arrange();
    EXPECT_FALSE(Copy(100000)) << c.name;
    EXPECT_EQ(M().writeCounts, c.writes) << c.name;
  }
}

TEST_F(Pieces, AnEmptySourceWritesNothing) {
  M().freeParagraphs = 0x1000;
  EXPECT_TRUE(Copy(0));
  EXPECT_TRUE(M().writeCounts.empty()) << "a write of 0 bytes would cut the copy";
  EXPECT_TRUE(M().files[kCopy].bytes.empty());
}

TEST_F(Pieces, AnUnopenedFileMovesNothing) {
  Dos::Handle to;
  Dos::CreateFile(Counted(kCopy), to);
  M().freeParagraphs = 0x1000;
  M().stdinBytes = "must stay unread";
  CopyFileBody(kNoFile, to);
  Dos::CloseFile(to);
  EXPECT_EQ(M().stdinBytes, "must stay unread") << "handle 0 is standard input";
  EXPECT_TRUE(M().files[kCopy].bytes.empty());
  EXPECT_TRUE(M().allocations.empty());
}

// The repair against a disk that fails at any one call, and against a power cut after any write
// that reached the medium under a DOS that writes a file's new length out before its data: at
// every moment a whole program exists, infected or repaired, the earlier copy stands until a
// whole one has taken its place, a whole copy once made is never deleted, the user's own file
// at the temporary name is never touched, and the status and the copy's line are true.
class RepairFaults : public GuardTest {
 protected:
  const std::vector<uint8_t> kOldCopy = std::vector<uint8_t>(1500, 0x0C);
  const std::vector<uint8_t> kUsers = std::vector<uint8_t>(700, 0x55);
  std::vector<uint8_t> infected_;
  std::string temporary_;  // the name the copy is written under first

  void Arrange(uint32_t virusSize, bool usersFile) {
    Install();
    InfectAppending(virusSize);
    infected_ = ProgramBytes();
    M().files[kCopy].bytes = kOldCopy;
    temporary_ = kTemporary;
    if (usersFile) {
      M().files[kTemporary].bytes = kUsers;
      temporary_ = "C:\\GAMES\\" + M().uniqueNames[0];
    }
    // A delete that fails on FreeDOS may have freed the clusters already.
    M().failedDeleteFreesClusters = true;
    M().fileCalls.clear();
  }
  // The infected file, or one that starts with the installed file: a tail left behind a
  // restored header is never loaded.
  bool Whole(const std::vector<uint8_t>& program) const {
    return program == infected_ ||
           (program.size() >= installed_.size() &&
            std::equal(installed_.begin(), installed_.end(), program.begin()));
  }
  bool Holds(const std::map<std::string, Fake::File>& files, const std::string& name,
             const std::vector<uint8_t>& bytes) const {
    auto it = files.find(name);
    return it != files.end() && it->second.bytes == bytes;
  }
  // The earlier copy is there, or a whole copy under the copy's name or the temporary one; and
  // the user's file at the temporary name is as it was.
  bool CopyWholeOrOld(const std::map<std::string, Fake::File>& files, bool usersFile) const {
    if (usersFile && !Holds(files, kTemporary, kUsers)) return false;
    return Holds(files, kCopy, kOldCopy) || Holds(files, kCopy, infected_) ||
           Holds(files, temporary_, infected_);
  }
};

TEST_F(RepairFaults, AnyOneFailedCallLeavesAWholeProgramAndATrueStatus) {
  for (const char* tail : {" /NOQUERY", " /NOQUERY /NOCOPY"}) {
    for (bool usersFile : {false, true}) {
      SetUp();
      Arrange(3000, usersFile);
      ASSERT_EQ(Start(tail), StatusCuredAutomatically);
      const size_t calls = M().fileCalls.size();
      for (size_t i = 0; i < calls; ++i) {
        SetUp();
        Arrange(3000, usersFile);
        M().failCall = static_cast<int>(i);
        const GuardStatus status = Start(tail);
        SCOPED_TRACE(std::string(tail) + (usersFile ? ", the user's DEMO.$$$" : "") +
                     ", failing call " + std::to_string(i) + ": " + M().fileCalls[i]);
        EXPECT_TRUE(Whole(ProgramBytes()));
        if (status == StatusCuredAutomatically) {
          EXPECT_EQ(ProgramBytes(), installed_);
        } else {
          EXPECT_TRUE(status == StatusRepairFailed || status == StatusCheckFailed) << int(status);
        }
        EXPECT_TRUE(CopyWholeOrOld(M().files, usersFile));
        // The line says where the copy is, or that there is none.
        const std::string note = CopyNote();
        if (std::string(tail).find("/NOCOPY") != std::string::npos || status == StatusCheckFailed) {
          EXPECT_EQ(note, "");
        } else if (Holds(M().files, kCopy, infected_)) {
          EXPECT_EQ(note, "");
          EXPECT_FALSE(Holds(M().files, temporary_, infected_)) << "a copy left twice";
        } else if (Holds(M().files, temporary_, infected_)) {
          EXPECT_EQ(note, KeptLine(temporary_));
        } else {
          EXPECT_EQ(note, kNoCopyLine);
        }
      }
    }
  }
}

TEST_F(RepairFaults, APowerCutAnywhereLeavesAWholeProgramThatTheNextStartUnderstands) {
  struct Case {
    const char* tail;
    uint32_t virusSize;
    bool usersFile;
  } cases[] = {{" /NOQUERY", 3000, false},
               {" /NOQUERY", 3000, true},
               {" /NOQUERY /NOCOPY", 3000, false},
               {" /NOALARM", 70000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tail) + ", virus of " + std::to_string(c.virusSize) +
                 (c.usersFile ? ", the user's DEMO.$$$" : ""));
    SetUp();
    Arrange(c.virusSize, c.usersFile);
    M().writeBehind = M().keepStates = true;
    ASSERT_EQ(Start(c.tail), StatusCuredAutomatically);
    EXPECT_EQ(ProgramBytes(), installed_);
    std::vector<std::map<std::string, Fake::File>> states = M().states;
    ASSERT_GT(states.size(), 2u);
    for (size_t i = 0; i < states.size(); ++i) {
      SCOPED_TRACE("cut after write " + std::to_string(i));
      SetUp();
      M().files = states[i];
      EXPECT_TRUE(Whole(ProgramBytes()));
      EXPECT_TRUE(CopyWholeOrOld(M().files, c.usersFile));
      // The next start: clean once the header is back, the alarm while it is not.
      bool restored = Whole(ProgramBytes()) && ProgramBytes() != infected_;
      M().stdinBytes = "n\r\n";
      EXPECT_EQ(Start(), restored ? StatusClean : StatusDeclined);
    }
  }
}

}  // namespace
