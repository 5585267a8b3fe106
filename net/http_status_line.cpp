/*
 * Parses the status code out of the first 13 bytes of a status line, and in HttpStatusLineReader
 * collects those bytes over any number of Feed calls before skipping the rest of the line through
 * its line feed. Feed must be given the bytes in order, and the code is parsed once, when the 13th
 * byte arrives.
 */
#include "net/http_status_line.h"

#include <algorithm>
#include <climits>
#include <cstring>

int ParseHttpStatusCode(std::span<const uint8_t, kHttpStatusLineBytes> line) {
  size_t at = 0;
  auto skipBlanks = [&] {
    while (at < line.size() && line[at] == ' ') ++at;
  };
  // The first word, then the second. A zero byte ends the text, as it ends a C string.
  auto end = std::find(line.begin(), line.end(), uint8_t{0});
  size_t size = static_cast<size_t>(end - line.begin());
  skipBlanks();
  while (at < size && line[at] != ' ') ++at;
  skipBlanks();
  if (at >= size) return 0;
  bool negative = false;
  if (line[at] == '+' || line[at] == '-') negative = line[at++] == '-';
  long long value = 0;
  while (at < size && line[at] >= '0' && line[at] <= '9') {
    // The cap at INT_MAX + 1 keeps value * 10 from overflowing on a long run of digits, and still
    // lets "-2147483648" negate to exactly INT_MIN.
    value = std::min<long long>(value * 10 + (line[at] - '0'), 1LL + INT_MAX);
    ++at;
  }
  if (negative) value = -value;
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

bool HttpStatusLineReader::Feed(std::span<const uint8_t>& input) {
  if (m_done) return true;
  if (m_have < kHttpStatusLineBytes) {
    size_t take = std::min(kHttpStatusLineBytes - m_have, input.size());
    std::copy_n(input.data(), take, m_line + m_have);  // an empty span may hold no buffer
    m_have += take;
    input = input.subspan(take);
    if (m_have < kHttpStatusLineBytes) return false;
    m_status = ParseHttpStatusCode(std::span<const uint8_t, kHttpStatusLineBytes>(m_line, kHttpStatusLineBytes));
  }
  auto lineFeed = std::find(input.begin(), input.end(), uint8_t{'\n'});
  if (lineFeed == input.end()) {
    input = input.subspan(input.size());
    return false;
  }
  // The + 1 steps past the line feed itself, so input is left on the first frame byte.
  input = input.subspan(static_cast<size_t>(lineFeed - input.begin()) + 1);
  m_done = true;
  return true;
}
