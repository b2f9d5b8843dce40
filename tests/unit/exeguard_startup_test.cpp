// The start-up check: installation, verification, the alarm and the question, and when to skip.
#include <set>

#include "exeguard_fixture.h"

namespace {

using namespace ExeGuard;
using namespace GuardFixture;

const std::string kAlarm = "Файл " + kProgram + " заражен вирусом !\a\r\n";
const std::string kQuestion = "Удалять вирус (Y/N, умлч.-Y)? ";

using Installation = GuardTest;

TEST_F(Installation, FirstStartWritesTheRecordAndNothingElse) {
  std::vector<uint8_t> before = ProgramBytes();
  EXPECT_EQ(Start(), StatusInstalled);
  const std::vector<uint8_t>& after = ProgramBytes();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i)
    if (i < kRecordPosition || i >= kRecordPosition + 35) {
      ASSERT_EQ(after[i], before[i]) << "byte " << i;
    }
  EXPECT_EQ(M().writeCounts, std::vector<uint16_t>{35});
  EXPECT_EQ(M().stdoutBytes, "");
  EXPECT_TRUE(M().stdinReads.empty());

  GuardRecord record;
  std::memcpy(&record, after.data() + kRecordPosition, sizeof record);
  EXPECT_EQ(record.Installed, 1);
  EXPECT_EQ(record.StoredLength, int32_t(kProgramSize));
  EXPECT_NE(record.MaskWord, 0xFFFF);
  MaskHeaderWords(record);
  EXPECT_EQ(0, std::memcmp(record.StoredHeader, before.data(), 28));
  EXPECT_EQ(LoadedRecord.Installed, 0) << "the running program keeps the record it was loaded with";
}

TEST_F(Installation, MaskWordComesFromTheTimeOfDay) {
  struct Case {
    uint8_t hours, minutes, seconds, hundredths;
  } cases[] = {
      {12, 34, 56, 78}, {3, 7, 1, 9}, {0, 0, 0, 0}, {0, 0, 0, 1}, {23, 59, 59, 99},
  };
  std::set<uint16_t> masks;
  for (const Case& c : cases) {
    SetUp();
    M().hours = c.hours;
    M().minutes = c.minutes;
    M().seconds = c.seconds;
    M().hundredths = c.hundredths;
    Start();
    const std::vector<uint8_t>& file = ProgramBytes();
    const uint16_t mask = WordAt(file, kRecordPosition + 33);
    EXPECT_TRUE(masks.insert(mask).second) << int(c.hours) << ":" << int(c.minutes) << ":"
                                           << int(c.seconds) << "." << int(c.hundredths);
    // Every mask decodes to the same header.
    GuardRecord record;
    std::memcpy(&record, file.data() + kRecordPosition, sizeof record);
    MaskHeaderWords(record);
    EXPECT_EQ(0, std::memcmp(record.StoredHeader, file.data(), 28));
  }
}

