// InitGraph(CGA, mode, folder) on any driver file, with the mode asked for (byte 0, signed),
// the memory DOS can give and the adapter (byte 1) and the folder (byte 2: that many bytes, the
// last a separator when the count is odd; none is the current directory) from the input, the
// file's bytes after them: a result from the documented set, no file opened but the driver's
// whole name behind the folder, no read outside the file's bytes, on success the file's own
// record for that mode and a CGA graphics mode whose every pixel row lies in the CGA's memory,
// and GraphResult, the driver variable and the machine telling the same story.
#include <string.h>

#include <string>
#include <vector>

#include "FuzzMachine.h"
#include "FuzzMemory.h"
#include "FuzzText.h"
#include "graph/CurrentMode.h"
#include "graph/Graph.h"

namespace {

constexpr uint16_t kFirstBlock = 0x3000;  // where the fresh fake DOS puts the first allocation
constexpr uint16_t kColourEquipment = 0x0020, kMonoEquipment = 0x0030;
constexpr uint8_t kStartMode = 3;

// A CGA graphics mode (6: one bit a pixel; 4, 5: two) in the CGA's memory, with the bytes of
// every pixel row inside its 64 KiB segment: row by row, not by the library's own bound.
bool DrawableCgaMode(const Graph::DriverMode& mode) {
  const uint8_t bits = mode.biosMode == 6 ? 1 : mode.biosMode == 4 || mode.biosMode == 5 ? 2 : 0;
  if (bits == 0 || mode.bitsPerPixel != bits || mode.videoSegment != 0xB800) return false;
  if (mode.banks == 0 || mode.width == 0 || mode.height == 0) return false;
  const uint32_t rowBytes = (uint32_t(mode.width) * mode.bitsPerPixel + 7) / 8;
  if (rowBytes > mode.bytesPerRow) return false;
  for (uint32_t y = 0; y < mode.height; ++y) {
    const uint32_t start = (y % mode.banks) * mode.bankSize + (y / mode.banks) * mode.bytesPerRow;
    if (start + rowBytes > 0x10000) return false;
  }
  return true;
}

bool Documented(int16_t result) {
  switch (result) {
    case Graph::kOk:
    case Graph::kNotDetected:
    case Graph::kFileNotFound:
    case Graph::kInvalidDriver:
    case Graph::kNoLoadMem:
    case Graph::kInvalidMode:
    case Graph::kInvalidVersion:
      return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int16_t asked = static_cast<int8_t>(data[0]);
  const uint16_t freeParagraphs = data[1] & 0x7F;  // the largest file needs 64
  const std::vector<uint8_t> file(data + 3, data + size);
  std::string folder(data[2], 'D');
  if (data[2] % 2) folder.back() = '\\';
  const std::string name = folder + (data[2] % 2 || folder.empty() ? "" : "\\") + "CGA.BGI";
  const bool fits = name.size() <= 255;

  const uint32_t heap = FuzzMemory::Linear(kFirstBlock, 0);
  Fake::Machine& m = FreshMachine({{heap, heap + Graph::kMaxDriverSize}});
  m.freeParagraphs = freeParagraphs;
  m.equipment = (data[1] & 0x80) ? kMonoEquipment : kColourEquipment;
  m.videoMode = kStartMode;
  m.files[name].bytes = file;
  Graph::SetUpGraphLibrary();
  FuzzMemory::AllowNothing();
  FuzzMemory::Allow(heap, heap + file.size());

  int16_t driver = Graph::kCga, mode = asked;
  CountedString path;
  AssignText(path, reinterpret_cast<const uint8_t*>(folder.data()), unsigned(folder.size()));
  Graph::InitGraph(driver, mode, path);
  const int16_t result = Graph::GraphResult();
  FUZZ_CHECK(Documented(result));
  FUZZ_CHECK(Graph::GraphResult() == Graph::kOk);
  FUZZ_CHECK(m.handles.empty());
  FUZZ_CHECK((result == Graph::kNotDetected) == ((data[1] & 0x80) != 0));
  FUZZ_CHECK((result == Graph::kFileNotFound) == (!fits && (data[1] & 0x80) == 0));
  FUZZ_CHECK(m.opened.empty() || (fits && m.opened == std::vector<std::string>{name}));

  if (result != Graph::kOk) {
    FUZZ_CHECK(driver == result);
    FUZZ_CHECK(m.modeSets.empty() && m.paletteSets.empty());
    FUZZ_CHECK(m.blocks.empty() && m.freeParagraphs == freeParagraphs);
    FUZZ_CHECK(Graph::CurrentMode() == nullptr);
    FUZZ_CHECK(Graph::GetGraphMode() == Graph::kNoInitGraph);
    return 0;
  }
  FUZZ_CHECK(driver == Graph::kCga && mode == asked && Graph::GetGraphMode() == asked);
  const Graph::DriverMode* current = Graph::CurrentMode();
  FUZZ_CHECK(current != nullptr && DrawableCgaMode(*current));
  const size_t record = sizeof(Graph::DriverHeader) + size_t(asked) * sizeof(Graph::DriverMode);
  FUZZ_CHECK(file.size() >= record + sizeof(Graph::DriverMode));
  FUZZ_CHECK(memcmp(current, file.data() + record, sizeof(Graph::DriverMode)) == 0);
  FUZZ_CHECK(m.modeSets == std::vector<uint8_t>{current->biosMode});

  Graph::CloseGraph();
  FUZZ_CHECK(Graph::GraphResult() == Graph::kOk);
  FUZZ_CHECK(m.blocks.empty() && m.freeParagraphs == freeParagraphs);
  FUZZ_CHECK((m.modeSets == std::vector<uint8_t>{current->biosMode, kStartMode}));
  return 0;
}
