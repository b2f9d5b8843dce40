// The host's stand-in for a PC under DOS: files, heap, console, keyboard, clock, cursor and
// 1 MiB of memory (the CGA frame buffer at B800h among it). Only tests and host tools use it.
#pragma once

#include <stdint.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Fake {

// Thrown by Runtime::Terminate: the host's way of ending "the program".
struct Exit {
  uint8_t code;
};
// Thrown when the program waits for a key that the test never scripted.
struct OutOfKeys {};

struct File {
  std::vector<uint8_t> bytes;
  bool readOnly = false;  // the read-only attribute: open for writing fails with error 5
  bool operator==(const File&) const = default;
};

struct OpenFile {
  std::string path;
  uint32_t position = 0;
  uint8_t access = 0;
  // Under writeBehindRefused, once written: the file as DOS holds it in its buffers.
  bool buffered = false;
  std::vector<uint8_t> buffer;
};

struct Key {
  uint64_t atMicroseconds;  // the key arrives once the fake clock reaches this time
  uint16_t word;            // AH = scan code, AL = character
};

struct Machine {
  // --- Files. Paths are compared as given (tests use upper case).
  std::map<std::string, File> files;
  std::map<uint16_t, OpenFile> handles;  // 5 and up
  bool readOnlyMedium =
      false;  // like a CD-ROM: opens succeed read-only, writes fail (5), creates fail
  bool writeProtected = false;      // every write or create meets critical error 0 (error 150)
  int64_t diskFree = -1;            // bytes the disk can still take; -1 = no limit
  uint16_t maxWriteCount = 0xFFFF;  // a write moves at most this many bytes
  uint16_t maxReadCount = 0xFFFF;   // a read of a file moves at most this many (a bad sector)
  // A write-protected floppy under a DOS that buffers writes: writes, cuts and creates are
  // taken in full into the buffers (reads and sizes see them), but writing the buffers back
  // meets critical error 0 (error 150) at the commit or the close; the medium never changes.
  bool writeBehindRefused = false;
  bool commitUnknown = false;  // DOS before 3.3 has no commit call: only the close writes back
  // A DOS that buffers writes and writes them back at the commit or the close, as FreeDOS does:
  // the directory entry (the file's new length) first, then the data.
  bool writeBehind = false;
  int commits = 0;  // AH=68h calls on open files
  uint16_t lastError = 0;
  std::vector<std::string> opened;  // the path of every open or create asked for, in order
  // Every call on a file or a path, in order: "open P", "create P", "create-new P" (AH=5Bh),
  // "create-unique P" (AH=5Ah, with the name it made up), "read P", "write P", "cut P",
  // "commit P", "close P", "delete P", "rename P Q".
  std::vector<std::string> fileCalls;
  // The names AH=5Ah makes up, in the order it tries them; it takes the first no file holds.
  std::vector<std::string> uniqueNames = {"TMP00001", "TMP00002", "TMP00003"};
  int failCall = -1;  // the call at this index in fileCalls fails (error 29) and changes nothing
  uint64_t failCalls = 0;  // so does every call whose index, below 64, has its bit set here
  // Except that a delete refused so frees the file's clusters all the same: its entry stays and
  // it reads as its first 512 bytes, as FreeDOS leaves a file whose directory write failed.
  bool failedDeleteFreesClusters = false;
  // With keepStates: the files after every call that changed one, as a power cut there would
  // leave the disk (DOS writing through, in the order of the calls).
  bool keepStates = false;
  std::vector<std::map<std::string, File>> states;
  std::vector<size_t> stateCalls;     // for each state: how many file calls had been made by then
  std::vector<uint16_t> writeCounts;  // the count of every file write asked for (not console)

  // --- Heap: DOS memory blocks, by paragraphs.
  uint16_t freeParagraphs = 0x6000;
  std::map<uint16_t, uint16_t> blocks;  // segment -> paragraphs
  std::vector<uint16_t> allocations;    // paragraphs of every successful allocation
  uint16_t nextSegment = 0x3000;

  // --- Console on handles 0 and 1.
  bool stdoutIsDevice = true;
  std::string stdoutBytes;                // everything written to handle 1
  std::vector<std::string> stdoutWrites;  // one entry per AH=40h call on handle 1
  std::string stdinBytes;                 // what handle 0 delivers, in order
  // Standard input is the NUL device: as DOSBox and FreeDOS do, every read of it returns the
  // full count asked for, and never a line end.
  bool stdinIsNul = false;
  std::vector<uint16_t> stdinReads;  // the count asked for in each read of handle 0

  // --- Screen: what the BIOS teletype shows, as 25 rows of 80 character codes.
  uint8_t columns = 80;
  uint8_t rows = 25;
  uint8_t videoMode = 3;
  std::vector<uint8_t> screen = std::vector<uint8_t>(80 * 25, ' ');
  uint8_t cursorRow = 0, cursorColumn = 0;
  int bells = 0;                  // a BEL through the teletype, or the speaker switched on
  bool speakerOn = false;         // platform/Speaker.h
  std::vector<uint8_t> modeSets;  // every INT 10h AH=00h
  std::vector<std::pair<uint8_t, uint8_t>> paletteSets;  // every INT 10h AH=0Bh: BH, BL

  // --- Display adapter as the BIOS reports it.
  bool hasVgaBios = false;
  uint8_t displayCombination = 0;
  bool hasEgaBios = false;
  uint8_t egaMemory = 3, egaMono = 0;
  uint16_t equipment = 0x0020;  // 80x25 colour
  // A VGA BIOS points vector 1Fh at its own font (this segment:offset) on every mode set.
  bool modeSetResetsGlyphVector = false;
  static constexpr uint16_t kBiosFontSegment = 0xC000, kBiosFontOffset = 0x3A6E;

  // --- Keyboard and clock.
  std::deque<Key> keys;
  uint64_t now = 0;                                  // microseconds
  std::vector<std::pair<uint16_t, uint16_t>> waits;  // CX, DX of every INT 15h AH=86h
  std::function<void()> onWait;  // run after every wait, to look at the screen mid-wait
  int keyStatusCalls = 0;
  int keyReads = 0;

  // --- Memory and vectors.
  std::vector<uint8_t> memory = std::vector<uint8_t>(1 << 20, 0);
  std::map<uint16_t, const void*> dataObjects;  // fake DS offsets handed out by DataOffset
  uint16_t nextDataOffset = 0x0100;

  // --- Program.
  std::string programPath = "C:\\DEMO.EXE";
  std::string commandTail;
  uint16_t pspSegment = 0x0800;
  uint8_t dosMajor = 5;
  uint16_t dataSegment = 0x0900;
  uint8_t hours = 12, minutes = 34, seconds = 56, hundredths = 78;
  std::vector<int> exitCodes;

  std::string ScreenRow(int row) const;  // 0-based
};

Machine& machine();
// Starts every test from a fresh machine.
void Reset();

// Scripting helpers.
void TypeKey(uint16_t word, uint64_t afterMicroseconds = 0);
void TypeText(const std::string& bytes);
constexpr uint16_t Extended(uint8_t scan) { return static_cast<uint16_t>(scan << 8); }
// The pointer that DataOffset handed out for a fake offset.
const void* DataObjectAt(uint16_t offset);

}  // namespace Fake