TEST_F(Installation, AFailedWriteLeavesTheFileNotInstalled) {
  struct Case {
    const char* name;
    void (*arrange)();
    uint16_t error;
  } cases[] = {
      {"read-only attribute", [] { M().files[kProgram].readOnly = true; }, 0},
      {"read-only medium", [] { M().readOnlyMedium = true; }, 5},
      {"write-protected disk", [] { M().writeProtected = true; }, 150},
      // The write goes into DOS's buffers in full; the disk refuses them at the commit.
      {"write-protected disk behind buffers", [] { M().writeBehindRefused = true; }, 150},
      // A DOS without the commit call writes the buffers back at the close.
      {"write-protected disk behind buffers, no commit call",
       [] { M().writeBehindRefused = M().commitUnknown = true; }, 150},
      {"short write", [] { M().maxWriteCount = 20; }, 0},
      {"no program path", [] { M().programPath = ""; }, 0},
      {"program file missing", [] { M().programPath = "C:\\GONE.EXE"; }, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    c.arrange();
    std::vector<uint8_t> before = ProgramBytes();
    EXPECT_EQ(Start(), StatusRecordWriteError) << c.name;
    EXPECT_EQ(M().stdoutBytes, "") << c.name;
    if (c.error != 0) {
      EXPECT_EQ(M().lastError, c.error) << c.name;
    }
    // Whatever reached the disk, the Installed byte did not: the next start installs again.
    EXPECT_EQ(ProgramBytes().size(), before.size()) << c.name;
    EXPECT_EQ(ProgramBytes()[kRecordPosition + 32], 0) << c.name;
    if (c.error == 150) {
      M().writeProtected = M().writeBehindRefused = false;
      EXPECT_EQ(Start(), StatusInstalled) << "after " << c.name;
    }
  }
}

TEST_F(Installation, AnInstalledByteOfAnyNonZeroValueVerifies) {
  Install();
  ProgramBytes()[kRecordPosition + 32] = 2;
  EXPECT_EQ(Start(), StatusClean);
  EXPECT_EQ(ProgramBytes()[kRecordPosition + 32], 2) << "the record is never rewritten";
}

using NoAnti = GuardTest;

TEST_F(NoAnti, BlocksEverythingWhateverElseIsGiven) {
  for (const char* tail :
       {" /noanti", " /NoAnti", " /NOANTI /NOALARM", " /NOQUERY /NOANTI /NOCOPY"}) {
    SetUp();
    Install();
    InfectAppending();
    std::vector<uint8_t> infected = ProgramBytes();
    M().stdinBytes = "y\r\n";
    EXPECT_EQ(Start(tail), StatusBlocked) << tail;
    EXPECT_EQ(ProgramBytes(), infected) << tail;
    EXPECT_EQ(M().files.count(kCopy), 0u) << tail;
    EXPECT_EQ(M().stdoutBytes, "") << tail;
    EXPECT_TRUE(M().stdinReads.empty()) << tail;
    EXPECT_TRUE(M().writeCounts.empty()) << tail;
  }
}

TEST_F(NoAnti, OnTheFirstStartInstallsNothing) {
  std::vector<uint8_t> built = ProgramBytes();
  EXPECT_EQ(Start(" /NOANTI"), StatusBlocked);
  EXPECT_EQ(ProgramBytes(), built);
}

using Verify = GuardTest;

TEST_F(Verify, AnUnchangedFileIsCleanAndSilent) {
  Install();
  EXPECT_EQ(Start(), StatusClean);
  EXPECT_EQ(ProgramBytes(), installed_);
  EXPECT_TRUE(M().writeCounts.empty());
  EXPECT_EQ(M().stdoutBytes, "");
  EXPECT_TRUE(M().stdinReads.empty());
}

TEST_F(Verify, OnlyTheFirst28BytesCount) {
  Install();
  std::vector<uint8_t>& bytes = ProgramBytes();
  bytes[28] ^= 0xFF;
  bytes[300] ^= 0xFF;
  bytes.insert(bytes.end(), 5000, 0xCC);
  EXPECT_EQ(Start(), StatusClean);
  EXPECT_EQ(M().stdoutBytes, "");
}

TEST_F(Verify, EveryOneOfTheFourteenWordsRaisesTheAlarm) {
  for (unsigned word = 0; word < 14; ++word) {
    SetUp();
    Install();
    ProgramBytes()[2 * word + (word % 2)] ^= 0x01;
    M().stdinBytes = "n\r\n";
    EXPECT_EQ(Start(), StatusDeclined) << "word " << word;
    EXPECT_EQ(M().stdoutBytes, kAlarm + kQuestion) << "word " << word;
  }
}

TEST_F(Verify, AlarmAndQuestionAreOneLineEach) {
  Install();
  InfectAppending();
  M().stdinBytes = "n\r\n";
  Start();
  EXPECT_EQ(M().bells, 1);
  EXPECT_EQ(M().ScreenRow(0).substr(0, kAlarm.size() - 3), kAlarm.substr(0, kAlarm.size() - 3));
  EXPECT_EQ(M().ScreenRow(1).substr(0, kQuestion.size()), kQuestion);
  EXPECT_EQ(M().cursorRow, 1);
  EXPECT_EQ(M().cursorColumn, kQuestion.size()) << "the answer is typed after the question";
  // The question is on screen before the answer is read.
  ASSERT_EQ(M().stdoutWrites.size(), 2u);
  EXPECT_EQ(M().stdoutWrites[1], kQuestion);
}

TEST_F(Verify, AnswersBeginningWithNDecline) {
  for (const char* answer : {"n\r\n", "N\r\n", "no\r\n", "Nein, danke\r\n"}) {
    SetUp();
    Install();
    InfectAppending();
    std::vector<uint8_t> infected = ProgramBytes();
    M().stdinBytes = std::string(answer) + "next\r\n";
    EXPECT_EQ(Start(), StatusDeclined) << answer << ": not the /NOANTI status";
    EXPECT_EQ(ProgramBytes(), infected) << answer;
    EXPECT_EQ(M().files.count(kCopy), 0u) << answer;
    EXPECT_EQ(M().stdinBytes, "next\r\n") << "only the answer line is read";
  }
}

TEST_F(Verify, EveryOtherAnswerDisinfects) {
  for (const char* answer :
       {"\r\n", "y\r\n", "Y\r\n", " n\r\n", "н\r\n", "Н\r\n", "д\r\n", "\x1A\r\n", ""}) {
    SetUp();
    Install();
    InfectAppending();
    M().stdinBytes = answer;
    EXPECT_EQ(Start(), StatusCuredWithConsent) << "answer [" << answer << "]";
    EXPECT_EQ(ProgramBytes(), installed_) << "answer [" << answer << "]";
    EXPECT_EQ(M().files.count(kCopy), 1u) << "answer [" << answer << "]";
  }
}

// /NOQUERY shows the alarm and asks nothing; /NOALARM shows nothing at all. Either way a virus
// behind the program is removed, and one at its start stays.
TEST_F(Verify, NoQueryAndNoAlarmAskNothing) {
  struct Case {
    const char* what;
    void (*infect)();
    const char* tail;
    uint16_t key;  // typed before the start (0: none)
    GuardStatus status;
    std::string shown;  // standard output, or its beginning (whole = false)
    bool whole;
    int keyReads;
  } cases[] = {
      {"virus behind, /noquery", [] { InfectAppending(); }, " /noquery", 0,
       StatusCuredAutomatically, kAlarm, true, 0},
      {"virus at the start, /NOQUERY", InfectAtStart, " /NOQUERY", 'x', StatusVirusAtStart, kAlarm,
       false, 1},
      {"virus behind, /NOALARM", [] { InfectAppending(); }, " /NOALARM", 0,
       StatusCuredAutomatically, "", true, 0},
      {"virus at the start, /NoAlarm /NOQUERY", InfectAtStart, " /NoAlarm /NOQUERY", 0,
       StatusVirusAtStart, "", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Install();
    c.infect();
    const std::vector<uint8_t> infected = ProgramBytes();
    if (c.key != 0) Fake::TypeKey(c.key);
    EXPECT_EQ(Start(c.tail), c.status);
    if (c.whole) {
      EXPECT_EQ(M().stdoutBytes, c.shown);
    } else {
      EXPECT_EQ(M().stdoutBytes.substr(0, c.shown.size()), c.shown);
    }
    EXPECT_TRUE(M().stdinReads.empty());
    EXPECT_EQ(M().keyReads, c.keyReads);
    EXPECT_EQ(ProgramBytes(), c.status == StatusCuredAutomatically ? installed_ : infected);
  }
}

TEST_F(Verify, AfterARepairTheNextStartIsClean) {
  Install();
  InfectAppending();
  M().stdinBytes = "\r\n";
  EXPECT_EQ(Start(), StatusCuredWithConsent);
  M().stdoutBytes.clear();
  EXPECT_EQ(Start(), StatusClean);
  EXPECT_EQ(M().stdoutBytes, "");
}

using CheckImpossible = GuardTest;

TEST_F(CheckImpossible, NoFileOrAShortOneGivesNoAlarm) {
  struct Case {
    const char* name;
    void (*arrange)();
  } cases[] = {
      {"no program path", [] { M().programPath = ""; }},
      {"file gone", [] { M().files.erase(kProgram); }},
      {"34 bytes", [] { ProgramBytes().resize(34); }},
      {"empty file", [] { ProgramBytes().clear(); }},
  };
  for (const Case& c : cases) {
    SetUp();
    Install();
    LoadProgram();
    c.arrange();
    M().stdinBytes = "y\r\n";
    EXPECT_EQ(Start("", false), StatusCheckFailed) << c.name;
    EXPECT_EQ(M().stdoutBytes, "") << c.name;
    EXPECT_TRUE(M().stdinReads.empty()) << c.name;
    EXPECT_TRUE(M().writeCounts.empty()) << c.name;
    EXPECT_EQ(M().files.count(kCopy), 0u) << c.name;
  }
}

TEST_F(CheckImpossible, AReadOnlyFileIsStillVerified) {
  Install();
  M().files[kProgram].readOnly = true;
  EXPECT_EQ(Start(), StatusClean);

  InfectAppending();
  std::vector<uint8_t> infected = ProgramBytes();
  M().stdinBytes = "\r\n";
  EXPECT_EQ(Start(), StatusRepairFailed);
  EXPECT_EQ(M().stdoutBytes, kAlarm + kQuestion);
  EXPECT_EQ(ProgramBytes(), infected);
  ASSERT_EQ(M().files.count(kCopy), 1u);
  EXPECT_EQ(M().files[kCopy].bytes, infected) << "the copy could still be read and saved";
}

TEST_F(CheckImpossible, AReadOnlyMediumFailsTheRepair) {
  Install();
  InfectAppending();
  std::vector<uint8_t> infected = ProgramBytes();
  M().readOnlyMedium = true;
  EXPECT_EQ(Start(" /NOQUERY"), StatusRepairFailed);
  EXPECT_EQ(ProgramBytes(), infected);
  EXPECT_EQ(M().files.count(kCopy), 0u);
}

TEST_F(CheckImpossible, ARepairThatTheDiskRefusesBehindTheBuffersFails) {
  struct Case {
    const char* tail;
    const char* answer;
    bool commitUnknown;
  } cases[] = {
      {"", "y\r\n", false},
      {" /NOALARM", "", false},
      {"", "y\r\n", true},
      {" /NOQUERY", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tail) + (c.commitUnknown ? ", no commit call" : ""));
    SetUp();
    Install();
    InfectAppending();
    std::vector<uint8_t> infected = ProgramBytes();
    M().writeBehindRefused = true;
    M().commitUnknown = c.commitUnknown;
    M().stdinBytes = c.answer;
    EXPECT_EQ(Start(c.tail), StatusRepairFailed);
    EXPECT_EQ(M().lastError, 150);
    EXPECT_EQ(ProgramBytes(), infected) << "the medium never took the repair";
    EXPECT_EQ(M().files.count(kCopy), 0u);
  }
}

TEST_F(CheckImpossible, AWriteProtectedDiskFailsTheRepairWithoutAPrompt) {
  Install();
  InfectAppending();
  std::vector<uint8_t> infected = ProgramBytes();
  M().writeProtected = true;
  EXPECT_EQ(Start(" /NOALARM"), StatusRepairFailed);
  EXPECT_EQ(M().lastError, 150);
  EXPECT_EQ(ProgramBytes(), infected);
  EXPECT_EQ(M().stdoutBytes, "");
}

TEST_F(Verify, AnswerFromNulIsAnEmptyLine) {
  Install();
  InfectAppending();
  M().stdinIsNul = true;
  TextConsole::OpenText();
  EXPECT_EQ(Start(), StatusCuredWithConsent);
  EXPECT_EQ(ProgramBytes(), installed_);
}

// Installation writes only where the record lies in the file as built. A program that DOS loaded
// in part sees zeros for its record and for the data its position is computed from; a sector
// read back as zeros makes an installed file look new. Either way the place on disk is not the
// zeros of the file as built, or not inside the image at all, and nothing may be written.
TEST_F(Installation, OnlyOverARecordPlaceThatIsStillAsBuilt) {
  struct Case {
    const char* name;
    void (*arrange)();
  } cases[] = {
      {"record already on disk, loaded as zeros",
       [] {
         std::fill_n(ProgramBytes().begin() + kRecordPosition, 35, 0);
         ProgramBytes()[kRecordPosition + 32] = 1;
       }},
      {"data segment seen as zeros: a place in the body", [] { M().dataSegment = kPsp + 0x10; }},
      {"a place inside the header",
       [] {
         SetWord(ProgramBytes(), Mz::kHeaderParagraphs, 8);
         M().dataSegment = kPsp + 0x10 - 8;  // the place comes out at 40h, in a header of 80h
       }},
      {"a place behind the end of the file", [] { M().dataSegment = kPsp + 0x10 + 0x100; }},
      {"a place behind the image the header describes",
       [] {
         ProgramBytes().resize(2000, 0);
         SetWord(ProgramBytes(), Mz::kPages, 1);
         SetWord(ProgramBytes(), Mz::kLastPageBytes, kRecordPosition + 34);
       }},
      {"no MZ header", [] { ProgramBytes()[0] = 'X'; }},
      {"fewer than 35 bytes", [] { ProgramBytes().resize(30); }},
  };
  for (const Case& c : cases) {
    SetUp();
    LoadProgram();  // the record as built: zeros
    c.arrange();
    std::vector<uint8_t> before = ProgramBytes();
    EXPECT_EQ(Start("", false), StatusCheckFailed) << c.name;
    EXPECT_EQ(ProgramBytes(), before) << c.name;
    EXPECT_TRUE(M().writeCounts.empty()) << c.name;
    EXPECT_EQ(M().stdoutBytes, "") << c.name;
  }
}

// DOS loaded the program with the record's sector missing (a read error answered Ignore): the
// record and the marks beside it are zeros, and DOS keeps that sector's zeros in its buffers, so
// even the record's place in the file would read as never installed. Nothing is touched.
TEST_F(Installation, AProgramLoadedWithoutItsRecordSectorTouchesNothing) {
  for (bool infected : {false, true}) {
    SCOPED_TRACE(infected ? "infected" : "installed");
    SetUp();
    Install();
    if (infected) InfectAppending();
    std::vector<uint8_t> before = ProgramBytes();
    ExeGuard::LoadedRecord = {};
    ExeGuard::RecordMarkAfter = 0;
    M().fileCalls.clear();
    EXPECT_EQ(Start(" /NOQUERY", false), StatusCheckFailed);
    EXPECT_EQ(ProgramBytes(), before);
    EXPECT_TRUE(M().fileCalls.empty()) << M().fileCalls.front();
  }
}

TEST_F(Installation, AnInfectedFileWhoseRecordLoadedAsZerosIsNotTakenAsNew) {
  Install();
  InfectAppending();
  std::vector<uint8_t> infected = ProgramBytes();
  ExeGuard::LoadedRecord = {};
  EXPECT_EQ(Start("", false), StatusCheckFailed);
  EXPECT_EQ(ProgramBytes(), infected) << "its header would have become the reference";
}

// A record whose stored header is no MZ header this program could have had is damaged: no
// alarm, no copy, and above all nothing of it written over the program.
TEST_F(Verify, ADamagedRecordIsReportedAndNeverRestored) {
  struct Case {
    const char* name;
    void (*damage)(GuardRecord& plain);
  } cases[] = {
      {"Installed set on a file never started",
       [](GuardRecord& r) {
         r = {};
         r.Installed = 1;
       }},
      {"no MZ signature", [](GuardRecord& r) { r.StoredHeader[0] = 0x4D5B; }},
      {"a last page of 512 bytes", [](GuardRecord& r) { r.StoredHeader[1] = 512; }},
      {"pages beyond the stored length", [](GuardRecord& r) { r.StoredHeader[2] += 1; }},
      {"no stored length", [](GuardRecord& r) { r.StoredLength = 0; }},
      {"a stored length no seek reaches", [](GuardRecord& r) { r.StoredLength = 0x80000258; }},
      {"a header shorter than 28 bytes", [](GuardRecord& r) { r.StoredHeader[4] = 1; }},
      {"a header as long as the file", [](GuardRecord& r) { r.StoredHeader[4] = 600 / 16 + 1; }},
      {"relocations outside the header",
       [](GuardRecord& r) {
         r.StoredHeader[3] = 2;
         r.StoredHeader[12] = 0x1C;  // 1Ch + 8 bytes > a header of 32
       }},
  };
  for (const Case& c : cases) {
    SetUp();
    Install();
    GuardRecord plain;
    std::memcpy(&plain, ProgramBytes().data() + kRecordPosition, sizeof plain);
    MaskHeaderWords(plain);
    c.damage(plain);
    MaskHeaderWords(plain);
    std::memcpy(ProgramBytes().data() + kRecordPosition, &plain, sizeof plain);
    InfectAppending();
    std::vector<uint8_t> before = ProgramBytes();
    M().stdinBytes = "y\r\n";
    EXPECT_EQ(Start(), StatusRecordDamaged) << c.name;
    EXPECT_EQ(ProgramBytes(), before) << c.name;
    EXPECT_EQ(M().files.count(kCopy), 0u) << c.name;
    EXPECT_EQ(M().stdoutBytes, "") << c.name;
    EXPECT_TRUE(M().writeCounts.empty()) << c.name;
  }
}

// What a virus may change on disk, the header's size among them, is no damage to the record.
TEST_F(Verify, AnInfectionThatGrowsTheHeaderIsStillRemoved) {
  Install();
  InfectAppending();
  SetWord(ProgramBytes(), Mz::kHeaderParagraphs, kHeaderParagraphs + 4);
  M().stdinBytes = "\r\n";
  EXPECT_EQ(Start(), StatusCuredWithConsent);
  EXPECT_EQ(ProgramBytes(), installed_);
}

// Cutting back a file that is shorter than it was installed would lengthen it with garbage, and
// with the entry segment grown nobody can say the virus sits at the start: a status of its own,
// without the virus-at-the-start report and its wait.
TEST_F(Verify, AFileShorterThanInstalledIsNotCut) {
  Install();
  InfectAppending();
  ProgramBytes().resize(kProgramSize - 100);
  std::vector<uint8_t> before = ProgramBytes();
  Fake::TypeKey(' ');
  EXPECT_EQ(Start(" /NOQUERY /NOCOPY"), StatusFileShortened);
  EXPECT_EQ(ProgramBytes(), before);
  EXPECT_EQ(M().stdoutBytes.find("Вирус расположен в начале"), std::string::npos);
  EXPECT_EQ(M().keyReads, 0);
}

// A record not installed is all zeros as built; one whose Installed byte is 0 but which holds
// anything else is damaged, not a first start nor a file out of reach, and nothing is written.
TEST_F(Installation, ARecordNotInstalledButNotZeroIsDamaged) {
  struct Case {
    const char* name;
    unsigned byte;
    uint8_t value;
  } cases[] = {
      {"a header word", 0, 0x4D},
      {"the stored length", 29, 0x02},
      {"the masking word's high byte", 34, 0x80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool onDiskToo : {true, false}) {
      SetUp();
      if (onDiskToo) ProgramBytes()[kRecordPosition + c.byte] = c.value;
      LoadProgram();
      reinterpret_cast<uint8_t*>(&ExeGuard::LoadedRecord)[c.byte] = c.value;
      std::vector<uint8_t> before = ProgramBytes();
      EXPECT_EQ(Start("", false), StatusRecordDamaged);
      EXPECT_EQ(ProgramBytes(), before);
      EXPECT_TRUE(M().writeCounts.empty());
      EXPECT_EQ(M().stdoutBytes, "");
    }
  }
}

}  // namespace
