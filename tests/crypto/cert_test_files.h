#pragma once
// Reading the certificate fixtures and their case lists (tests/data/certs).
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace cert_test {

using Bytes = std::vector<unsigned char>;

inline std::string CertDataPath(const std::string& name) {
  const char* env = std::getenv("TAVORO_TEST_DATA");
  return std::string(env != nullptr ? env : TAVORO_TEST_DATA) + "/certs/" + name;
}

inline Bytes ReadCertFile(const std::string& name) {
  std::ifstream in(CertDataPath(name), std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The lines of a case list, split into words; comments (#) and empty lines left out.
inline std::vector<std::vector<std::string>> ReadCaseList(const std::string& name) {
  std::ifstream in(CertDataPath(name));
  EXPECT_TRUE(in.good()) << name;
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::vector<std::string> row;
    for (std::string word; words >> word;) row.push_back(word);
    rows.push_back(row);
  }
  return rows;
}

}  // namespace cert_test
