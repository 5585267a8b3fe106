#pragma once
// A text of one letter (any number of bytes) written times times: long names of Greek letters and
// the like for the tests of length limits.
#include <string>

namespace testsupport {

inline std::string Repeated(const std::string& letter, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += letter;
  return text;
}

}  // namespace testsupport
