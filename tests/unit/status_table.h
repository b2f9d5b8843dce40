// The start-up check's status table (exeguard/GuardStatuses.tsv) as the tests read it: what
// recognises or explains a status comes from there, not from a copy in the test.
#pragma once

#include <gtest/gtest.h>
#include <iconv.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace StatusTable {

struct Row {
  std::string name;
  std::string line;  // in CP866, as the program writes it
  std::string english;
};

inline std::string Cp866(const std::string& utf8) {
  iconv_t convert = iconv_open("CP866", "UTF-8");
  std::string out(utf8.size(), '\0');
  char* in = const_cast<char*>(utf8.data());
  char* to = out.data();
  size_t inLeft = utf8.size(), outLeft = out.size();
  const size_t done = iconv(convert, &in, &inLeft, &to, &outLeft);
  iconv_close(convert);
  EXPECT_NE(done, size_t(-1)) << utf8;
  out.resize(out.size() - outLeft);
  return out;
}

// Every row by its value.
inline const std::map<int, Row>& Rows() {
  static const std::map<int, Row> rows = [] {
    std::map<int, Row> read;
    std::ifstream table(GUARD_STATUS_TABLE);
    EXPECT_TRUE(table.good()) << GUARD_STATUS_TABLE;
    std::string text;
    while (std::getline(table, text)) {
      if (text.empty() || text[0] == '#') continue;
      std::istringstream cells(text);
      std::string value, name, line, english;
      std::getline(cells, value, '\t');
      std::getline(cells, name, '\t');
      std::getline(cells, line, '\t');
      std::getline(cells, english);
      read[std::stoi(value)] = Row{name, Cp866(line), english};
    }
    return read;
  }();
  return rows;
}

}  // namespace StatusTable
