// The echo of a whole byte stream, line by line, through buffers of its own in both directions:
// the reading and writing of fieldecho, shared with the benchmark that times it against the
// same echo written with the C library's conversions. Host programs only (the C library's files).
//
// Input is CP866 bytes, one line per line feed (a missing last line feed still ends a line); a
// carriage return right before the line feed is part of the line end (CR LF, as DOS writes
// text), any other stays in the line. A line longer than 255 bytes is cut to 255, as the
// program keeps it, and its reader is told.
#pragma once

#include <errno.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "common/CountedString.h"
#include "echo/EchoLine.h"
#include "fields/Float48.h"

namespace Echo {

constexpr size_t kBufferSize = 1 << 16;
constexpr size_t kSlack = 16;
// The longest line that EchoLines copies in whole blocks of kSlack bytes, none past the 255.
constexpr size_t kBlockCopied = 255 / kSlack * kSlack;

// Output gathered into one buffer and written when it is full or flushed.
class EchoOutput {
 public:
  explicit EchoOutput(FILE* out) : out_(out) {}
  EchoOutput(const EchoOutput&) = delete;
  EchoOutput& operator=(const EchoOutput&) = delete;

  void Append(const uint8_t* bytes, size_t count) {
    if (count > kBufferSize - used_) Drain();
    if (count > kBufferSize) {
      Write(bytes, count);
      return;
    }
    memcpy(buffer_ + used_, bytes, count);
    used_ += count;
  }
  void Append(uint8_t byte) { Append(&byte, 1); }
  // Room for `count` bytes (at most kBufferSize) and kSlack more behind them, which a caller
  // may fill with whole words past what it then commits.
  uint8_t* Reserve(size_t count) {
    if (count > kBufferSize - used_) Drain();
    return buffer_ + used_;
  }
  void Commit(size_t count) { used_ += count; }
  // Everything written out; false if any write failed.
  bool Flush() {
    Drain();
    errno = 0;
    if (ok_ && fflush(out_) != 0) Fail();
    return ok_;
  }
  // Whether every write so far succeeded, and if not, the errno of the first that failed.
  bool ok() const { return ok_; }
  int error() const { return error_; }

 private:
  void Drain() {
    Write(buffer_, used_);
    used_ = 0;
  }
  // Nothing more is written after a failure: the output is lost from there on.
  void Write(const uint8_t* bytes, size_t count) {
    if (!ok_) return;
    errno = 0;
    if (fwrite(bytes, 1, count, out_) != count) Fail();
  }
  void Fail() {
    ok_ = false;
    error_ = errno != 0 ? errno : EIO;
  }

  FILE* out_;
  size_t used_ = 0;
  bool ok_ = true;
  int error_ = 0;
  uint8_t buffer_[kBufferSize + kSlack];
};

// Calls echo(line, output) for every line of `in`, in blocks of kBufferSize bytes, and
// longLine(number, length) before the echo of each line longer than 255 bytes (its number in
// `in` from 1, its length without the line end). False when reading failed (errno tells why):
// the lines read until then are echoed, a line the failure broke off is not. A failed write is
// the output's to tell.
template <typename Echo, typename LongLine>
bool EchoFile(FILE* in, EchoOutput& output, Echo& echo, LongLine&& longLine) {
  // Bytes behind the block for the whole-block copies of a line at its end (two blocks at least).
  uint8_t input[kBufferSize + 2 * kSlack];
  memset(input + kBufferSize, 0, 2 * kSlack);
  CountedString line = {};
  size_t count = 0;  // bytes of the line kept, at most 255
  size_t total = 0;  // bytes of the line read, its line feed not counted
  uint8_t last = 0;  // the last of them
  uint64_t number = 0;
  // A carriage return is the line end's only when a line feed follows it.
  auto echo_line = [&](bool fed) {
    ++number;
    const size_t length = fed && last == '\r' ? total - 1 : total;
    if (length > 255) longLine(number, length);
    line.length = static_cast<uint8_t>(length < count ? length : count);
    echo(line, output);
    count = 0;
    total = 0;
    last = 0;
  };
  for (size_t got; (got = fread(input, 1, kBufferSize, in)) > 0;) {
    const uint8_t* p = input;
    const uint8_t* const end = input + got;
    while (p < end) {
      const uint8_t* feed = static_cast<const uint8_t*>(memchr(p, '\n', end - p));
      const uint8_t* stop = feed != nullptr ? feed : end;
      const size_t run = static_cast<size_t>(stop - p);
      if (run != 0) last = stop[-1];
      total += run;
      size_t take = run < 255 - count ? run : 255 - count;
      if (count == 0 && take <= kBlockCopied) {
        // A whole line in fixed blocks of kSlack bytes from the line's start: no call, and
        // no branches on its length (as the C library's copy makes), and a reader that loads
        // the line in the same blocks gets them straight from these stores.
        memcpy(line.chars, p, kSlack);
        memcpy(line.chars + kSlack, p + kSlack, kSlack);
        for (size_t k = 2 * kSlack; k < take; k += kSlack) memcpy(line.chars + k, p + k, kSlack);
      } else {
        memcpy(line.chars + count, p, take);
      }
      count += take;
      if (feed == nullptr) break;
      echo_line(true);
      p = feed + 1;
    }
  }
  if (ferror(in) != 0) return false;
  if (total != 0) echo_line(false);
  return true;
}

// The echo of one stream into another, long lines cut without a word. False when reading or
// writing failed.
template <typename Echo>
bool EchoLines(FILE* in, FILE* out, Echo& echo) {
  EchoOutput output(out);
  const bool read = EchoFile(in, output, echo, [](uint64_t, size_t) {});
  return output.Flush() && read;
}

// The echo of the program: word, then the integer and the real in their columns; the numbers
// carry over from line to line. `Line` is an EchoLineOf, the conversions it is made with.
template <typename Line>
struct ProgramEcho {
  int16_t intValue = 0;
  Float48 realValue = {};
  int16_t pos = 0;

