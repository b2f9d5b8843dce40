// fieldecho's reading and writing: which lines the echo sees, whatever the block boundaries,
// which lines are named as cut, and what a failed read or write reports.
#include "echo/EchoStream.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <stdio.h>

#include <memory>
#include <string>
#include <vector>

#include "fastfields/FieldScanner.h"
#include "fastfields/Numbers.h"

namespace {

// fieldecho's echo line, made with the host's fast paths.
using FastEchoLine =
    Echo::EchoLineOf<FastFields::FindMappedField, FastFields::GetMappedIntField,
                     FastFields::GetMappedRealField, FastFields::FormatShortInteger,
                     FastFields::FormatReal, FastFields::MapLine>;

// Notes every line it is given and echoes it back as "[line]".
struct RecordingEcho {
  std::vector<std::string> lines;
  void operator()(const CountedString& line, Echo::EchoOutput& output) {
    lines.emplace_back(reinterpret_cast<const char*>(line.chars), line.length);
    output.Append('[');
    output.Append(line.chars, line.length);
    output.Append(']');
  }
};

struct Echoed {
  bool ok;
  std::vector<std::string> lines;
  std::string output;
  std::vector<std::pair<uint64_t, size_t>> cut;  // (line number, length) of each long line
};

Echoed Echo(const std::string& input) {
  FILE* in = fmemopen(const_cast<char*>(input.data()), input.size(), "r");
  char* written = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&written, &size);
  RecordingEcho echo;
  Echoed result;
  {
    auto output = std::make_unique<Echo::EchoOutput>(out);
    const bool read = Echo::EchoFile(in, *output, echo, [&](uint64_t line, size_t length) {
      result.cut.emplace_back(line, length);
    });
    result.ok = output->Flush() && read;
  }
  fclose(in);
  fclose(out);
  result.lines = echo.lines;
  result.output.assign(written, size);
  free(written);
  return result;
}

std::string Line(size_t length, char c) { return std::string(length, c); }

TEST(EchoStream, LinesAsTheEchoSeesThem) {
  const size_t block = Echo::kBufferSize;
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> lines;
  } cases[] = {
      {"nothing", "", {}},
      {"one line", "abc 1 2\n", {"abc 1 2"}},
      {"last line without a line feed", "a\nb", {"a", "b"}},
      {"empty lines count", "\n\nx\n", {"", "", "x"}},
      {"CR LF ends a line", "a\r\nb\r\n", {"a", "b"}},
      {"an empty line in CR LF", "\r\n\r\nx\r\n", {"", "", "x"}},
      {"a CR elsewhere stays", "a\rb\n\r\r\n", {"a\rb", "\r"}},
      {"a CR at the end without a line feed stays", "a\r\nb\r", {"a", "b\r"}},
      {"CR LF split by the block boundary", Line(block - 3, '\n') + "ab\r\ncd\n",
       [&] {
         std::vector<std::string> v(block - 3, "");
         v.push_back("ab");
         v.push_back("cd");
         return v;
       }()},
      {"255 bytes and CR LF: whole", Line(255, 'k') + "\r\n", {Line(255, 'k')}},
      {"256 bytes and CR LF: cut", Line(256, 'k') + "\r\n", {Line(255, 'k')}},
      {"cut to 255 bytes", Line(300, 'x') + "\ny\n", {Line(255, 'x'), "y"}},
      {"the longest line copied in whole blocks, and one byte more",
       Line(Echo::kBlockCopied, 'm') + "\n" + Line(Echo::kBlockCopied + 1, 'n') + "\n",
       {Line(Echo::kBlockCopied, 'm'), Line(Echo::kBlockCopied + 1, 'n')}},
      {"long line ending near a block boundary",
       Line(block - 3, 'a') + "\n" + "bcdef\n",
       {Line(255, 'a'), "bcdef"}},
      {"line feed first in the next block", Line(block, 'a') + "\nz", {Line(255, 'a'), "z"}},
      {"short line split by the boundary", Line(block - 3, '\n') + "abcdef\n",
       [&] {
         std::vector<std::string> v(block - 3, "");
         v.push_back("abcdef");
         return v;
       }()},
      {"line longer than two blocks", Line(2 * block + 10, 'q') + "\nr", {Line(255, 'q'), "r"}},
  };
  for (const Case& c : cases) {
    Echoed e = Echo(c.input);
    EXPECT_TRUE(e.ok) << c.name;
    EXPECT_EQ(e.lines, c.lines) << c.name;
    std::string expected;
    for (const std::string& l : c.lines) expected += "[" + l + "]";
    EXPECT_EQ(e.output, expected) << c.name;
  }
}

