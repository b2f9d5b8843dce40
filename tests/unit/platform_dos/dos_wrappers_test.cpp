// The INT 21h wrappers at register level: for each one, which registers go in and how what DOS
// returns (registers and carry) comes out.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ScriptedGate.h"
#include "platform/Dos.h"
#include "platform/MemoryModel.h"
#include "platform/host/FakeMachine.h"

namespace {

using ScriptedGate::Answer;
using ScriptedGate::Block;
using ScriptedGate::Calls;

constexpr uint8_t kDos = 0x21;

// DOS's error return: carry set, the error code in AX.
Answer Fails(uint16_t error) {
  return [error](Registers& r) {
    r.flags |= kCarryFlag;
    r.ax = error;
  };
}
const Answer kNothing = [](Registers&) {};

CountedString Counted(const std::string& s) {
  CountedString c{};
  AssignText(c, reinterpret_cast<const uint8_t*>(s.data()), static_cast<unsigned>(s.size()));
  return c;
}

class DosWrappers : public ::testing::Test {
 protected:
  void SetUp() override { ScriptedGate::Reset(); }
  // Exactly one INT 21h went out, with exactly the block `in`.
  void ExpectCall(const Registers& in, const std::string& name) {
    ScriptedGate::ExpectOneCall(kDos, in, name);
  }
  const Registers& In() { return Calls().at(0).in; }
};

TEST_F(DosWrappers, OpenFilePassesTheAccessInAlAndAnAsciizPathInDsDx) {
  struct Case {
    const char* name;
    std::string path;
    uint8_t access;
    Answer answer;
    bool ok;
    Dos::Handle handle;
  } cases[] = {
      {"opened for reading", "C:\\GAMES\\DEMO.EXE", Dos::kAccessRead,
       [](Registers& r) { r.ax = 5; }, true, 5},
      {"opened for both", "DEMO.EXE", Dos::kAccessReadWrite, [](Registers& r) { r.ax = 9; }, true,
       9},
      {"file not found", "NONE.EXE", Dos::kAccessRead, Fails(2), false, 0xEEEE},
      {"255-byte path", std::string(255, 'P'), Dos::kAccessRead, [](Registers& r) { r.ax = 5; },
       true, 5},
  };
  for (const Case& c : cases) {
    SetUp();
    ScriptedGate::Script(c.answer);
    Dos::Handle handle = 0xEEEE;
    EXPECT_EQ(Dos::OpenFile(Counted(c.path), c.access, handle), c.ok) << c.name;
    EXPECT_EQ(handle, c.handle) << c.name;
    const uint16_t dx = In().dx;
    ExpectCall(Block([&](Registers& r) {
                 r.ah = 0x3D;
                 r.al = c.access;
                 r.dx = dx;
               }),
               c.name);
    EXPECT_EQ(ScriptedGate::TextAt(dx), c.path) << c.name;
  }
}

TEST_F(DosWrappers, CreateFileAsksForNormalAttributesInCx) {
  struct Case {
    const char* name;
    Answer answer;
    bool ok;
    Dos::Handle handle;
  } cases[] = {
      {"created", [](Registers& r) { r.ax = 6; }, true, 6},
      {"access denied", Fails(5), false, 0xEEEE},
  };
  for (const Case& c : cases) {
    SetUp();
    ScriptedGate::Script(c.answer);
    Dos::Handle handle = 0xEEEE;
    EXPECT_EQ(Dos::CreateFile(Counted("DEMO.VIR"), handle), c.ok) << c.name;
    EXPECT_EQ(handle, c.handle) << c.name;
    const uint16_t dx = In().dx;
    ExpectCall(Block([&](Registers& r) {
                 r.ah = 0x3C;
                 r.cx = 0;
                 r.dx = dx;
               }),
               c.name);
    EXPECT_EQ(ScriptedGate::TextAt(dx), "DEMO.VIR") << c.name;
  }
}

TEST_F(DosWrappers, CreateNewFileIsFunction5BhAndFailsOnATakenName) {
  for (bool ok : {true, false}) {
    SetUp();
    ScriptedGate::Script(ok ? Answer([](Registers& r) { r.ax = 7; }) : Fails(80));
    Dos::Handle handle = 0xEEEE;
    EXPECT_EQ(Dos::CreateNewFile(Counted("C:\\DEMO.$$$"), handle), ok);
    EXPECT_EQ(handle, ok ? 7 : 0xEEEE);
    const uint16_t dx = In().dx;
    ExpectCall(Block([&](Registers& r) {
                 r.ah = 0x5B;
                 r.cx = 0;
                 r.dx = dx;
               }),
               "create new");
    EXPECT_EQ(ScriptedGate::TextAt(dx), "C:\\DEMO.$$$");
  }
}

// DOS writes the name it made up behind the folder's, in the caller's buffer: the whole path
// comes back. A folder without room for a 12-character name behind it is never handed over.
TEST_F(DosWrappers, CreateUniqueFileIsFunction5AhAndGivesBackTheWholePath) {
  struct Case {
    const char* name;
    std::string folder;
    Answer answer;
    bool ok;
    std::string path;
    bool called;
  } cases[] = {
      {"made up", "C:\\GAMES\\",
       [](Registers& r) {
         char* text = const_cast<char*>(static_cast<const char*>(Fake::DataObjectAt(r.dx)));
         std::strcpy(text + std::strlen(text), "A1B2C3D4");
         r.ax = 8;
       },
       true, "C:\\GAMES\\A1B2C3D4", true},
      {"refused", "C:\\GAMES\\", Fails(5), false, "C:\\GAMES\\", true},
      {"243-byte folder", std::string(242, 'F') + "\\", Fails(3), false,
       std::string(242, 'F') + "\\", true},
      {"244-byte folder", std::string(243, 'F') + "\\", kNothing, false,
       std::string(243, 'F') + "\\", false},
  };
  for (const Case& c : cases) {
    SetUp();
    ScriptedGate::Script(c.answer);
    Dos::Handle handle = 0xEEEE;
    CountedString path = Counted(c.folder);
    EXPECT_EQ(Dos::CreateUniqueFile(path, handle), c.ok) << c.name;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(path.chars), path.length), c.path)
        << c.name;
    EXPECT_EQ(handle, c.ok ? 8 : 0xEEEE) << c.name;
    if (!c.called) {
      EXPECT_TRUE(Calls().empty()) << c.name;
      continue;
    }
    const uint16_t dx = In().dx;
    ExpectCall(Block([&](Registers& r) {
                 r.ah = 0x5A;
                 r.cx = 0;
                 r.dx = dx;
               }),
               c.name);
  }
}

