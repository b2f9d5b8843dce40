// Driver loading and mode switching: InitGraph, GraphResult, CloseGraph, GetGraphMode.
#include "common/DosNames.h"
#include "graph/CurrentMode.h"
#include "graph/DriverFormat.h"
#include "graph/Graph.h"
#include "platform/Bios.h"
#include "platform/Dos.h"
#include "platform/Far.h"

namespace Graph {

namespace {

constexpr CountedText kDriverFileName("CGA.BGI");
constexpr uint8_t kNoPalette = 0xFF;
constexpr uint8_t kPaletteBackground = 0x00;  // INT 10h AH=0Bh BH values
constexpr uint8_t kPaletteSelect = 0x01;
constexpr uint8_t kHighIntensity = 0x10;
constexpr uint8_t kCgaBiosMode = 0x04;  // INT 10h AH=00h: 320x200 in colour, in grey, 640x200
constexpr uint8_t kCgaGreyBiosMode = 0x05;
constexpr uint8_t kCgaHiBiosMode = 0x06;
constexpr uint16_t kCgaMemory = 0xB800;

int16_t lastResult;
bool initialised;
int16_t currentModeNumber;
uint8_t startVideoMode;
uint16_t driverSegment;
uint16_t driverModes;
DriverMode currentMode;

// <path>CGA.BGI; a path that does not end in a separator gets one. False when the name does not
// fit behind the path: cut short, it would name another file, or the folder itself.
bool DriverPath(const CountedString& directory, CountedString& file) {
  file = directory;
  if (file.length != 0 && !IsPathSeparator(file.chars[file.length - 1])) AppendChar(file, '\\');
  // A text once full stays full: the name's last byte fits only if everything before it did.
  bool fits = false;
  for (uint8_t c : kDriverFileName.chars) fits = AppendChar(file, c);
  return fits;
}

void ReleaseDriver() {
  if (driverSegment != 0) Dos::FreeParagraphs(driverSegment);
  driverSegment = 0;
}

// kOk when the header fits the file and this library, else the reason it does not.
int16_t CheckHeader(const DriverHeader& header, uint32_t fileSize) {
  for (unsigned i = 0; i < sizeof header.signature; ++i)
    if (header.signature[i] != kDriverSignature[i]) return kInvalidDriver;
  if (header.version != kDriverVersion) return kInvalidVersion;
  uint32_t needed = sizeof(DriverHeader) + uint32_t(header.modeCount) * sizeof(DriverMode);
  if (header.size > kMaxDriverSize || header.size != needed || fileSize != header.size)
    return kInvalidDriver;
  return kOk;
}

// Whether the drawing code can address the memory a mode record describes: a CGA graphics mode
// of the BIOS with its own bits a pixel (1 in mode 6, 2 in modes 4 and 5), the CGA's memory at
// B800h (drawing writes wherever the record points), at least one bank, pixels, a row that holds
// them, and the last byte of every bank's last row inside one 64 KiB segment (a bound that
// counts each bank as if it held the last row).
bool UsableMode(const DriverMode& mode) {
  const uint8_t bits = mode.bitsPerPixel;
  const bool twoBits = mode.biosMode == kCgaBiosMode || mode.biosMode == kCgaGreyBiosMode;
  if (!twoBits && mode.biosMode != kCgaHiBiosMode) return false;
  if (bits != (twoBits ? 2 : 1) || mode.videoSegment != kCgaMemory) return false;
  if (mode.banks == 0 || mode.width == 0 || mode.height == 0) return false;
  const uint32_t rowBits = uint32_t(mode.width) << (bits - 1);
  const uint32_t rowsPerBank = (mode.height - 1) / mode.banks + 1;
  const uint32_t end = uint32_t(mode.banks - 1) * mode.bankSize + rowsPerBank * mode.bytesPerRow;
  return rowBits <= uint32_t(mode.bytesPerRow) * 8 && end <= 0x10000;
}

// Reads and checks the driver file into a heap block; kOk or the reason it is unusable.
int16_t LoadDriver(const CountedString& directory) {
  CountedString file;
  Dos::Handle handle;
  if (!DriverPath(directory, file) || !Dos::OpenFile(file, Dos::kAccessRead, handle))
    return kFileNotFound;

  DriverHeader header;
  uint32_t fileSize = 0, position;
  bool readable = Dos::ReadFile(handle, &header, sizeof header) == sizeof header &&
                  Dos::SeekFile(handle, Dos::kSeekFromEnd, 0, fileSize) &&
                  Dos::SeekFile(handle, Dos::kSeekFromStart, 0, position);
  int16_t outcome = readable ? CheckHeader(header, fileSize) : kInvalidDriver;
  if (outcome == kOk && !Dos::AllocateParagraphs((header.size + 15) / 16, driverSegment))
    outcome = kNoLoadMem;
  if (outcome == kOk) {
    uint16_t sum = 0;
    if (Dos::ReadFileFar(handle, driverSegment, header.size) != header.size)
      outcome = kInvalidDriver;
    for (uint16_t i = sizeof(DriverHeader); i < header.size; ++i)
      sum += Far::PeekByte(driverSegment, i);
    if (sum != header.checksum) outcome = kInvalidDriver;
    for (uint16_t i = 0; outcome == kOk && i < header.modeCount; ++i) {
      DriverMode mode;
      Far::CopyIn(&mode, driverSegment, sizeof(DriverHeader) + i * sizeof(DriverMode), sizeof mode);
      if (!UsableMode(mode)) outcome = kInvalidDriver;
    }
    if (outcome != kOk) ReleaseDriver();
  }
  driverModes = header.modeCount;
  Dos::CloseFile(handle);
  return outcome;
}

void EnterMode() {
  uint8_t columns;
  Bios::GetVideoMode(startVideoMode, columns);
  Bios::SetVideoMode(currentMode.biosMode);
  if (currentMode.palette != kNoPalette) {
    Bios::SetColourPalette(kPaletteSelect, currentMode.palette & 1);
    Bios::SetColourPalette(kPaletteBackground, (currentMode.palette & 2) ? kHighIntensity : 0);
  }
}

// Whether the display adapter can show the CGA driver's modes at all: on a monochrome one
// (MDA, Hercules, EGA on a mono display) the BIOS has no mode 4 to 6, and the picture would go
// into memory that no screen shows.
constexpr uint16_t kCgaCapable =
    1 << kCga | 1 << kMcga | 1 << kEga | 1 << kEga64 | 1 << kAtt400 | 1 << kVga;

bool CgaModesExist() {
  int16_t adapter, highest;
  DetectGraph(adapter, highest);
  return adapter > 0 && (kCgaCapable >> adapter) & 1;
}

}  // namespace

void SetUpGraphLibrary() {
  lastResult = kOk;
  initialised = false;
  driverSegment = 0;
}

void InitGraph(int16_t& driver, int16_t& mode, const CountedString& path) {
  if (driver == kDetect) DetectGraph(driver, mode);
  if (initialised) CloseGraph();
  int16_t outcome = driver != kCga     ? kInvalidDriver
                    : !CgaModesExist() ? kNotDetected
                                       : LoadDriver(path);
  if (outcome == kOk && (mode < 0 || mode >= int16_t(driverModes))) {
    ReleaseDriver();
    outcome = kInvalidMode;
  }
  lastResult = outcome;
  if (outcome != kOk) {
    driver = outcome;
    return;
  }
  Far::CopyIn(&currentMode, driverSegment, sizeof(DriverHeader) + mode * sizeof(DriverMode),
              sizeof currentMode);
  currentModeNumber = mode;
  EnterMode();
  initialised = true;
}

int16_t GraphResult() {
  int16_t result = lastResult;
  lastResult = kOk;
  return result;
}

void CloseGraph() {
  if (!initialised) {
    lastResult = kNoInitGraph;
    return;
  }
  Bios::SetVideoMode(startVideoMode);
  ReleaseDriver();
  initialised = false;
}

int16_t GetGraphMode() {
  if (!initialised) {
    lastResult = kNoInitGraph;
    return kNoInitGraph;
  }
  return currentModeNumber;
}

const DriverMode* CurrentMode() { return initialised ? &currentMode : nullptr; }

}  // namespace Graph