TEST(EchoStream, EachLongLineIsNamedOnceWithItsNumberAndLength) {
  const size_t block = Echo::kBufferSize;
  const Echoed e = Echo("short\n" + Line(256, 'a') + "\n" + Line(255, 'b') + "\r\n" +
                        Line(2 * block + 5, 'c') + "\r\n" + "x\n" + Line(300, 'd'));
  EXPECT_EQ(e.cut,
            (std::vector<std::pair<uint64_t, size_t>>{{2, 256}, {4, 2 * block + 5}, {6, 300}}));
  EXPECT_EQ(e.lines.size(), 6u);
}

TEST(EchoStream, OutputLargerThanTheBufferArrivesWhole) {
  std::string input;
  for (int i = 0; i < 2000; ++i) input += Line(200, static_cast<char>('a' + i % 26)) + "\n";
  Echoed e = Echo(input);
  ASSERT_TRUE(e.ok);
  EXPECT_EQ(e.lines.size(), 2000u);
  EXPECT_EQ(e.output.size(), 2000u * 202);
  EXPECT_EQ(e.output.substr(202 * 1999), "[" + Line(200, 'a' + 1999 % 26) + "]");
}

TEST(EchoStream, WriteFailureIsReportedWithItsError) {
  FILE* in = fmemopen(const_cast<char*>("a 1 2\n"), 6, "r");
  FILE* out = fopen("/dev/full", "w");
  ASSERT_NE(out, nullptr);
  Echo::ProgramEcho<Echo::ReferenceEchoLine> echo;
  auto output = std::make_unique<Echo::EchoOutput>(out);
  EXPECT_TRUE(Echo::EchoFile(in, *output, echo, [](uint64_t, size_t) {}));
  EXPECT_FALSE(output->Flush());
  EXPECT_FALSE(output->ok());
  EXPECT_EQ(output->error(), ENOSPC);
  fclose(in);
  fclose(out);
}

TEST(EchoStream, ReadFailureIsReported) {
  FILE* in = fopen("/", "rb");  // a directory: opened, but every read fails
  ASSERT_NE(in, nullptr);
  FILE* out = fopen("/dev/null", "w");
  Echo::ProgramEcho<Echo::ReferenceEchoLine> echo;
  auto output = std::make_unique<Echo::EchoOutput>(out);
  errno = 0;
  EXPECT_FALSE(Echo::EchoFile(in, *output, echo, [](uint64_t, size_t) {}));
  EXPECT_EQ(errno, EISDIR);
  EXPECT_TRUE(output->Flush());
  fclose(in);
  fclose(out);
}

// fieldecho's echo (with the fast paths) writes each line into the output buffer in whole blocks;
// words of every length, at every place in the line, numbers of every length, and a run of lines
// that fills the buffer many times over must come out as the echo line composes them one by one.
TEST(EchoStream, ProgramEchoWritesWhatTheEchoLineComposes) {
  std::string input;
  std::string expected;
  CountedString word;
  CountedString numbers;
  int16_t intValue = 0;
  Float48 realValue = {};
  int16_t pos;
  for (int i = 0; i < 3000; ++i) {
    const size_t blanks = static_cast<size_t>(i % 7) * (i % 40 == 0 ? 30 : 1);
    const size_t length = 1 + static_cast<size_t>(i * 37) % 250;
    std::string line = Line(blanks, ' ') + Line(length, static_cast<char>('a' + i % 26));
    // Reals up to 10^37, so that the numbers take from 20 bytes to more than 32; reals carried
    // over from earlier lines (no numbers, or an integer that is not one, which stops the scan),
    // reals that are not one (0.0), and reals that come back to an earlier value.
    const std::string integer = i % 7 == 1 ? "x" : std::to_string(i - 1500);
    const std::string real = i % 5 == 0    ? "-1.5e" + std::to_string(i % 38)
                             : i % 11 == 2 ? "1.2.3"
                             : i % 4 == 1  ? "2.5"
                                           : std::to_string(i) + ".25";
    if (i % 3 != 0) line += " " + integer + "," + real;
    if (line.size() > 255) line.resize(255);
    input += line + "\n";
    CountedString counted;
    AssignText(counted, reinterpret_cast<const uint8_t*>(line.data()),
               static_cast<unsigned>(line.size()));
    Echo::ScanEchoFields(counted, word, intValue, realValue, pos);
    Echo::FormatEchoNumbers(intValue, realValue, numbers);
    expected.append(reinterpret_cast<const char*>(word.chars), word.length);
    expected.append(reinterpret_cast<const char*>(numbers.chars), numbers.length);
    expected += '\n';
  }
  ASSERT_GT(expected.size(), 4 * Echo::kBufferSize);
  FILE* in = fmemopen(const_cast<char*>(input.data()), input.size(), "r");
  char* written = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&written, &size);
  Echo::ProgramEcho<FastEchoLine> echo;
  EXPECT_TRUE(Echo::EchoLines(in, out, echo));
  fclose(in);
  fclose(out);
  const std::string output(written, size);
  free(written);
  EXPECT_EQ(expected.size(), output.size());
  EXPECT_TRUE(expected == output);
}

}  // namespace
