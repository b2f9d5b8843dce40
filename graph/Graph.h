// The graphics library: driver loading and mode switching, adapter detection and images.
#pragma once

#include <stdint.h>

#include "common/CountedString.h"

namespace Graph {

// Adapter (driver) codes.
constexpr int16_t kDetect = 0;
constexpr int16_t kCga = 1;
constexpr int16_t kMcga = 2;
constexpr int16_t kEga = 3;
constexpr int16_t kEga64 = 4;
constexpr int16_t kEgaMono = 5;
constexpr int16_t kIbm8514 = 6;
constexpr int16_t kHercMono = 7;
constexpr int16_t kAtt400 = 8;
constexpr int16_t kVga = 9;
constexpr int16_t kPc3270 = 10;

// Modes of the CGA driver: four 320x200 four-colour palettes and 640x200 two-colour.
constexpr int16_t kCgaC0 = 0;
constexpr int16_t kCgaC3 = 3;
constexpr int16_t kCgaHi = 4;

// Results (GraphResult).
constexpr int16_t kOk = 0;
constexpr int16_t kNoInitGraph = -1;
constexpr int16_t kNotDetected = -2;  // no adapter that can show the driver's modes
constexpr int16_t kFileNotFound = -3;
constexpr int16_t kInvalidDriver = -4;  // wrong signature, size or checksum
constexpr int16_t kNoLoadMem = -5;      // not enough memory for the driver
constexpr int16_t kInvalidMode = -10;
constexpr int16_t kInvalidVersion = -18;

// PutImage operations.
constexpr uint16_t kCopyPut = 0;
constexpr uint16_t kXorPut = 1;

// The library's own set-up at program start: no driver, not initialised. Touches no screen.
void SetUpGraphLibrary();
// Loads <path>CGA.BGI (empty path: the current directory), notes the current video mode and
// enters the driver's mode. Only the CGA driver (1) exists; kDetect picks the adapter found.
void InitGraph(int16_t& driver, int16_t& mode, const CountedString& path);
// The outcome of the last operation; reading it resets it to kOk.
int16_t GraphResult();
// Returns to the video mode noted by InitGraph and releases the driver's memory.
void CloseGraph();
// The display adapter present, and its highest mode.
void DetectGraph(int16_t& driver, int16_t& mode);
// The mode in use (kNoInitGraph is reported when none).
int16_t GetGraphMode();
// Draws an image (width-1, height-1 words, then the rows) with its top left corner at x, y.
// imageSize is the bytes the caller gives, the two words included: rows beyond them are not
// read (an image packed for fewer bits a pixel than the mode's is cut to the rows it holds).
void PutImage(int16_t x, int16_t y, const void* image, uint16_t imageSize, uint16_t operation);

}  // namespace Graph
