// The echo of a run of lines, with the numbers carried from line to line: in process, and
// through the fieldecho command.
#include "echo/EchoLine.h"

#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fields/Numbers.h"
#include "test_text.h"

namespace {

struct EchoCase {
  std::string line;
  std::string echo;
};

// In order: each line starts from what the lines before it left.
const std::vector<EchoCase>& Session() {
  static const std::vector<EchoCase> session = {
      {"", "         0    0.0000"},
      {"   ", "         0    0.0000"},
      {"abc 12 3.5", "abc        12    3.5000"},
      {"abc", "abc        12    3.5000"},
      {"x 7", "x         7    3.5000"},
      {"abc 12x 9", "abc         0    3.5000"},
      {"abc 7 x", "abc         7    0.0000"},
      {"abc,,2.5", "abc         7    2.5000"},
      {"n -5 -1.5", "n        -5   -1.5000"},
      {"n -32768 -99999.5", "n    -32768-99999.5000"},
      {"big 70000 1e20", "big      4464100000000000000000000.0000"},
      {"слово 1 0.00005", "слово         1    0.0001"},
      {"\xFF\t, 2", "\xFF\t         2    0.0001"},
      {std::string(255, 'w') + "", std::string(255, 'w') + "         2    0.0001"},
  };
  return session;
}

TEST(EchoLine, SessionCarriesNumbersFromLineToLine) {
  CountedString word;
  CountedString numbers;
  int16_t intValue = 0;
  Float48 realValue = {};
  int16_t pos;
  for (const EchoCase& e : Session()) {
    Echo::ScanEchoFields(Counted(e.line), word, intValue, realValue, pos);
    Echo::FormatEchoNumbers(intValue, realValue, numbers);
    EXPECT_EQ(e.echo, std::string(reinterpret_cast<const char*>(word.chars), word.length) +
                          std::string(reinterpret_cast<const char*>(numbers.chars), numbers.length))
        << '"' << e.line << '"';
  }
}

TEST(EchoLine, IntegerThenRealInTenColumnsEach) {
  CountedString text;
  Float48 real;
  int16_t error;
  Fields::ParseReal(Counted("3.5"), real, error);
  Echo::FormatEchoNumbers(12, real, text);
  EXPECT_EQ("        12    3.5000",
            std::string(reinterpret_cast<const char*>(text.chars), text.length));
  const Float48 largest = {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}};
  Echo::FormatEchoNumbers(-32768, largest, text);
  EXPECT_EQ(
      "    -32768"
      "17014118346" +
          std::string(28, '0') + ".0000",
      std::string(reinterpret_cast<const char*>(text.chars), text.length));
}

TEST(EchoLine, ScanStopsAtTheFirstFieldThatEndsTheLineOrFails) {
  CountedString word;
  int16_t intValue = 3;
  Float48 realValue;
  Fields::Float48FromInteger(4, realValue);
  int16_t pos = 99;
  Echo::ScanEchoFields(Counted("x 1e3 5"), word, intValue, realValue, pos);
  EXPECT_EQ(0, intValue);
  EXPECT_EQ(-6, pos);
  int32_t rounded;
  Fields::Float48Round(realValue, rounded);
  EXPECT_EQ(4, rounded);
}

std::string FieldEchoPath() {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  std::string path(self, n);
  path.resize(path.rfind('/'));  // tests/unit
  path.resize(path.rfind('/'));  // tests
  return path.substr(0, path.rfind('/')) + "/tools/fieldecho";
}

std::string RunFieldEcho(const std::string& input) {
  char name[] = "/tmp/fieldecho_input_XXXXXX";
  int fd = mkstemp(name);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(static_cast<ssize_t>(input.size()), write(fd, input.data(), input.size()));
  close(fd);
  std::string command = FieldEchoPath() + " < " + name;
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  if (pipe != nullptr) {
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    EXPECT_EQ(0, pclose(pipe));
  }
  unlink(name);
  return output;
}

TEST(FieldsFieldEchoCommand, EchoesEverySessionLine) {
  ASSERT_EQ(0, access(FieldEchoPath().c_str(), X_OK)) << FieldEchoPath() << " is not built";
  std::string input, expected;
  for (const EchoCase& e : Session()) {
    input += e.line + "\n";
    expected += e.echo + "\n";
  }
  EXPECT_EQ(expected, RunFieldEcho(input));
}

TEST(FieldsFieldEchoCommand, CutsLongLinesAndTakesALastLineWithoutLineFeed) {
  ASSERT_EQ(0, access(FieldEchoPath().c_str(), X_OK)) << FieldEchoPath() << " is not built";
  // The 256th byte and beyond are lost, so the "9" never reaches the scanner.
  std::string input = "a " + std::string(253, '1') + " 9\n" + "b 5 1.5\r\nc";
  std::string expected =
      "a         0    0.0000\n"  // 253 ones: invalid integer
      "b         5    1.5000\n"  // CR LF ends the line: the CR is not part of the real
      "c         5    1.5000\n";
  EXPECT_EQ(expected, RunFieldEcho(input));
  EXPECT_EQ("", RunFieldEcho(""));
}

}  // namespace
