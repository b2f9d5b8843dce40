// A small protected program for the self-check tests: its MZ image, its load and its infection.
#pragma once

#include <gtest/gtest.h>
#include <stdint.h>

#include <cctype>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "common/MzHeader.h"
#include "console/TextConsole.h"
#include "exeguard/ExeGuard.h"
#include "exeguard/GuardInternal.h"
#include "exeguard/GuardRecord.h"
#include "platform/host/FakeMachine.h"
#include "tools/Infect.h"

namespace GuardFixture {

using enum ExeGuard::GuardStatus;

// The infector reads the record by these places; the record is the guard's.
static_assert(sizeof(ExeGuard::GuardRecord) == Infect::kRecordBytes);
static_assert(__builtin_offsetof(ExeGuard::GuardRecord, StoredLength) ==
              Infect::kRecordStoredLength);
static_assert(__builtin_offsetof(ExeGuard::GuardRecord, Installed) == Infect::kRecordInstalled);
static_assert(__builtin_offsetof(ExeGuard::GuardRecord, MaskWord) == Infect::kRecordMask);

// The image is laid out like the real one: a 32-byte header, code, then the data segment with
// the record in it. DOS puts the image at PSP + 10h, so DS = PSP + 10h + kDataParagraphs.
constexpr uint16_t kHeaderParagraphs = 2;
constexpr uint16_t kDataParagraphs = 0x10;
constexpr uint16_t kRecordDataOffset = 0x0040;
constexpr uint32_t kRecordPosition = (kHeaderParagraphs + kDataParagraphs) * 16 + kRecordDataOffset;
constexpr uint32_t kProgramSize = 600;
constexpr uint16_t kEntrySegment = 0x0000;
constexpr uint16_t kPsp = 0x0800;
inline const std::string kProgram = "C:\\GAMES\\DEMO.EXE";
inline const std::string kCopy = "C:\\GAMES\\DEMO.VIR";
inline const std::string kTemporary = "C:\\GAMES\\DEMO.$$$";
inline const std::string kNoCopyLine = "Копия зараженного файла не сохранена\r\n";
inline std::string KeptLine(const std::string& name) {
  return "Копия зараженного файла сохранена как " + name + "\r\n";
}

inline Fake::Machine& M() { return Fake::machine(); }

inline uint16_t WordAt(const std::vector<uint8_t>& bytes, size_t offset) {
  return Infect::Word(bytes, offset);
}
using Infect::SetWord;

// A valid MZ header, a body with a recognisable pattern and a zeroed record in the data.
inline std::vector<uint8_t> MakeProgram(uint32_t size = kProgramSize) {
  std::vector<uint8_t> bytes(size);
  for (uint32_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  const uint16_t header[14] = {Mz::kMagicWord,
                               uint16_t(size % 512),
                               uint16_t((size + 511) / 512),
                               0,
                               kHeaderParagraphs,
                               0x0100,
                               0x0100,
                               kDataParagraphs,
                               0x4000,
                               0,
                               0x0000,
                               kEntrySegment,
                               0x001C,
                               0};
  for (unsigned i = 0; i < 14; ++i) SetWord(bytes, 2 * i, header[i]);
  for (unsigned i = 28; i < 32; ++i) bytes[i] = 0;
  bytes[kHeaderParagraphs * 16] = 0x90;  // a nop at the entry, which an infector may step over
  if (size >= kRecordPosition + 35) std::fill_n(bytes.begin() + kRecordPosition, 35, 0);
  return bytes;
}

inline std::vector<uint8_t>& ProgramBytes() { return M().files[kProgram].bytes; }

// What the DOS loader does at every start: the record comes into memory from the file.
inline void LoadProgram() {
  const std::vector<uint8_t>& bytes = ProgramBytes();
  std::memcpy(&ExeGuard::LoadedRecord, bytes.data() + kRecordPosition,
              sizeof(ExeGuard::GuardRecord));
}

// The infections are the test infector's (tools/Infect.h), made on the file in the fake disk.
// An appending virus: its stub behind the file, the entry and stack pointed at it (e_cs grows),
// and `bodySize` bytes more of its body inside the load image.
inline void InfectAppending(uint32_t bodySize = 1000) {
  std::vector<uint8_t>& bytes = ProgramBytes();
  const char* error = "";
  ASSERT_TRUE(Infect::AppendStub(bytes, error)) << error;
  Infect::AppendTail(bytes, bodySize);
  Infect::SetPageCounts(bytes, bytes.size());
}

// One header word changed by the infector ("e_ip", "e_csum" or "e_cs").
inline void InfectWord(const char* name) {
  const char* error = "";
  ASSERT_TRUE(Infect::ChangeWord(ProgramBytes(), name, error)) << name << ": " << error;
}

// A virus that put itself in front: the entry segment stays where it was.
inline void InfectAtStart() {
  InfectWord("e_ip");
  InfectWord("e_csum");
}

inline std::vector<uint8_t> Header(const std::vector<uint8_t>& bytes) {
  return std::vector<uint8_t>(bytes.begin(), bytes.begin() + Mz::kFixedHeaderBytes);
}

// The check's options as the driver reads them from a command tail of whole, blank-separated
// switches in any letter case (the driver's own reading is tested with the driver).
inline ExeGuard::Options OptionsOf(const std::string& tail) {
  ExeGuard::Options options{};
  std::istringstream words(tail);
  std::string word;
  while (words >> word) {
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (word == "/NOANTI") options.NoAnti = 1;
    if (word == "/NOQUERY") options.NoQuery = 1;
    if (word == "/NOALARM") options.NoAlarm = 1;
    if (word == "/NOCOPY") options.NoCopy = 1;
  }
  return options;
}

// Fresh machine, program file as built, globals as the run-time leaves them.
class GuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Fake::Reset();
    M().pspSegment = kPsp;
    M().dataSegment = kPsp + 0x10 + kDataParagraphs;
    M().dataObjects[kRecordDataOffset] = &ExeGuard::LoadedRecord;
    M().programPath = kProgram;
    M().files[kProgram].bytes = MakeProgram();
    ExeGuard::LoadedRecord = {};
    ExeGuard::RecordMarkBefore = ExeGuard::kRecordMark;
    ExeGuard::RecordMarkAfter = ExeGuard::kRecordMark;
    TextConsole::OpenText();
  }

