// A small protected program for the self-check tests: its MZ image, its load and its infection.
#pragma once

#include <gtest/gtest.h>
#include <stdint.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/TextConsole.h"
#include "exeguard/ExeGuard.h"
#include "exeguard/GuardInternal.h"
#include "exeguard/GuardRecord.h"
#include "platform/host/FakeMachine.h"

// TEMPORARY until fields/ has Float48: exact for the integers the record's position needs.
#include "fields/Float48.h"
namespace Numbers {
inline void UnpackStub(const Float48& f, bool& negative, uint64_t& significand, int& exponent) {
  uint64_t field = 0;
  for (int i = 5; i >= 1; --i) field = (field << 8) | f.bytes[i];
  negative = (field >> 39) & 1;
  significand = (field & ((uint64_t(1) << 39) - 1)) | (uint64_t(1) << 39);
  exponent = f.bytes[0] - 129 - 39;
}
inline Float48 PackStub(bool negative, unsigned __int128 significand, int exponent) {
  Float48 f{};
  if (significand == 0) return f;
  while (significand >= (static_cast<unsigned __int128>(1) << 40)) significand >>= 1, ++exponent;
  while (significand < (static_cast<unsigned __int128>(1) << 39)) significand <<= 1, --exponent;
  uint64_t field = (uint64_t(significand) & ((uint64_t(1) << 39) - 1)) | (uint64_t(negative) << 39);
  f.bytes[0] = static_cast<uint8_t>(exponent + 39 + 129);
  for (int i = 1; i <= 5; ++i) f.bytes[i] = static_cast<uint8_t>(field >> (8 * (i - 1)));
  return f;
}
Float48 Float48FromInteger(int32_t value) {
  return PackStub(value < 0, value < 0 ? -int64_t(value) : value, 0);
}
Float48 Float48Multiply(const Float48& a, const Float48& b) {
  if (a.bytes[0] == 0 || b.bytes[0] == 0) return Float48{};
  bool na, nb;
  uint64_t sa, sb;
  int ea, eb;
  UnpackStub(a, na, sa, ea);
  UnpackStub(b, nb, sb, eb);
  return PackStub(na != nb, static_cast<unsigned __int128>(sa) * sb, ea + eb);
}
int32_t Float48Round(const Float48& value) {
  if (value.bytes[0] == 0) return 0;
  bool n;
  uint64_t s;
  int e;
  UnpackStub(value, n, s, e);
  int64_t v = e >= 0 ? int64_t(s << e) : int64_t(s >> -e);
  return static_cast<int32_t>(n ? -v : v);
}
}  // namespace Numbers

namespace GuardFixture {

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

inline Fake::Machine& M() { return Fake::machine(); }

inline uint16_t WordAt(const std::vector<uint8_t>& bytes, size_t offset) {
  return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}
inline void SetWord(std::vector<uint8_t>& bytes, size_t offset, uint16_t value) {
  bytes[offset] = value & 0xFF;
  bytes[offset + 1] = value >> 8;
}

// A valid MZ header, a body with a recognisable pattern and a zeroed record in the data.
inline std::vector<uint8_t> MakeProgram(uint32_t size = kProgramSize) {
  std::vector<uint8_t> bytes(size);
  for (uint32_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  const uint16_t header[14] = {0x5A4D, uint16_t(size % 512), uint16_t((size + 511) / 512), 0,
                               kHeaderParagraphs, 0x0100, 0x0100, kDataParagraphs, 0x4000, 0,
                               0x0000, kEntrySegment, 0x001C, 0};
  for (unsigned i = 0; i < 14; ++i) SetWord(bytes, 2 * i, header[i]);
  for (unsigned i = 28; i < 32; ++i) bytes[i] = 0;
  if (size >= kRecordPosition + 35) std::fill_n(bytes.begin() + kRecordPosition, 35, 0);
  return bytes;
}

inline std::vector<uint8_t>& ProgramBytes() { return M().files[kProgram].bytes; }

// What the DOS loader does at every start: the record comes into memory from the file.
inline void LoadProgram() {
  const std::vector<uint8_t>& bytes = ProgramBytes();
  std::memcpy(&ExeGuard::LoadedRecord, bytes.data() + kRecordPosition, sizeof(ExeGuard::GuardRecord));
}

// An appending virus: its code goes at the end, the entry point moves there (e_cs grows).
inline void InfectAppending(uint32_t virusSize = 1000) {
  std::vector<uint8_t>& bytes = ProgramBytes();
  uint32_t oldSize = static_cast<uint32_t>(bytes.size());
  for (uint32_t i = 0; i < virusSize; ++i) bytes.push_back(static_cast<uint8_t>(0xE9 ^ i));
  uint32_t size = oldSize + virusSize;
  SetWord(bytes, 0x02, size % 512);
  SetWord(bytes, 0x04, (size + 511) / 512);
  SetWord(bytes, 0x14, 0x0003);
  SetWord(bytes, 0x16, static_cast<uint16_t>(oldSize / 16 - kHeaderParagraphs));
  SetWord(bytes, 0x10, 0x0800);
}

// A virus that put itself in front: the entry segment stays where it was.
inline void InfectAtStart() {
  std::vector<uint8_t>& bytes = ProgramBytes();
  SetWord(bytes, 0x14, 0x1234);
  SetWord(bytes, 0x12, 0xBEEF);
}

inline std::vector<uint8_t> Header(const std::vector<uint8_t>& bytes) {
  return std::vector<uint8_t>(bytes.begin(), bytes.begin() + 28);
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
    ExeGuard::GuardStatus = 0;
    TextConsole::OpenText();
  }

  // One program start: the loader brings the record in, then the check runs.
  int Start(const std::string& tail = "", bool load = true) {
    if (load) LoadProgram();
    M().commandTail = tail;
    ExeGuard::GuardStartup();
    TextConsole::CloseText();
    EXPECT_TRUE(M().handles.empty()) << "a file was left open";
    EXPECT_TRUE(M().blocks.empty()) << "a heap block was left taken";
    return ExeGuard::GuardStatus;
  }

  // The first start of the program as built, which installs the record.
  void Install() {
    ASSERT_EQ(Start(), ExeGuard::StatusInstalled);
    installed_ = ProgramBytes();
    M().stdoutBytes.clear();
    M().writeCounts.clear();
    ExeGuard::GuardStatus = 0;
  }

  std::vector<uint8_t> installed_;
};

}  // namespace GuardFixture
