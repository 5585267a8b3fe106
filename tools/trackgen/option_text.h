#pragma once
// Reading trackgen's option values: unsigned decimal numbers and lists split at a separator.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace trackgen {

// A whole decimal number that fits 32 bits.
inline bool ParseNumber(const std::string& text, uint32_t& value) {
  char* end = nullptr;
  const unsigned long v = std::strtoul(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || v > 0xFFFFFFFFul) return false;
  value = static_cast<uint32_t>(v);
  return true;
}

// The parts between the separators, empty ones included.
inline std::vector<std::string> Split(const std::string& text, char at) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == at) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

}  // namespace trackgen
