// The protection record's masking and position, and the copy's name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "exeguard/GuardInternal.h"
#include "exeguard/GuardRecord.h"
#include "fields/Float48.h"
#include "platform/host/FakeMachine.h"
#include "test_text.h"

namespace {

using namespace ExeGuard;

// The record goes to and from the file as its raw bytes: they must be the file's encoding, the
// fields in order without gaps, every word low byte first.
TEST(GuardRecord, ItsBytesAreTheFilesEncoding) {
  GuardRecord r{};
  std::vector<uint8_t> file;
  auto put = [&file](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) file.push_back(uint8_t(value >> (8 * i)));
  };
  for (unsigned i = 0; i < kHeaderWords; ++i) {
    r.StoredHeader[i] = static_cast<uint16_t>(0x5A4D + 0x0101 * i);
    put(r.StoredHeader[i], 2);
  }
  r.StoredLength = 0x01020304;
  put(0x01020304, 4);
  r.Installed = 1;
  put(1, 1);
  r.MaskWord = 0xA1B2;
  put(0xA1B2, 2);
  ASSERT_EQ(file.size(), sizeof r);
  EXPECT_EQ(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&r),
                                 reinterpret_cast<const uint8_t*>(&r) + sizeof r),
            file);
}

GuardRecord SampleRecord(uint16_t mask) {
  GuardRecord r{};
  for (unsigned i = 0; i < kHeaderWords; ++i)
    r.StoredHeader[i] = static_cast<uint16_t>(0x1111 * i + 0x0F0F);
  r.StoredLength = 123456;
  r.Installed = 1;
  r.MaskWord = mask;
  return r;
}

TEST(MaskHeaderWords, XorsTheFourteenWordsOnly) {
  GuardRecord r = SampleRecord(0x5AA5);
  MaskHeaderWords(r);
  for (unsigned i = 0; i < kHeaderWords; ++i)
    EXPECT_EQ(r.StoredHeader[i], (0x1111 * i + 0x0F0F) ^ 0x5AA5) << "word " << i;
  EXPECT_EQ(r.StoredLength, 123456);
  EXPECT_EQ(r.Installed, 1);
  EXPECT_EQ(r.MaskWord, 0x5AA5);
}

TEST(MaskHeaderWords, IsItsOwnInverseAndZeroKeepsTheWords) {
  for (uint16_t mask : {0x0000, 0x0001, 0x8000, 0x5AA5, 0xFFFE}) {
    GuardRecord plain = SampleRecord(mask);
    GuardRecord r = plain;
    MaskHeaderWords(r);
    if (mask == 0) {
      EXPECT_EQ(0, std::memcmp(&r, &plain, sizeof r));
    }
    MaskHeaderWords(r);
    EXPECT_EQ(0, std::memcmp(&r, &plain, sizeof r)) << "mask " << mask;
  }
}

TEST(RecordFileOffset, FindsTheRecordWhereverDosLoadedTheProgram) {
  // Data segment 0656h paragraphs into the image, header 38h paragraphs, record at DS:0674h.
  for (uint16_t psp : {0x0060, 0x0800, 0x1234, 0x9000, 0xFA00 /* DS wraps past FFFFh */}) {
    Fake::Reset();
    Fake::machine().dataObjects[0x0674] = &LoadedRecord;
    Fake::machine().pspSegment = psp;
    Fake::machine().dataSegment = static_cast<uint16_t>(psp + 0x10 + 0x0656);
    EXPECT_EQ(RecordFileOffset(0x38), 0x6F54u) << "PSP " << std::hex << psp;
  }
}

// The offset is computed in integers; the record's place is specified as the paragraph distance
// converted to a Float48, multiplied by 16.0 and rounded to the nearest. Both give the same bits
// for every distance there is, the wrap of the 16-bit sum past FFFFh among them.
TEST(RecordFileOffset, EqualsTheFloat48ProductForEveryParagraphDistance) {
  const Float48 sixteen = {{0x85, 0, 0, 0, 0, 0}};  // 1.0 x 2^(133 - 129)
  constexpr uint16_t kRecordDataOffset = 0x0020, kHeaderParagraphs = 2, kPsp = 0x0100;
  Fake::Reset();
  Fake::machine().dataObjects[kRecordDataOffset] = &LoadedRecord;
  Fake::machine().pspSegment = kPsp;
  for (uint32_t p = 0; p <= 0xFFFF; ++p) {
    // DS - PSP - 10h + header = p, modulo 10000h.
    Fake::machine().dataSegment = static_cast<uint16_t>(p + kPsp + 0x10 - kHeaderParagraphs);
    Float48 bytes;
    Fields::Float48FromInteger(static_cast<int32_t>(p), bytes);
    bool overflow = false;
    Fields::Float48Multiply(bytes, sixteen, bytes, overflow);
    int32_t product;
    Fields::Float48Round(bytes, product);
    ASSERT_FALSE(overflow);
    ASSERT_EQ(RecordFileOffset(kHeaderParagraphs),
              static_cast<uint32_t>(product) + kRecordDataOffset)
        << "paragraph distance " << std::hex << p;
  }
}

TEST(InfectedCopyName, ReplacesTheExtensionOfTheFileNameOnly) {
  struct Case {
    std::string path, copy;
  } cases[] = {
      {"D:\\GAMES\\DEMO.EXE", "D:\\GAMES\\DEMO.VIR"},
      {"D:\\V1.2\\DEMO.EXE", "D:\\V1.2\\DEMO.VIR"},
      {"D:\\GAMES\\DEMO", "D:\\GAMES\\DEMO.VIR"},
      {"D:\\V1.2\\DEMO", "D:\\V1.2\\DEMO.VIR"},
      {"D:/V1.2/DEMO", "D:/V1.2/DEMO.VIR"},
      {"A.B:DEMO", "A.B:DEMO.VIR"},
      {"DEMO.EXE", "DEMO.VIR"},
      {"DEMO.", "DEMO.VIR"},
      {"DEMO.TAR.EXE", "DEMO.TAR.VIR"},
      {"C:\\DEMO.E", "C:\\DEMO.VIR"},
      {"C:\\ДЕМО.EXE", "C:\\ДЕМО.VIR"},
      {"", ".VIR"},
  };
  for (const Case& c : cases) {
    CountedString name;
    InfectedCopyName(Counted(c.path), name);
    EXPECT_EQ(Text(name), c.copy) << "path " << c.path;
  }
}

TEST(InfectedCopyName, KeepsAtMost255Bytes) {
  CountedString name;
  InfectedCopyName(Counted(std::string(253, 'A')), name);
  EXPECT_EQ(name.length, 255);
}

}  // namespace
