#pragma once
// The qvwire tool as the tests run it, and the fields of the lines it prints.
#include <string>

#include "support/test_data_dir.h"

namespace qvwiretest {

inline std::string Qvwire() { return tavoro_sibling_program("qvwire"); }

// The value of " name=" in a line, or -1.
inline long long Field(const std::string& line, const std::string& name) {
  size_t at = line.find(" " + name + "=");
  return at == std::string::npos ? -1 : std::stoll(line.substr(at + name.size() + 2));
}

}  // namespace qvwiretest
