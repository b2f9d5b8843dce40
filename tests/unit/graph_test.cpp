// InitGraph, GraphResult, CloseGraph and GetGraphMode against the fake file system and BIOS.
#include "graph/Graph.h"

#include <gtest/gtest.h>

#include "cga_driver.h"
#include "graph/CurrentMode.h"
#include "platform/host/FakeMachine.h"
#include "test_text.h"

namespace {

class GraphTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Fake::Reset();
    Graph::SetUpGraphLibrary();
  }
  void PutDriver(std::vector<uint8_t> bytes, const std::string& path = "CGA.BGI") {
    Fake::machine().files[path].bytes = std::move(bytes);
  }
  // InitGraph(CGA, mode, path); returns GraphResult and checks the driver variable follows it.
  int16_t Init(int16_t mode = Graph::kCgaHi, const std::string& path = "") {
    int16_t driver = Graph::kCga;
    Graph::InitGraph(driver, mode, Counted(path));
    int16_t result = Graph::GraphResult();
    EXPECT_EQ(driver, result == Graph::kOk ? Graph::kCga : result);
    return result;
  }
};

TEST_F(GraphTest, EntersTheHighResolutionModeAndReturnsToTheNotedMode) {
  PutDriver(CgaDriverBytes());
  Fake::machine().videoMode = 7;
  EXPECT_EQ(Init(), Graph::kOk);
  EXPECT_EQ(Fake::machine().modeSets, std::vector<uint8_t>{6});
  EXPECT_EQ(Graph::GetGraphMode(), Graph::kCgaHi);
  ASSERT_NE(Graph::CurrentMode(), nullptr);
  EXPECT_EQ(Graph::CurrentMode()->width, 640);
  EXPECT_EQ(Graph::CurrentMode()->bitsPerPixel, 1);
  EXPECT_EQ(Fake::machine().blocks.size(), 1u) << "the driver stays loaded while in use";

  Graph::CloseGraph();
  EXPECT_EQ(Fake::machine().modeSets, (std::vector<uint8_t>{6, 7}));
  EXPECT_TRUE(Fake::machine().blocks.empty()) << "CloseGraph releases the driver's memory";
  EXPECT_EQ(Graph::CurrentMode(), nullptr);
  EXPECT_EQ(Graph::GraphResult(), Graph::kOk);
}

TEST_F(GraphTest, FourColourModesSelectTheirPalette) {
  PutDriver(CgaDriverBytes());
  EXPECT_EQ(Init(3), Graph::kOk);
  EXPECT_EQ(Fake::machine().modeSets, std::vector<uint8_t>{4});
  EXPECT_EQ(Fake::machine().paletteSets,
            (std::vector<std::pair<uint8_t, uint8_t>>{{1, 1}, {0, 0x10}}));
  EXPECT_EQ(Graph::CurrentMode()->bitsPerPixel, 2);
}

TEST_F(GraphTest, ResultIsReadOnce) {
  EXPECT_EQ(Init(), Graph::kFileNotFound);
  EXPECT_EQ(Graph::GraphResult(), Graph::kOk);
}

TEST_F(GraphTest, LooksOnlyWhereThePathSays) {
  PutDriver(CgaDriverBytes(), "C:\\BGI\\CGA.BGI");
  EXPECT_EQ(Init(Graph::kCgaHi, ""), Graph::kFileNotFound);
  EXPECT_EQ(Init(Graph::kCgaHi, "C:\\BGI"), Graph::kOk);
  Graph::CloseGraph();
  EXPECT_EQ(Init(Graph::kCgaHi, "C:\\BGI\\"), Graph::kOk);
}

