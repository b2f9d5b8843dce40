// PutImage on the fake CGA frame buffer: where the bits land in both layouts, XOR and copy, and
// which images the screen's edges cut or refuse.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "cga_screen.h"
#include "graph/Graph.h"

namespace {

using CgaScreen::Frame;
using CgaScreen::Pixel;

struct Layout {
  const char* name;
  int16_t mode;
  int bits;
  int width;  // pixels
};
void PrintTo(const Layout& layout, std::ostream* os) { *os << layout.name; }
constexpr Layout kHigh{"640x200", Graph::kCgaHi, 1, 640};
constexpr Layout kFour{"320x200", Graph::kCgaC0, 2, 320};

// An image in the library's layout: width - 1, height - 1, then rows padded to whole bytes.
struct Image {
  int width, height, bits;
  std::vector<uint8_t> bytes;
  int RowBytes() const { return (width * bits + 7) / 8; }
  uint16_t Size() const { return uint16_t(bytes.size()); }
  int At(int x, int y) const {
    int bit = x * bits;
    return (bytes[4 + y * RowBytes() + bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
  }
};

// Random pixels, and every padding bit set, so that drawing the padding shows.
Image RandomImage(int width, int height, int bits, std::mt19937& random) {
  Image image{width, height, bits, {}};
  image.bytes = {uint8_t(width - 1), uint8_t((width - 1) >> 8), uint8_t(height - 1),
                 uint8_t((height - 1) >> 8)};
  for (int i = 0; i < height * image.RowBytes(); ++i) image.bytes.push_back(uint8_t(random()));
  for (int y = 0; y < height; ++y)
    image.bytes[4 + (y + 1) * image.RowBytes() - 1] |=
        uint8_t((1u << (image.RowBytes() * 8 - width * bits)) - 1);
  return image;
}

std::vector<uint8_t> RandomFrame(std::mt19937& random) {
  std::vector<uint8_t> frame(CgaScreen::kFrameSize);
  for (uint8_t& b : frame) b = uint8_t(random());
  return frame;
}

class PutImageTest : public ::testing::TestWithParam<Layout> {
 protected:
  void SetUp() override {
    Fake::Reset();
    CgaScreen::Enter(GetParam().mode);
  }
};

TEST(PutImageBits, LandInTheInterleavedBanksLeftmostPixelHighest) {
  struct Case {
    const char* what;
    int16_t mode, x, y;
    std::vector<uint8_t> image;
    std::vector<std::pair<size_t, uint8_t>> bytes;  // what the frame holds afterwards
  } cases[] = {
      {"8x2 at row 7: odd bank, then even",
       Graph::kCgaHi,
       8,
       7,
       {7, 0, 1, 0, 0xFF, 0x81},
       {{0x2000 + 3 * 80 + 1, 0xFF}, {4 * 80 + 1, 0x81}}},
      {"colours 3, 2, 1, 0 from the left",
       Graph::kCgaC0,
       4,
       1,
       {3, 0, 0, 0, 0b11100100},
       {{0x2000 + 1, 0b11100100}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fake::Reset();
    CgaScreen::Enter(c.mode);
    Graph::PutImage(c.x, c.y, c.image.data(), uint16_t(c.image.size()), Graph::kXorPut);
    std::vector<uint8_t> expected(CgaScreen::kFrameSize, 0);
    for (auto [offset, value] : c.bytes) expected[offset] = value;
    EXPECT_EQ(Frame(), expected);
  }
}

// Each position puts a 13x5 image (unaligned in both layouts) on a random screen and compares
// every pixel of the screen; drawn means whole, clipped means the top rows only.
TEST_P(PutImageTest, XorCombinesEveryPixelAndTheEdgesCutOrRefuse) {
  const Layout& layout = GetParam();
  const int w = 13, h = 5, last = layout.width - 1;
  struct Case {
    int x, y;
    int rowsDrawn;
  };
  const Case cases[] = {
      {0, 0, h},
      {1, 1, h},
      {3, 2, h},
      {7, 100, h},
      {last - w + 1, 0, h},  // right edge exactly reached
      {last - w + 2, 0, 0},  // one pixel past it: nothing at all
      {-1, 0, 0},
      {0, -1, 0},
      {-100, -100, 0},
      {5, 195, 5},
      {5, 196, 4},
      {5, 199, 1},
      {5, 200, 0},
      {5, 32767, 0},
      {32767, 0, 0},
      {last, 0, 0},
  };
  std::mt19937 random(1234);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "x " << c.x << ", y " << c.y);
    Image image = RandomImage(w, h, layout.bits, random);
    std::vector<uint8_t> before = RandomFrame(random);
    CgaScreen::Fill(before);
    Graph::PutImage(int16_t(c.x), int16_t(c.y), image.bytes.data(), image.Size(), Graph::kXorPut);
    std::vector<uint8_t> after = Frame();
    int wrong = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < layout.width; ++x) {
        bool inside = x >= c.x && x < c.x + w && y >= c.y && y < c.y + c.rowsDrawn;
        int expected = Pixel(before, layout.bits, x, y) ^ (inside ? image.At(x - c.x, y - c.y) : 0);
        if (Pixel(after, layout.bits, x, y) != expected && wrong++ < 3)
          ADD_FAILURE() << "pixel " << x << "," << y;
      }
    EXPECT_EQ(wrong, 0);
    Graph::PutImage(int16_t(c.x), int16_t(c.y), image.bytes.data(), image.Size(), Graph::kXorPut);
    EXPECT_TRUE(Frame() == before) << "the same image put twice restores the screen";
  }
}

TEST_P(PutImageTest, CopyReplacesThePixelsUnderTheImageOnly) {
  const Layout& layout = GetParam();
  std::mt19937 random(99);
  Image image = RandomImage(11, 3, layout.bits, random);
  std::vector<uint8_t> before = RandomFrame(random);
  CgaScreen::Fill(before);
  Graph::PutImage(5, 9, image.bytes.data(), image.Size(), Graph::kCopyPut);
  std::vector<uint8_t> after = Frame();
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < layout.width; ++x) {
      bool inside = x >= 5 && x < 16 && y >= 9 && y < 12;
      int expected = inside ? image.At(x - 5, y - 9) : Pixel(before, layout.bits, x, y);
      ASSERT_EQ(Pixel(after, layout.bits, x, y), expected) << x << "," << y;
    }
}

TEST_P(PutImageTest, AnImageWiderThanAnyScreenIsRefused) {
  std::vector<uint8_t> image(4 + 2, 0xFF);  // width 65536: the stored width - 1 is FFFFh
  image[2] = image[3] = 0;
  Graph::PutImage(0, 0, image.data(), uint16_t(image.size()), Graph::kXorPut);
  EXPECT_EQ(Frame(), std::vector<uint8_t>(CgaScreen::kFrameSize, 0));
}

// The caller says how many bytes it gives; only whole rows among them are drawn, and nothing
// past them is read (each image is a heap block of exactly that size, so ASan sees any read).
TEST_P(PutImageTest, ReadsNoMoreOfTheImageThanItWasGiven) {
  const Layout& layout = GetParam();
  std::mt19937 random(7);
  const Image image = RandomImage(12, 4, layout.bits, random);  // rows of 2 or 3 bytes
  const int row = image.RowBytes();
  struct Case {
    int size;
    int rowsDrawn;
  };
  const Case cases[] = {
      {0, 0},           {3, 0},           {4, 0},
      {4 + row - 1, 0}, {4 + row, 1},     {4 + 3 * row + 1, 3},
      {4 + 4 * row, 4}, {4 + 9 * row, 4},  // more than the image holds: its own height counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.size << " bytes");
    std::vector<uint8_t> given = image.bytes;
    given.resize(c.size, 0xFF);
    auto block = std::make_unique<uint8_t[]>(c.size + (c.size == 0));
    std::copy(given.begin(), given.end(), block.get());
    CgaScreen::Fill(std::vector<uint8_t>(CgaScreen::kFrameSize, 0));
    Graph::PutImage(3, 10, block.get(), uint16_t(c.size), Graph::kXorPut);
    std::vector<uint8_t> after = Frame();
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < layout.width; ++x) {
        bool inside = x >= 3 && x < 15 && y >= 10 && y < 10 + c.rowsDrawn;
        ASSERT_EQ(Pixel(after, layout.bits, x, y), inside ? image.At(x - 3, y - 10) : 0)
            << x << "," << y;
      }
  }
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, PutImageTest, ::testing::Values(kHigh, kFour),
                         [](const auto& info) {
                           return std::string(info.param.bits == 1 ? "OneBit" : "TwoBits");
                         });

TEST(PutImageOutsideGraphics, DrawsNothing) {
  Fake::Reset();
  CgaScreen::Enter(Graph::kCgaHi);
  Graph::CloseGraph();
  const uint8_t bar[] = {7, 0, 0, 0, 0xFF};
  Graph::PutImage(0, 0, bar, sizeof bar, Graph::kXorPut);
  EXPECT_EQ(Frame(), std::vector<uint8_t>(CgaScreen::kFrameSize, 0));
}

}  // namespace