  // One program start: the loader brings the record in, then the check runs.
  ExeGuard::GuardStatus Start(const std::string& tail = "", bool load = true) {
    if (load) LoadProgram();
    const ExeGuard::GuardRecord loaded = ExeGuard::LoadedRecord;
    const ExeGuard::GuardStatus status = ExeGuard::GuardStartup(OptionsOf(tail));
    EXPECT_EQ(std::memcmp(&loaded, &ExeGuard::LoadedRecord, sizeof loaded), 0)
        << "the loaded record was written";
    TextConsole::CloseText();
    EXPECT_TRUE(M().handles.empty()) << "a file was left open";
    EXPECT_TRUE(M().blocks.empty()) << "a heap block was left taken";
    return status;
  }

  // What the driver shows of the copy before the status line ("" for nothing).
  std::string CopyNote() {
    const size_t before = M().stdoutBytes.size();
    TextConsole::OpenText();
    ExeGuard::WriteCopyNote();
    TextConsole::CloseText();
    return M().stdoutBytes.substr(before);
  }

  // The first start of the program as built, which installs the record.
  void Install() {
    ASSERT_EQ(Start(), StatusInstalled);
    installed_ = ProgramBytes();
    M().stdoutBytes.clear();
    M().writeCounts.clear();
  }

  std::vector<uint8_t> installed_;
};

}  // namespace GuardFixture
