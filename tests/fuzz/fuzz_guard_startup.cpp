// GuardStartup against the fake DOS, with the program file, the record that came into memory
// with it, the switches, the answer, the key and the DOS's faults all from the input (the layout
// is under Input). After the check, and on the disk as a power cut would leave it after every
// call that changed a file:
// - it ended, leaving no file open and no memory taken;
// - it touched no file but the program, its copy and the files it made itself (under the copy's
//   temporary name or a name DOS made up): a file of the user's at any of those names is never
//   opened, written, emptied, renamed or deleted;
// - the earlier copy stands until a whole copy has taken its place, and a whole copy once made
//   stays on the disk under some name;
// - the only bytes it put into the program are the record's 35 at the record's place (only on a
//   first start, over the zeros the file was built with), the stored header (only a plausible MZ
//   header for this file), and a cut to the stored length;
// - a copy under the copy's name is the earlier copy or the program as it was before the check,
//   and where the repair ran with a copy asked for, the line about the copy says where it is:
//   nothing when under the copy's name, its name when it kept the temporary one, or that none
//   was saved;
// - the status is one of the check's, and true to the disk: "installed" only with the whole
//   record on it, "cured" only with the stored header and length, and both found clean at the
//   next start.
#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "FuzzMachine.h"
#include "FuzzMemory.h"
#include "FuzzText.h"
#include "common/MzHeader.h"
#include "console/TextConsole.h"
#include "exeguard/ExeGuard.h"
#include "exeguard/GuardRecord.h"
#include "tools/Infect.h"