TEST_F(DosWrappers, DeleteAndRenameHandOverAsciizNamesInDsDxAndEsDi) {
  for (bool ok : {true, false}) {
    SetUp();
    if (!ok) ScriptedGate::Script(Fails(2));
    EXPECT_EQ(Dos::DeleteFile(Counted("DEMO.VIR")), ok);
    const uint16_t dx = In().dx;
    ExpectCall(Block([&](Registers& r) {
                 r.ah = 0x41;
                 r.dx = dx;
               }),
               "delete");
    EXPECT_EQ(ScriptedGate::TextAt(dx), "DEMO.VIR");
  }
  for (bool ok : {true, false}) {
    SetUp();
    if (!ok) ScriptedGate::Script(Fails(5));
    EXPECT_EQ(Dos::RenameFile(Counted("C:\\DEMO.$$$"), Counted("C:\\DEMO.VIR")), ok);
    const uint16_t dx = In().dx, di = In().di;
    ExpectCall(Block([&](Registers& r) {
                 r.ah = 0x56;
                 r.dx = dx;
                 r.di = di;
               }),
               "rename");
    // Two names at once: neither may overwrite the other.
    EXPECT_EQ(ScriptedGate::TextAt(dx), "C:\\DEMO.$$$");
    EXPECT_EQ(ScriptedGate::TextAt(di), "C:\\DEMO.VIR");
  }
}

TEST_F(DosWrappers, TransfersPassHandleCountAndBufferAndReturnTheCountDone) {
  static uint8_t buffer[64];
  const uint16_t data = MemoryModel::DataSegment();
  const uint16_t offset = MemoryModel::DataOffset(buffer);
  struct Case {
    const char* name;
    uint16_t (*transfer)(Dos::Handle, uint16_t);
    uint8_t function;
    uint16_t segment, offset;
    Answer answer;
    uint16_t result;
  } cases[] = {
      {"read, all", [](Dos::Handle h, uint16_t n) { return Dos::ReadFile(h, buffer, n); }, 0x3F,
       data, offset, [](Registers& r) { r.ax = r.cx; }, 64},
      {"read, short at the end",
       [](Dos::Handle h, uint16_t n) { return Dos::ReadFile(h, buffer, n); }, 0x3F, data, offset,
       [](Registers& r) { r.ax = 10; }, 10},
      {"read, error", [](Dos::Handle h, uint16_t n) { return Dos::ReadFile(h, buffer, n); }, 0x3F,
       data, offset, Fails(6), 0},
      {"read far", [](Dos::Handle h, uint16_t n) { return Dos::ReadFileFar(h, 0x5000, n); }, 0x3F,
       0x5000, 0, [](Registers& r) { r.ax = r.cx; }, 64},
      {"write, all", [](Dos::Handle h, uint16_t n) { return Dos::WriteFile(h, buffer, n); }, 0x40,
       data, offset, [](Registers& r) { r.ax = r.cx; }, 64},
      {"write, disk full is a short count, not a carry",
       [](Dos::Handle h, uint16_t n) { return Dos::WriteFile(h, buffer, n); }, 0x40, data, offset,
       [](Registers& r) { r.ax = 3; }, 3},
      {"write, write-protected",
       [](Dos::Handle h, uint16_t n) { return Dos::WriteFile(h, buffer, n); }, 0x40, data, offset,
       Fails(83), 0},
      {"write far", [](Dos::Handle h, uint16_t n) { return Dos::WriteFileFar(h, 0x6000, n); }, 0x40,
       0x6000, 0, [](Registers& r) { r.ax = r.cx; }, 64},
  };
  for (const Case& c : cases) {
    SetUp();
    ScriptedGate::Script(c.answer);
    EXPECT_EQ(c.transfer(7, 64), c.result) << c.name;
    ExpectCall(Block([&](Registers& r) {
                 r.ah = c.function;
                 r.bx = 7;
                 r.cx = 64;
                 r.ds = c.segment;
                 r.dx = c.offset;
               }),
               c.name);
  }
}