  // The first line's real, until a line brings one, is zero: its text is made at once.
  ProgramEcho() { ShowReal(); }

  void operator()(const CountedString& line, EchoOutput& output) {
    int16_t start;
    int16_t count;
    Line::FindEchoFields(line, start, count, intValue, realValue, pos);
    // The columns of the echo line, one by one. A real that a line does not replace (no real
    // field, or the scan stopped before it) is shown as it was shown last, and is formatted only
    // when it changed: the same value, the same text.
    CountedString integer;
    Line::FormatEchoInteger(intValue, integer);
    if (memcmp(realValue.bytes, shownValue_.bytes, sizeof realValue.bytes) != 0) ShowReal();
    // The texts go straight into the output, sixteen bytes at a time: a copy of a length known
    // only here would be a call into the C library for a few bytes, three times a line.
    const size_t length = static_cast<size_t>(count) + integer.length + realText_.length;
    uint8_t* out = output.Reserve(static_cast<size_t>(count) + kNumbersRoom);
    if (start + count + kSlack <= sizeof line.chars) {
      CopyWords(out, line.chars + start, count);
    } else {
      memcpy(out, line.chars + start, static_cast<size_t>(count));
    }
    out += count;
    // The integer takes 10 bytes (16 bits in 10 columns), the real 10 to 52: their first 16 and
    // 32 bytes in fixed blocks whatever their length, without the loop that the compiler would
    // make a string instruction of, slow to start.
    memcpy(out, integer.chars, kSlack);
    out += integer.length;
    memcpy(out, realText_.chars, 2 * kSlack);
    if (realText_.length > 2 * kSlack) {
      memcpy(out + 2 * kSlack, realText_.chars + 2 * kSlack, 2 * kSlack);
    }
    out[realText_.length] = '\n';
    output.Commit(length + 1);
  }

 private:
  // Room behind the word for both columns in whole blocks and the line feed.
  static constexpr size_t kNumbersRoom = 10 + 4 * kSlack;
  static_assert(kEchoIntegerWidth == 10, "a 16-bit integer fills its column, in one block");

  // The real's text, and the value it shows.
  void ShowReal() {
    Line::FormatEchoReal(realValue, realText_);
    shownValue_ = realValue;
  }

  Float48 shownValue_ = {};
  CountedString realText_ = {};  // whole: its first 32 bytes are copied whatever its length

  // Copies `count` bytes as whole blocks of kSlack bytes, reading and writing up to kSlack - 1
  // bytes beyond them.
  static void CopyWords(uint8_t* to, const uint8_t* from, size_t count) {
    for (size_t k = 0; k < count; k += kSlack) memcpy(to + k, from + k, kSlack);
  }
};

}  // namespace Echo