namespace {

using ExeGuard::GuardRecord;
using ExeGuard::GuardStatus;
using enum ExeGuard::GuardStatus;

// Input:
//   0      bits 0-1: the start (0 first start, 1 installed and clean, 2 an appending virus,
//          3 a virus at the start); bits 2-5: /NOQUERY, /NOALARM, /NOCOPY, /NOANTI; bit 6:
//          standard input is NUL; bit 7: an earlier copy exists
//   1      below 80h: the index of one file call that fails
//   2      bit 0 DOS writes behind, 1 the medium refuses what was written behind, 2 no commit
//          call, 3 the program is read-only, 4 a read-only medium, 5 a write-protected disk,
//          6 reads move at most byte 3 + 1 bytes, 7 writes too
//   3      that count
//   4      not 0: the disk takes (byte 4 - 1) x 64 bytes more
//   5      the answer's first byte (0: an empty line)
//   6, 7   the key pressed (an extended key's scan code in 7 when 6 is 0); the virus's size and
//          the masking word are made from them too
//   8      not 0: free memory of byte 8 - 1 paragraphs
//   9-16   a mask of further failing file calls (call n: bit n)
//   17     not 0: the file cut to byte 17 x 8 bytes, if it was longer
//   18     bits 0-1: the program's name (kNames); bit 2: DOS 2, which tells no program path;
//          bit 3: a file of the user's at the temporary name; bit 4: one at the first name
//          DOS would make up; bit 5: a failed delete frees the file's clusters all the same
//   19...  patches of three bytes: with bit 7 of the first, byte (second % 35) of the loaded
//          record; without, byte ((first << 8 | second) % size) of the file; the third is the
//          value
constexpr size_t kFixed = 19;

// The program is laid out as the real one is: header, code, then the data segment holding the
// record. DOS loads the image at PSP + 10h, so DS = PSP + 10h + kDataParagraphs.
constexpr uint16_t kHeaderParagraphs = 2, kDataParagraphs = 0x10, kRecordOffset = 0x40;
constexpr uint32_t kProgramSize = 600;
constexpr uint16_t kEnvironment = 0x2000;
// The program's own name, its copy's, and the name the copy is written under first.
struct Names {
  std::string program, copy, temporary;
};
const Names kNames[] = {
    {"C:\\GAMES\\DEMO.EXE", "C:\\GAMES\\DEMO.VIR", "C:\\GAMES\\DEMO.$$$"},
    {"C:\\GAMES\\DEMO.VIR", "C:\\GAMES\\DEMO.VIR", "C:\\GAMES\\DEMO.$$$"},
    {"C:\\GAMES\\DEMO.$$$", "C:\\GAMES\\DEMO.VIR", "C:\\GAMES\\DEMO.$$$"},
    {"C:\\GAMES.V2\\DEMO", "C:\\GAMES.V2\\DEMO.VIR", "C:\\GAMES.V2\\DEMO.$$$"},
};
const std::string kOther = "C:\\GAMES\\README.TXT";
const std::vector<uint8_t> kOldCopy = {'o', 'l', 'd'};
// The check's lines about the copy, in the UTF-8 the fuzz build compiles its texts in.
const std::string kNoCopyLine = "Копия зараженного файла не сохранена\r\n";
const std::string kKeptLine = "Копия зараженного файла сохранена как ";
const std::vector<uint8_t> kUsersFile = {'m', 'i', 'n', 'e'};

using Bytes = std::vector<uint8_t>;
using Files = std::map<std::string, Fake::File>;

uint16_t WordAt(const Bytes& bytes, size_t at) { return uint16_t(bytes[at] | bytes[at + 1] << 8); }
void SetWord(Bytes& bytes, size_t at, uint16_t value) {
  bytes[at] = uint8_t(value);
  bytes[at + 1] = uint8_t(value >> 8);
}

// Where RecordFileOffset finds the record in a file with this header, with its 16-bit sum; a
// file too short for a header has no place for it.
uint32_t RecordPlace(const Bytes& file) {
  if (file.size() < Mz::kFixedHeaderBytes) return UINT32_MAX / 2;
  return uint32_t(uint16_t(kDataParagraphs + WordAt(file, Mz::kHeaderParagraphs))) * 16 +
         kRecordOffset;
}

Bytes MakeProgram() {
  Bytes bytes(kProgramSize);
  for (uint32_t i = 0; i < kProgramSize; ++i) bytes[i] = uint8_t(i * 7 + 3);
  const uint16_t header[14] = {Mz::kMagicWord,
                               kProgramSize % 512,
                               (kProgramSize + 511) / 512,
                               0,
                               kHeaderParagraphs,
                               0x0100,
                               0x0100,
                               kDataParagraphs,
                               0x4000,
                               0,
                               0,
                               0,
                               0x001C,
                               0};
  for (unsigned i = 0; i < 14; ++i) SetWord(bytes, 2 * i, header[i]);
  std::fill_n(bytes.begin() + RecordPlace(bytes), sizeof(GuardRecord), 0);
  return bytes;
}

GuardRecord RecordFor(const Bytes& file, uint16_t mask) {
  GuardRecord record;
  for (unsigned i = 0; i < 14; ++i) record.StoredHeader[i] = WordAt(file, 2 * i) ^ mask;
  record.StoredLength = uint32_t(file.size());
  record.Installed = 1;
  record.MaskWord = mask;
  return record;
}

// The test infector's infections (tools/Infect.h): a stub behind the file and `bodySize` bytes
// of body in the load image, or a changed checksum, which leaves the entry segment where it was.
void InfectProgram(Bytes& file, bool appending, uint32_t bodySize) {
  const char* error = "";
  if (!appending) {
    if (!Infect::ChangeWord(file, "e_csum", error)) abort();
    return;
  }
  if (!Infect::AppendStub(file, error)) abort();
  Infect::AppendTail(file, bodySize);
  Infect::SetPageCounts(file, file.size());
}

// An MZ header this file could have had: its own load image no longer than the stored length,
// which is no longer than the file, and a header of at least the fixed 28 bytes inside it.
bool Plausible(const Bytes& header, uint32_t storedLength, size_t fileSize) {
  const uint32_t pages = WordAt(header, Mz::kPages), last = WordAt(header, Mz::kLastPageBytes);
  const uint32_t length = pages == 0 ? 0 : pages * 512 - (last == 0 ? 0 : 512 - last);
  const uint32_t headerBytes = uint32_t(WordAt(header, Mz::kHeaderParagraphs)) * 16;
  return WordAt(header, 0) == Mz::kMagicWord && last < 512 && storedLength != 0 &&
         storedLength <= fileSize && length <= storedLength &&
         headerBytes >= Mz::kFixedHeaderBytes && headerBytes < length;
}

struct Before {
  Names names;
  std::string folder;  // where DOS makes up names: the program's own
  Bytes program;
  Files files;
  GuardRecord loaded;  // masked, as it came in
  Bytes plainHeader;   // what the record holds unmasked
  bool firstStart;
};

// The record bytes at the record's place are the file's own (as before the check), or bytes of
// one new record: the file's header masked with one word that is not FFFFh, its length and
// the installed flag (a short write leaves only some of them).
bool RecordPlaceAllowed(const Bytes& now, const Before& before, uint32_t place) {
  const Bytes& old = before.program;
  int mask[2] = {-1, -1};
  auto maskByte = [&mask](int which, uint8_t value) {
    if (mask[which] >= 0 && mask[which] != value) return false;
    mask[which] = value;
    return true;
  };
  bool asBuilt = true;
  for (unsigned j = 0; j < sizeof(GuardRecord); ++j) asBuilt = asBuilt && old[place + j] == 0;
  for (unsigned j = 0; j < sizeof(GuardRecord) && place + j < now.size(); ++j) {
    const uint8_t b = now[place + j];
    if (b == old[place + j]) continue;
    if (!before.firstStart || !asBuilt) return false;
    if (j < 28 && !maskByte(j % 2, b ^ old[j])) return false;
    if (j >= 28 && j < 32 && b != uint8_t(old.size() >> (8 * (j - 28)))) return false;
    if (j == 32 && b != 1) return false;
    if (j >= 33 && !maskByte(j - 33, b)) return false;
  }
  return !(mask[0] == 0xFF && mask[1] == 0xFF);
}

bool WholeRecordAt(const Bytes& now, const Before& before, uint32_t place) {
  if (place + sizeof(GuardRecord) > now.size()) return false;
  GuardRecord record;
  memcpy(&record, now.data() + place, sizeof record);
  for (unsigned i = 0; i < 14; ++i)
    if ((record.StoredHeader[i] ^ record.MaskWord) != WordAt(before.program, 2 * i)) return false;
  return record.StoredLength == before.program.size() && record.Installed == 1 &&
         record.MaskWord != 0xFFFF;
}

// The program as a disk may hold it at any moment of the check.
bool ProgramAllowed(const Bytes& now, const Before& before) {
  const Bytes& old = before.program;
  const uint32_t stored = before.loaded.StoredLength;  // the length is kept unmasked
  const bool restorable = !before.firstStart && Plausible(before.plainHeader, stored, old.size());
  if (now.size() != old.size() && !(restorable && now.size() == size_t(stored))) return false;
  const uint32_t place = RecordPlace(old);
  const bool placeInside = place + sizeof(GuardRecord) <= old.size();
  // Outside the header and the record's place every byte is the file's own (compared a range
  // at a time: the states of one run hold many copies of the file).
  const auto same = [&](size_t from, size_t to) {
    to = std::min(to, now.size());
    return from >= to || memcmp(now.data() + from, old.data() + from, to - from) == 0;
  };
  const size_t header = Mz::kFixedHeaderBytes;
  if (placeInside ? !same(header, place) || !same(place + sizeof(GuardRecord), now.size())
                  : !same(header, now.size()))
    return false;
  for (size_t i = 0; i < header && i < now.size(); ++i)
    if (now[i] != old[i] && !(restorable && now[i] == before.plainHeader[i])) return false;
  return !placeInside || RecordPlaceAllowed(now, before, place);
}

bool SameFile(const Fake::File& a, const Fake::File& b) {
  return a.bytes == b.bytes && a.readOnly == b.readOnly;
}

// A file the check may have made: at the temporary name or at a name DOS makes up, where no
// file stood before.
bool MadeByTheCheck(const std::string& path, const Before& before) {
  if (before.files.count(path) != 0 || path == before.names.program) return false;
  if (path == before.names.temporary) return true;
  for (const std::string& name : Fake::machine().uniqueNames)
    if (path == before.folder + name) return true;
  return false;
}

// A whole copy of the program as it was: under the copy's name or one the check made.
bool WholeCopyThere(const Files& files, const Before& before) {
  for (const auto& [path, file] : files)
    if ((path == before.names.copy || MadeByTheCheck(path, before)) &&
        path != before.names.program && file.bytes == before.program)
      return true;
  return false;
}

bool FilesAllowed(const Files& files, const Before& before) {
  const Names& n = before.names;
  for (const auto& [path, file] : files) {
    if (path == n.program || MadeByTheCheck(path, before)) continue;
    if (path == n.copy) {
      const auto old = before.files.find(n.copy);
      if (file.bytes != before.program &&
          !(old != before.files.end() && SameFile(file, old->second)))
        return false;
      continue;
    }
    const auto old = before.files.find(path);
    if (old == before.files.end() || !SameFile(file, old->second)) return false;
  }
  for (const auto& [path, file] : before.files)
    if (path != n.copy && files.count(path) == 0) return false;
  // The earlier copy goes only when a whole one stands.
  const auto old = before.files.find(n.copy);
  if (old != before.files.end() && n.copy != n.program) {
    const auto now = files.find(n.copy);
    if (!(now != files.end() && SameFile(now->second, old->second)) &&
        !WholeCopyThere(files, before))
      return false;
  }
  const auto program = files.find(n.program);
  return program != files.end() && ProgramAllowed(program->second.bytes, before);
}

// "open P", "rename P Q": every path a file call names is the program's, its copy's or one the
// check made; a file that stood at the temporary name before is named only by the create that
// DOS refuses for it.
bool NamesOnlyOurFiles(const std::string& call, const Before& before) {
  const Names& n = before.names;
  size_t at = call.find(' ');
  while (at != std::string::npos) {
    const size_t end = call.find(' ', at + 1);
    const std::string path = call.substr(at + 1, end == std::string::npos ? end : end - at - 1);
    const bool refusedCreate = call.rfind("create-new ", 0) == 0 && path == n.temporary;
    if (path != n.program && path != n.copy && !MadeByTheCheck(path, before) && !refusedCreate)
      return false;
    at = end;
  }
  return true;
}

// The options the driver hands over for the switches of the input (byte 0, bits 2-5).
ExeGuard::Options OptionsOf(uint8_t switches) {
  return ExeGuard::Options{uint8_t((switches >> 3) & 1), uint8_t(switches & 1),
                           uint8_t((switches >> 1) & 1), uint8_t((switches >> 2) & 1)};
}

void PutEnvironment(Fake::Machine& m, const std::string& program) {
  const std::string block = std::string("A=B\0\0\x01\0", 7) + program + '\0';
  const uint32_t psp = FuzzMemory::Linear(m.pspSegment, 0);
  const uint32_t control = FuzzMemory::Linear(kEnvironment - 1, 0);
  const uint32_t start = FuzzMemory::Linear(kEnvironment, 0);
  m.memory[psp + 0x2C] = uint8_t(kEnvironment);
  m.memory[psp + 0x2D] = uint8_t(kEnvironment >> 8);
  const uint16_t paragraphs = uint16_t((block.size() + 15) / 16);
  const uint8_t header[] = {'Z', 0x34, 0x12, uint8_t(paragraphs), uint8_t(paragraphs >> 8)};
  std::copy(header, header + sizeof header, m.memory.begin() + control);
  std::copy(block.begin(), block.end(), m.memory.begin() + start);
  FuzzMemory::Allow(psp + 0x2C, psp + 0x2E);
  FuzzMemory::Allow(control, control + 16);
  FuzzMemory::Allow(start, start + paragraphs * 16);
}

// What an installed or cured status promises holds at the next start, on a disk without faults
// and with no switches: the loader brings the record in from the file, the check finds the file
// clean and leaves it as it is.
void CheckNextStart(Fake::Machine& m, const std::string& program, uint32_t place) {
  m.failCall = -1;
  m.failCalls = 0;
  m.writeBehind = m.writeBehindRefused = m.commitUnknown = false;
  m.readOnlyMedium = m.writeProtected = m.stdinIsNul = m.keepStates = false;
  m.maxReadCount = m.maxWriteCount = 0xFFFF;
  m.diskFree = -1;
  m.stdinBytes = "n\r\n";
  const Bytes installed = m.files[program].bytes;
  memcpy(&ExeGuard::LoadedRecord, installed.data() + place, sizeof(GuardRecord));
  TextConsole::OpenText();
  const GuardStatus status = ExeGuard::GuardStartup(ExeGuard::Options{});
  TextConsole::CloseText();
  FUZZ_CHECK(status == StatusClean);
  FUZZ_CHECK(m.files[program].bytes == installed && m.handles.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kFixed) return 0;
  const uint8_t start = data[0] & 3;
  const uint8_t switches = (data[0] >> 2) & 0x0F;
  const bool noAnti = switches & 8;

  Bytes program = MakeProgram();
  GuardRecord loaded{};
  if (start != 0) {
    loaded = RecordFor(program, uint16_t((data[6] << 8 | data[7]) % 0xFFFF));
    memcpy(program.data() + RecordPlace(program), &loaded, sizeof loaded);
    if (start >= 2) InfectProgram(program, start == 2, 1 + (data[7] << 4 | data[6] >> 4));
  }
  if (data[17] != 0 && program.size() > data[17] * 8u) program.resize(data[17] * 8u);
  for (size_t p = kFixed; p + 3 <= size; p += 3) {
    if (data[p] & 0x80)
      reinterpret_cast<uint8_t*>(&loaded)[data[p + 1] % sizeof loaded] = data[p + 2];
    else
      program[(data[p] << 8 | data[p + 1]) % program.size()] = data[p + 2];
  }

  Fake::Machine& m = FreshMachine({});
  FuzzMemory::AllowNothing();
  const Names& names = kNames[data[18] & 3];
  PutEnvironment(m, names.program);
  if (data[18] & 4) m.dosMajor = 2;
  m.dataSegment = uint16_t(m.pspSegment + 0x10 + kDataParagraphs);
  m.dataObjects[kRecordOffset] = &ExeGuard::LoadedRecord;
  m.files[names.program] = Fake::File{program, (data[2] & 0x08) != 0};
  m.files[kOther].bytes = {'r', 'e', 'a', 'd'};
  std::string folder = names.program.substr(0, names.program.rfind('\\') + 1);
  if ((data[18] & 0x08) && names.temporary != names.program)
    m.files[names.temporary].bytes = kUsersFile;
  if (data[18] & 0x10) m.files[folder + m.uniqueNames[0]].bytes = kUsersFile;
  m.failedDeleteFreesClusters = data[18] & 0x20;
  if ((data[0] & 0x80) && names.copy != names.program) m.files[names.copy].bytes = kOldCopy;
  m.stdinIsNul = data[0] & 0x40;
  m.stdinBytes = (data[5] ? std::string(1, char(data[5])) : std::string()) + "\r\n";
  m.failCall = data[1] < 0x80 ? data[1] : -1;
  memcpy(&m.failCalls, data + 9, sizeof m.failCalls);
  m.writeBehind = data[2] & 0x01;
  m.writeBehindRefused = data[2] & 0x02;
  m.commitUnknown = data[2] & 0x04;
  m.readOnlyMedium = data[2] & 0x10;
  m.writeProtected = data[2] & 0x20;
  if (data[2] & 0x40) m.maxReadCount = uint16_t(data[3] + 1);
  if (data[2] & 0x80) m.maxWriteCount = uint16_t(data[3] + 1);
  if (data[4] != 0) m.diskFree = (data[4] - 1) * 64;
  if (data[8] != 0) m.freeParagraphs = uint16_t(data[8] - 1);
  m.keepStates = true;
  Fake::TypeKey(uint16_t(data[6] | data[7] << 8));

  Before before{
      names, folder, program, m.files, loaded, Bytes(Mz::kFixedHeaderBytes), loaded.Installed == 0};
  for (unsigned i = 0; i < 14; ++i)
    SetWord(before.plainHeader, 2 * i, loaded.StoredHeader[i] ^ loaded.MaskWord);
  ExeGuard::LoadedRecord = loaded;
  TextConsole::OpenText();
  const GuardStatus status = ExeGuard::GuardStartup(OptionsOf(switches));
  const size_t checkOutput = m.stdoutBytes.size();
  ExeGuard::WriteCopyNote();  // as the driver shows it, with the status
  TextConsole::CloseText();
  const std::string note = m.stdoutBytes.substr(checkOutput);

  FUZZ_CHECK(int8_t(status) >= ExeGuard::kLowestStatus &&
             int8_t(status) <= ExeGuard::kHighestStatus);
  // The loaded record is the program's data as it came in: the check never writes it.
  FUZZ_CHECK(memcmp(&ExeGuard::LoadedRecord, &loaded, sizeof loaded) == 0);
  FUZZ_CHECK(m.handles.empty() && m.blocks.empty());
  if (noAnti) FUZZ_CHECK(status == StatusBlocked && m.fileCalls.empty());
  for (const std::string& call : m.fileCalls) FUZZ_CHECK(NamesOnlyOurFiles(call, before));
  // From the first call that names the copy (the delete of an earlier one, or the rename onto
  // it) a whole copy stands in every state: it was whole before the earlier one was touched, and
  // nothing deletes it afterwards.
  size_t copyTouched = m.fileCalls.size();
  for (size_t i = 0; i < m.fileCalls.size() && copyTouched == m.fileCalls.size(); ++i) {
    const std::string& call = m.fileCalls[i];
    if (call == "delete " + names.copy ||
        (call.rfind("rename ", 0) == 0 && call.size() > names.copy.size() &&
         call.compare(call.size() - names.copy.size() - 1, std::string::npos, " " + names.copy) ==
             0))
      copyTouched = i;
  }
  for (size_t i = 0; i < m.states.size(); ++i) {
    FUZZ_CHECK(FilesAllowed(m.states[i], before));
    if (m.stateCalls[i] > copyTouched) FUZZ_CHECK(WholeCopyThere(m.states[i], before));
  }
  FUZZ_CHECK(FilesAllowed(m.files, before));
  if (copyTouched != m.fileCalls.size()) FUZZ_CHECK(WholeCopyThere(m.files, before));

  const Bytes& now = m.files[names.program].bytes;
  const bool headerStored =
      now.size() >= Mz::kFixedHeaderBytes &&
      std::equal(before.plainHeader.begin(), before.plainHeader.end(), now.begin());
  switch (status) {
    case StatusInstalled:
      FUZZ_CHECK(WholeRecordAt(now, before, RecordPlace(program)));
      break;
    case StatusCuredWithConsent:
    case StatusCuredAutomatically:
      FUZZ_CHECK(headerStored && now.size() == size_t(loaded.StoredLength));
      break;
    case StatusClean:
      FUZZ_CHECK(headerStored && now == program);
      break;
    case StatusBlocked:
    case StatusVirusAtStart:
    case StatusCheckFailed:
    case StatusDeclined:
    case StatusRecordDamaged:
    case StatusFileShortened:
      FUZZ_CHECK(now == program);
      break;
    case StatusRecordWriteError:
    case StatusRepairFailed:
      break;  // what the disk may hold then: FilesAllowed above
  }
  const bool cured = status == StatusCuredWithConsent || status == StatusCuredAutomatically;
  // Where the repair ran with a copy asked for and its texts shown, the line about the copy
  // says where it is.
  const bool repairRan = cured || status == StatusVirusAtStart || status == StatusRepairFailed ||
                         status == StatusFileShortened;
  if (repairRan && !(switches & 0x06) && names.copy != names.program) {
    const auto copy = m.files.find(names.copy);
    if (copy != m.files.end() && copy->second.bytes == program) {
      FUZZ_CHECK(note.empty());
    } else if (note.rfind(kKeptLine, 0) == 0) {
      const std::string kept = note.substr(kKeptLine.size(), note.size() - kKeptLine.size() - 2);
      FUZZ_CHECK(MadeByTheCheck(kept, before) && m.files[kept].bytes == program);
    } else {
      FUZZ_CHECK(note == kNoCopyLine);
    }
  } else {
    // A program named like its own copy makes none, and says so.
    FUZZ_CHECK(note.empty() || (repairRan && !(switches & 0x06) && note == kNoCopyLine));
  }
  const uint32_t place = RecordPlace(now);
  // A cure promises the program as installed: the record it carries now is the one the check
  // was given, unless the input made the two differ.
  if (status == StatusInstalled || (cured && place + sizeof(GuardRecord) <= now.size() &&
                                    memcmp(now.data() + place, &loaded, sizeof loaded) == 0))
    CheckNextStart(m, names.program, place);
  return 0;
}
