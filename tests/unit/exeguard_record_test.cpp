// The protection record's masking and position, the switches and the copy's name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "exeguard/GuardInternal.h"
#include "exeguard/GuardRecord.h"
#include "platform/host/FakeMachine.h"
#include "test_text.h"

namespace {

using namespace ExeGuard;

TEST(UpperCaseCopy, RaisesOnlyLatinSmallLetters) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"/noanti", "/NOANTI"},
      {"MiXeD az", "MIXED AZ"},
      {"`{@[", "`{@["},                // the neighbours of a-z and A-Z
      {"абв эюя АБВ", "абв эюя АБВ"},  // CP866 letters stay as they are
      {std::string("\x80\xE0\xFF\x7F", 4), std::string("\x80\xE0\xFF\x7F", 4)},
  };
  for (const Case& c : cases) {
    CountedString upper;
    UpperCaseCopy(Counted(c.in), upper);
    EXPECT_EQ(Text(upper), c.out) << "input " << c.in;
  }
  CountedString same = Counted("in place /nocopy");
  UpperCaseCopy(same, same);
  EXPECT_EQ(Text(same), "IN PLACE /NOCOPY");
}

TEST(UpperCaseCopy, KeepsAllOf255Bytes) {
  CountedString text = Counted(std::string(255, 'q'));
  CountedString upper;
  UpperCaseCopy(text, upper);
  EXPECT_EQ(Text(upper), std::string(255, 'Q'));
}

TEST(ParseGuardSwitches, RecognisesWholeParametersInAnyCase) {
  struct Case {
    std::string tail;
    uint8_t anti, query, alarm, copy;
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
      {" /? /NOCOPY", 0, 0, 0, 1},  // the usage switch sets none of the four
  };
  for (const Case& c : cases) {
    Fake::Reset();
    Fake::machine().commandTail = c.tail;
    GuardSwitches s{1, 1, 1, 1, 1};
    ParseGuardSwitches(s);
    EXPECT_EQ(s.NoAnti, c.anti) << "tail [" << c.tail << "]";
    EXPECT_EQ(s.NoQuery, c.query) << "tail [" << c.tail << "]";
    EXPECT_EQ(s.NoAlarm, c.alarm) << "tail [" << c.tail << "]";
    EXPECT_EQ(s.NoCopy, c.copy) << "tail [" << c.tail << "]";
  }
}

TEST(ParseGuardSwitches, ReadsALongTailToItsLastByte) {
  Fake::Reset();
  Fake::machine().commandTail = std::string(119, ' ') + "/NOCOPY";  // 126 bytes
  GuardSwitches s{};
  ParseGuardSwitches(s);
  EXPECT_EQ(s.NoCopy, 1);
}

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

TEST(RecordFileOffset, MultipliesEveryParagraphDistanceExactly) {
  struct Case {
    uint16_t dsDistance, header;
    uint32_t expected;
  } cases[] = {
      {0x0000, 0x0000, 0x00000 + 0x20}, {0x0000, 0x0002, 0x00020 + 0x20},
      {0x0FFF, 0x0001, 0x10000 + 0x20}, {0xFFFE, 0x0001, 0xFFFF0 + 0x20},  // the largest p
      {0xFFFF, 0x0001, 0x00000 + 0x20},                                    // p wraps to 0
  };
  for (const Case& c : cases) {
    Fake::Reset();
    Fake::machine().dataObjects[0x0020] = &LoadedRecord;
    Fake::machine().pspSegment = 0x0100;
    Fake::machine().dataSegment = static_cast<uint16_t>(0x0110 + c.dsDistance);
    EXPECT_EQ(RecordFileOffset(c.header), c.expected)
        << std::hex << c.dsDistance << "+" << c.header;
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
