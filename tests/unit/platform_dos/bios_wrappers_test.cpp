// The BIOS wrappers at register level: for each one, which registers go in and which come out.
#include <gtest/gtest.h>

#include <string>

#include "ScriptedGate.h"
#include "platform/Bios.h"
#include "platform/host/FakeMachine.h"

namespace {

using ScriptedGate::Answer;
using ScriptedGate::Block;
using ScriptedGate::Calls;
using ScriptedGate::ExpectOneCall;

constexpr uint8_t kVideo = 0x10;
constexpr uint8_t kEquipment = 0x11;
constexpr uint8_t kSystem = 0x15;
constexpr uint8_t kKeyboard = 0x16;

class BiosWrappers : public ::testing::Test {
 protected:
  void SetUp() override { ScriptedGate::Reset(); }
};

TEST_F(BiosWrappers, KeyboardCallsReadTheKeyInAxAndTheWaitingKeyFromTheZeroFlag) {
  ScriptedGate::Script([](Registers& r) { r.ax = 0x1E61; });
  EXPECT_EQ(Bios::ReadKeystroke(), 0x1E61);
  ExpectOneCall(kKeyboard, Block([](Registers& r) { r.ah = 0x00; }), "read");

  struct Case {
    const char* name;
    Answer answer;
    bool waiting;
  } cases[] = {
      {"zero flag clear: a key waits", [](Registers& r) { r.ax = 0x011B; }, true},
      {"zero flag set: none", [](Registers& r) { r.flags |= kZeroFlag; }, false},
  };
  for (const Case& c : cases) {
    SetUp();
    ScriptedGate::Script(c.answer);
    EXPECT_EQ(Bios::KeystrokeWaiting(), c.waiting) << c.name;
    ExpectOneCall(kKeyboard, Block([](Registers& r) { r.ah = 0x01; }), c.name);
  }
}

TEST_F(BiosWrappers, WaitPassesCxDxAndPointsEsSiAtZeroedDescriptors) {
  Bios::Wait(0x0001, 0x86A0);
  ASSERT_EQ(Calls().size(), 1u);
  const uint16_t si = Calls()[0].in.si;
  ExpectOneCall(kSystem, Block([si](Registers& r) {
                  r.ah = 0x86;
                  r.cx = 0x0001;
                  r.dx = 0x86A0;
                  r.si = si;  // ES is our data segment already
                }),
                "wait");
  // What DOSBox's block move would read there: 48 zero bytes.
  const auto* table = static_cast<const uint8_t*>(Fake::DataObjectAt(si));
  ASSERT_NE(table, nullptr);
  for (int i = 0; i < 48; ++i) EXPECT_EQ(table[i], 0) << i;
}

TEST_F(BiosWrappers, CursorCallsPassThePageInBhAndThePositionInDhDl) {
  Bios::SetCursorPosition(1, 24, 79);
  ExpectOneCall(kVideo, Block([](Registers& r) {
                  r.ah = 0x02;
                  r.bh = 1;
                  r.dh = 24;
                  r.dl = 79;
                }),
                "set");

  SetUp();
  ScriptedGate::Script([](Registers& r) {
    r.dx = 0x0C27;  // row 12, column 39
    r.cx = 0x0607;  // the cursor's shape, not asked for
  });
  uint8_t row = 0, column = 0;
  Bios::GetCursorPosition(0, row, column);
  EXPECT_EQ(row, 12);
  EXPECT_EQ(column, 39);
  ExpectOneCall(kVideo, Block([](Registers& r) { r.ah = 0x03; }), "get");
}

TEST_F(BiosWrappers, ModeCallsPassAndReadTheModeInAl) {
  struct SetCase {
    uint8_t mode;
  } sets[] = {{0x03}, {0x06}, {0x04}};
  for (const SetCase& c : sets) {
    SetUp();
    Bios::SetVideoMode(c.mode);
    ExpectOneCall(kVideo, Block([&](Registers& r) {
                    r.ah = 0x00;
                    r.al = c.mode;
                  }),
                  "set " + std::to_string(c.mode));
  }

  struct GetCase {
    const char* name;
    uint16_t ax;
    uint8_t mode, columns;
  } gets[] = {
      {"text mode", 0x5003, 0x03, 80},
      {"graphics mode", 0x5006, 0x06, 80},
      {"bit 7 (set without clearing) is masked off", 0x2884, 0x04, 40},
  };
  for (const GetCase& c : gets) {
    SetUp();
    ScriptedGate::Script([&](Registers& r) {
      r.ax = c.ax;
      r.bh = 0;  // the active page
    });
    uint8_t mode = 0xEE, columns = 0xEE;
    Bios::GetVideoMode(mode, columns);
    EXPECT_EQ(mode, c.mode) << c.name;
    EXPECT_EQ(columns, c.columns) << c.name;
    ExpectOneCall(kVideo, Block([](Registers& r) { r.ah = 0x0F; }), c.name);
  }
}

TEST_F(BiosWrappers, PalettePassesTheSubfunctionInBhAndTheValueInBl) {
  struct Case {
    uint8_t which, value;
  } cases[] = {{0x00, 0x1F}, {0x01, 0x01}, {0x01, 0x00}};
  for (const Case& c : cases) {
    SetUp();
    Bios::SetColourPalette(c.which, c.value);
    ExpectOneCall(kVideo, Block([&](Registers& r) {
                    r.ah = 0x0B;
                    r.bh = c.which;
                    r.bl = c.value;
                  }),
                  std::to_string(c.which) + "/" + std::to_string(c.value));
  }
}

TEST_F(BiosWrappers, DisplayCombinationIsSupportedOnlyWhenAlComesBackAs1Ah) {
  struct Case {
    const char* name;
    Answer answer;
    bool supported;
    uint8_t active;
  } cases[] = {
      {"VGA with colour display",
       [](Registers& r) {
         r.al = 0x1A;
         r.bx = 0x0008;
       },
       true, 0x08},
      {"CGA adapter, BH holds the inactive one",
       [](Registers& r) {
         r.al = 0x1A;
         r.bx = 0x0702;
       },
       true, 0x02},
      {"no VGA BIOS: AL unchanged", [](Registers&) {}, false, 0xEE},
      {"no VGA BIOS: AL changed otherwise", [](Registers& r) { r.al = 0x12; }, false, 0xEE},
  };
  for (const Case& c : cases) {
    SetUp();
    ScriptedGate::Script(c.answer);
    uint8_t active = 0xEE;
    EXPECT_EQ(Bios::DisplayCombination(active), c.supported) << c.name;
    EXPECT_EQ(active, c.active) << c.name;
    ExpectOneCall(kVideo, Block([](Registers& r) { r.ax = 0x1A00; }), c.name);
  }
}

TEST_F(BiosWrappers, EgaInformationAsksWithBl10hAndTakesAnUnchangedBlAsNoEga) {
  struct Case {
    const char* name;
    Answer answer;
    bool ega;
    uint8_t memory, mono;
  } cases[] = {
      {"no EGA BIOS: BL kept", [](Registers&) {}, false, 0xEE, 0xEE},
      {"no EGA BIOS, BH changed: BL still decides", [](Registers& r) { r.bh = 0x01; }, false, 0xEE,
       0xEE},
      {"EGA colour, 256 KiB",
       [](Registers& r) {
         r.bh = 0x00;
         r.bl = 0x03;
         r.cx = 0x0009;
       },
       true, 0x03, 0x00},
      {"EGA mono, 64 KiB",
       [](Registers& r) {
         r.bh = 0x01;
         r.bl = 0x00;
       },
       true, 0x00, 0x01},
  };
  for (const Case& c : cases) {
    SetUp();
    ScriptedGate::Script(c.answer);
    uint8_t memory = 0xEE, mono = 0xEE;
    EXPECT_EQ(Bios::EgaInformation(memory, mono), c.ega) << c.name;
    EXPECT_EQ(memory, c.memory) << c.name;
    EXPECT_EQ(mono, c.mono) << c.name;
    ExpectOneCall(kVideo, Block([](Registers& r) {
                    r.ah = 0x12;
                    r.bl = 0x10;
                  }),
                  c.name);
  }
}

TEST_F(BiosWrappers, EquipmentListIsAx) {
  ScriptedGate::Script([](Registers& r) { r.ax = 0x4427; });
  EXPECT_EQ(Bios::EquipmentList(), 0x4427);
  ExpectOneCall(kEquipment, Block([](Registers&) {}), "equipment");
}

}  // namespace