TEST_F(DosWrappers, SeekSplitsTheOffsetIntoCxDxAndJoinsDxAxIntoThePosition) {
  struct Case {
    const char* name;
    uint8_t method;
    int32_t offset;
    uint16_t cx, dx;
    Answer answer;
    bool ok;
    uint32_t position;
  } cases[] = {
      {"from the start, high and low words", Dos::kSeekFromStart, 0x12345678, 0x1234, 0x5678,
       [](Registers& r) {
         r.dx = 0x1234;
         r.ax = 0x5678;
       },
       true, 0x12345678},
      {"back from the end: a negative offset is two's complement in CX:DX", Dos::kSeekFromEnd, -2,
       0xFFFF, 0xFFFE,
       [](Registers& r) {
         r.dx = 0x0001;
         r.ax = 0x0000;
       },
       true, 0x00010000},
      {"where it is", Dos::kSeekFromCurrent, 0, 0, 0,
       [](Registers& r) {
         r.dx = 0;
         r.ax = 0x8000;
       },
       true, 0x8000},
      {"a low word with its top bit set stays in DX", Dos::kSeekFromStart, 0x0000FFFF, 0x0000,
       0xFFFF,
       [](Registers& r) {
         r.dx = 0;
         r.ax = 0xFFFF;
       },
       true, 0xFFFF},
      {"bad handle", Dos::kSeekFromStart, 16, 0, 16, Fails(6), false, 0xEEEEEEEE},
  };
  for (const Case& c : cases) {
    SetUp();
    ScriptedGate::Script(c.answer);
    uint32_t position = 0xEEEEEEEE;
    EXPECT_EQ(Dos::SeekFile(5, c.method, c.offset, position), c.ok) << c.name;
    EXPECT_EQ(position, c.position) << c.name;
    ExpectCall(Block([&](Registers& r) {
                 r.ah = 0x42;
                 r.al = c.method;
                 r.bx = 5;
                 r.cx = c.cx;
                 r.dx = c.dx;
               }),
               c.name);
  }
}

TEST_F(DosWrappers, HandleCallsPassTheHandleInBx) {
  struct Case {
    const char* name;
    Answer answer;
    bool ok;
    uint16_t info;
  } cases[] = {
      {"console", [](Registers& r) { r.dx = 0x80D3; }, true, 0x80D3},
      {"redirected to a file", [](Registers& r) { r.dx = 0x0002; }, true, 0x0002},
      {"bad handle", Fails(6), false, 0xEEEE},
  };
  for (const Case& c : cases) {
    SetUp();
    ScriptedGate::Script(c.answer);
    uint16_t info = 0xEEEE;
    EXPECT_EQ(Dos::DeviceInfo(Dos::kStdOut, info), c.ok) << c.name;
    EXPECT_EQ(info, c.info) << c.name;
    ExpectCall(Block([](Registers& r) {
                 r.ax = 0x4400;
                 r.bx = Dos::kStdOut;
               }),
               c.name);
  }
  for (bool ok : {true, false}) {
    SetUp();
    ScriptedGate::Script(ok ? kNothing : Fails(6));
    EXPECT_EQ(Dos::CloseFile(8), ok);
    ExpectCall(Block([](Registers& r) {
                 r.ah = 0x3E;
                 r.bx = 8;
               }),
               "close");
  }
}

TEST_F(DosWrappers, CommitFailsOnlyWhenDosKnowsTheCall) {
  struct Case {
    const char* name;
    Answer answer;
    bool ok;
  } cases[] = {
      {"written back", kNothing, true},
      {"write-protected disk, critical error failed", Fails(83), false},
      {"bad handle", Fails(6), false},
      {"DOS before 3.3: unknown call, the close writes back", Fails(1), true},
  };
  for (const Case& c : cases) {
    SetUp();
    ScriptedGate::Script(c.answer);
    EXPECT_EQ(Dos::CommitFile(7), c.ok) << c.name;
    ExpectCall(Block([](Registers& r) {
                 r.ah = 0x68;
                 r.bx = 7;
               }),
               c.name);
  }
}