// The program's folder comes from the environment: one so long that the driver's name would be
// cut short opens nothing, rather than a file whose name is what is left of it.
TEST_F(GraphTest, OpensNothingWhenTheDriversNameDoesNotFitBehindThePath) {
  struct Case {
    const char* what;
    std::string directory;
    bool opened;
  };
  const Case cases[] = {
      {"247 bytes, a separator and the name: 255", std::string(247, 'D'), true},
      {"248 bytes ending in a separator and the name: 255", std::string(247, 'D') + '\\', true},
      {"248 bytes, a separator and the name: 256", std::string(248, 'D'), false},
      {"255 bytes", std::string(255, 'D'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    const std::string file = c.directory + (c.directory.back() == '\\' ? "" : "\\") + "CGA.BGI";
    if (c.opened) PutDriver(CgaDriverBytes(), file);
    EXPECT_EQ(Init(Graph::kCgaHi, c.directory), c.opened ? Graph::kOk : Graph::kFileNotFound);
    EXPECT_EQ(Fake::machine().opened,
              c.opened ? std::vector<std::string>{file} : std::vector<std::string>{});
  }
}

TEST_F(GraphTest, RejectsUnusableDriverFilesAndLeavesTheScreenAlone) {
  struct Case {
    const char* what;
    void (*spoil)(std::vector<uint8_t>&);
    int16_t result;
  };
  const Case cases[] = {
      {"signature", [](std::vector<uint8_t>& b) { b[0] = 'X'; }, Graph::kInvalidDriver},
      {"version", [](std::vector<uint8_t>& b) { b[4] = 2; }, Graph::kInvalidVersion},
      {"truncated", [](std::vector<uint8_t>& b) { b.pop_back(); }, Graph::kInvalidDriver},
      {"extra byte", [](std::vector<uint8_t>& b) { b.push_back(0); }, Graph::kInvalidDriver},
      {"size field", [](std::vector<uint8_t>& b) { b[6] += 16; }, Graph::kInvalidDriver},
      {"checksum", [](std::vector<uint8_t>& b) { b[20] ^= 1; }, Graph::kInvalidDriver},
      {"empty file", [](std::vector<uint8_t>& b) { b.clear(); }, Graph::kInvalidDriver},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fake::Reset();
    Graph::SetUpGraphLibrary();
    std::vector<uint8_t> bytes = CgaDriverBytes();
    c.spoil(bytes);
    PutDriver(bytes);
    EXPECT_EQ(Init(), c.result);
    EXPECT_TRUE(Fake::machine().modeSets.empty());
    EXPECT_TRUE(Fake::machine().blocks.empty());
    EXPECT_TRUE(Fake::machine().handles.empty()) << "the driver file is closed";
  }
}

// A driver file with a correct checksum is still refused (-4) when any of its mode records, the
// mode asked for or another, describes memory the drawing code cannot address: no bank, bits a
// pixel other than 1 or 2, no pixels, a row too short for its pixels, or more than one 64 KiB
// segment; or memory other than the CGA's, or a BIOS mode that is not a CGA graphics mode with
// that many bits a pixel. The record's last byte may end the segment exactly.
TEST_F(GraphTest, ValidatesEveryModeRecord) {
  enum Field {
    kBiosMode = 0,
    kBits = 2,
    kBanks = 3,
    kWidth = 4,
    kHeight = 6,
    kVideoSegment = 8,
    kBytesPerRow = 10,
    kBankSize = 12
  };
  struct Change {
    int record;  // 0-3: four-colour modes, 4: the 640x200 mode InitGraph asks for
    Field field;
    uint16_t value;
  };
  struct Case {
    const char* what;
    std::vector<Change> changes;
    int16_t result;
  };
  const Case cases[] = {
      {"0 banks in the mode asked for", {{4, kBanks, 0}}, Graph::kInvalidDriver},
      {"0 banks in another mode", {{0, kBanks, 0}}, Graph::kInvalidDriver},
      {"0 bits a pixel", {{1, kBits, 0}}, Graph::kInvalidDriver},
      {"3 bits a pixel", {{4, kBits, 3}}, Graph::kInvalidDriver},
      {"8 bits a pixel", {{2, kBits, 8}}, Graph::kInvalidDriver},
      {"no width", {{3, kWidth, 0}}, Graph::kInvalidDriver},
      {"no height", {{4, kHeight, 0}}, Graph::kInvalidDriver},
      {"a row one byte too short", {{4, kBytesPerRow, 79}}, Graph::kInvalidDriver},
      {"a two-bit row one byte too short", {{0, kBytesPerRow, 79}}, Graph::kInvalidDriver},
      {"rows past 64 KiB", {{4, kBytesPerRow, 656}}, Graph::kInvalidDriver},
      {"banks past 64 KiB", {{0, kBankSize, 0xF000}}, Graph::kInvalidDriver},
      {"exactly 64 KiB", {{0, kBanks, 1}, {0, kHeight, 256}, {0, kBytesPerRow, 256}}, Graph::kOk},
      {"one byte more",
       {{0, kBanks, 1}, {0, kHeight, 256}, {0, kBytesPerRow, 257}},
       Graph::kInvalidDriver},
      {"one bank, a row that just holds its pixels",
       {{4, kBanks, 1}, {4, kBytesPerRow, 80}},
       Graph::kOk},
      {"memory at A000h", {{4, kVideoSegment, 0xA000}}, Graph::kInvalidDriver},
      {"memory at 0000h, under the interrupt vectors",
       {{0, kVideoSegment, 0}},
       Graph::kInvalidDriver},
      {"a text mode of the BIOS", {{4, kBiosMode, 3}}, Graph::kInvalidDriver},
      {"a BIOS mode with bit 7 set", {{4, kBiosMode, 0x86}}, Graph::kInvalidDriver},
      {"two bits a pixel in mode 6", {{0, kBiosMode, 6}}, Graph::kInvalidDriver},
      {"one bit a pixel in mode 4", {{4, kBiosMode, 4}}, Graph::kInvalidDriver},
      {"the grey four-colour mode", {{0, kBiosMode, 5}}, Graph::kOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fake::Reset();
    Graph::SetUpGraphLibrary();
    std::vector<uint8_t> bytes = CgaDriverBytes();
    for (const Change& change : c.changes) {
      size_t at =
          sizeof(Graph::DriverHeader) + change.record * sizeof(Graph::DriverMode) + change.field;
      bytes[at] = uint8_t(change.value);
      if (change.field >= kWidth) bytes[at + 1] = uint8_t(change.value >> 8);
    }
    uint16_t sum = 0;  // the checksum made right again
    for (size_t i = sizeof(Graph::DriverHeader); i < bytes.size(); ++i)
      sum = uint16_t(sum + bytes[i]);
    bytes[10] = uint8_t(sum), bytes[11] = uint8_t(sum >> 8);
    PutDriver(bytes);
    EXPECT_EQ(Init(), c.result);
    EXPECT_EQ(Fake::machine().modeSets.empty(), c.result != Graph::kOk);
    EXPECT_EQ(Fake::machine().blocks.size(), c.result == Graph::kOk ? 1u : 0u);
    EXPECT_TRUE(Fake::machine().handles.empty()) << "the driver file is closed";
  }
}

TEST_F(GraphTest, NotEnoughMemoryForTheDriver) {
  PutDriver(CgaDriverBytes());
  Fake::machine().freeParagraphs = 2;
  EXPECT_EQ(Init(), Graph::kNoLoadMem);
  EXPECT_TRUE(Fake::machine().modeSets.empty());
}

TEST_F(GraphTest, UnknownModeAndDriver) {
  PutDriver(CgaDriverBytes());
  EXPECT_EQ(Init(5), Graph::kInvalidMode);
  EXPECT_EQ(Init(-1), Graph::kInvalidMode);
  EXPECT_TRUE(Fake::machine().blocks.empty());
  int16_t driver = Graph::kEga, mode = 0;
  Graph::InitGraph(driver, mode, Counted(""));
  EXPECT_EQ(Graph::GraphResult(), Graph::kInvalidDriver);
  EXPECT_TRUE(Fake::machine().modeSets.empty());
}

TEST_F(GraphTest, NeedsAnAdapterThatShowsTheCgaModes) {
  struct Case {
    const char* what;
    void (*adapter)(Fake::Machine&);
    int16_t result;
  };
  const Case cases[] = {
      {"CGA", [](Fake::Machine&) {}, Graph::kOk},
      {"EGA", [](Fake::Machine& m) { m.hasEgaBios = true, m.equipment = 0; }, Graph::kOk},
      {"VGA",
       [](Fake::Machine& m) { m.hasVgaBios = true, m.displayCombination = 8, m.hasEgaBios = true; },
       Graph::kOk},
      {"MCGA", [](Fake::Machine& m) { m.hasVgaBios = true, m.displayCombination = 0x0C; },
       Graph::kOk},
      {"MDA or Hercules", [](Fake::Machine& m) { m.equipment = 0x0030; }, Graph::kNotDetected},
      {"EGA on a mono display", [](Fake::Machine& m) { m.hasEgaBios = true, m.egaMono = 1; },
       Graph::kNotDetected},
      {"no display in the switches, no EGA BIOS", [](Fake::Machine& m) { m.equipment = 0; },
       Graph::kNotDetected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    PutDriver(CgaDriverBytes());
    c.adapter(Fake::machine());
    Fake::machine().videoMode = 7;
    EXPECT_EQ(Init(), c.result);
    if (c.result == Graph::kOk) continue;
    EXPECT_TRUE(Fake::machine().modeSets.empty()) << "the screen is left alone";
    EXPECT_TRUE(Fake::machine().blocks.empty());
    EXPECT_TRUE(Fake::machine().handles.empty());
    EXPECT_EQ(Graph::CurrentMode(), nullptr);
  }
}

TEST_F(GraphTest, CloseWithoutInitChangesNothing) {
  Graph::CloseGraph();
  EXPECT_EQ(Graph::GraphResult(), Graph::kNoInitGraph);
  EXPECT_TRUE(Fake::machine().modeSets.empty());
  EXPECT_EQ(Graph::GetGraphMode(), Graph::kNoInitGraph);
}

}  // namespace
