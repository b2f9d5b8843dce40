// InitGraph, GraphResult, CloseGraph and GetGraphMode against the fake file system and BIOS.
#include <gtest/gtest.h>

#include "cga_driver.h"
#include "graph/CurrentMode.h"
#include "graph/Graph.h"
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

TEST_F(GraphTest, CloseWithoutInitChangesNothing) {
  Graph::CloseGraph();
  EXPECT_EQ(Graph::GraphResult(), Graph::kNoInitGraph);
  EXPECT_TRUE(Fake::machine().modeSets.empty());
  EXPECT_EQ(Graph::GetGraphMode(), Graph::kNoInitGraph);
}

}  // namespace