TEST_F(DosWrappers, MajorVersionIsAl) {
  struct Case {
    uint16_t ax;
    uint8_t major;
  } cases[] = {{0x1E03, 3}, {0x0005, 5}, {0x0002, 2}, {0x0A07, 7}};
  for (const Case& c : cases) {
    SetUp();
    ScriptedGate::Script([&](Registers& r) {
      r.ax = c.ax;
      r.bx = 0xFD00;  // the OEM number, not asked for
    });
    EXPECT_EQ(Dos::MajorVersion(), c.major) << std::hex << c.ax;
    ExpectCall(Block([](Registers& r) { r.ah = 0x30; }), "version");
  }
}

TEST_F(DosWrappers, ProcessAndClockCallsReadTheirAnswerRegisters) {
  ScriptedGate::Script([](Registers& r) { r.bx = 0x0812; });
  EXPECT_EQ(Dos::PspSegment(), 0x0812);
  ExpectCall(Block([](Registers& r) { r.ah = 0x62; }), "PSP");

  SetUp();
  ScriptedGate::Script([](Registers& r) {
    r.cx = 0x170B;  // 23:11
    r.dx = 0x3B63;  // 59.99
  });
  uint8_t hours, minutes, seconds, hundredths;
  Dos::TimeOfDay(hours, minutes, seconds, hundredths);
  EXPECT_EQ(hours, 23);
  EXPECT_EQ(minutes, 11);
  EXPECT_EQ(seconds, 59);
  EXPECT_EQ(hundredths, 99);
  ExpectCall(Block([](Registers& r) { r.ah = 0x2C; }), "time");
}

TEST_F(DosWrappers, SetVectorPassesTheVectorInAlAndTheHandlerInDsDx) {
  Dos::SetVector(0x1F, 0xC000, 0x1234);
  ExpectCall(Block([](Registers& r) {
               r.ah = 0x25;
               r.al = 0x1F;
               r.ds = 0xC000;
               r.dx = 0x1234;
             }),
             "set vector");
}

TEST_F(DosWrappers, MemoryCallsPassParagraphsInBxAndBlocksInEs) {
  // The largest free block: DOS refuses FFFFh paragraphs and tells the largest in BX.
  ScriptedGate::Script([](Registers& r) {
    r.flags |= kCarryFlag;
    r.ax = 8;
    r.bx = 0x2345;
  });
  EXPECT_EQ(Dos::LargestFreeParagraphs(), 0x2345);
  ExpectCall(Block([](Registers& r) {
               r.ah = 0x48;
               r.bx = 0xFFFF;
             }),
             "largest");

  struct Case {
    const char* name;
    Answer answer;
    bool ok;
    uint16_t segment;
  } cases[] = {
      {"allocated", [](Registers& r) { r.ax = 0x3000; }, true, 0x3000},
      {"no memory", Fails(8), false, 0xEEEE},
  };
  for (const Case& c : cases) {
    SetUp();
    ScriptedGate::Script(c.answer);
    uint16_t segment = 0xEEEE;
    EXPECT_EQ(Dos::AllocateParagraphs(0x40, segment), c.ok) << c.name;
    EXPECT_EQ(segment, c.segment) << c.name;
    ExpectCall(Block([](Registers& r) {
                 r.ah = 0x48;
                 r.bx = 0x40;
               }),
               c.name);
  }

  SetUp();
  Dos::FreeParagraphs(0x3000);
  ExpectCall(Block([](Registers& r) {
               r.ah = 0x49;
               r.es = 0x3000;
             }),
             "free");

  for (bool ok : {true, false}) {
    SetUp();
    ScriptedGate::Script(ok ? kNothing : Fails(8));
    EXPECT_EQ(Dos::ResizeParagraphs(0x0800, 0x0456), ok);
    ExpectCall(Block([](Registers& r) {
                 r.ah = 0x4A;
                 r.es = 0x0800;
                 r.bx = 0x0456;
               }),
               "resize");
  }
}

TEST_F(DosWrappers, ExitPassesTheCodeInAl) {
  struct Ended {};
  for (uint8_t code : {0, 1, 250, 255}) {
    SetUp();
    ScriptedGate::Script([](Registers&) { throw Ended{}; });  // DOS never returns
    EXPECT_THROW(Dos::Exit(code), Ended);
    ExpectCall(Block([code](Registers& r) {
                 r.ah = 0x4C;
                 r.al = code;
               }),
               "exit " + std::to_string(code));
  }
}

}  // namespace
