#pragma once
// Reads the HTTP front end's status line the way the client does: exactly 13 bytes, whose second
// blank-separated word is the decimal status code, then every byte up to and including the next
// line feed. The byte after that line feed begins the binary frames (the front end sends no
// header lines). A line feed inside the first 13 bytes is not looked for, so a status line must
// be at least 14 bytes long with its line feed.
#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr size_t kHttpStatusLineBytes = 13;
// The client reads at most this many bytes after the 13 while it looks for the line feed: a
// status line is a few dozen bytes, and a front end that sends more without one is none.
inline constexpr size_t kLongestHttpStatusLineRest = 1024;

class HttpStatusLineReader {
 public:
  // Takes status-line bytes from the front of input (advancing it); true once the line is over,
  // with input at the first byte after it.
  bool Feed(std::span<const uint8_t>& input);
  bool Done() const { return m_done; }
  // The status code (0 when the second word is missing or not a number); valid once the 13
  // bytes are in.
  int StatusCode() const { return m_status; }
  bool HaveStatus() const { return m_have == kHttpStatusLineBytes; }

 private:
  uint8_t m_line[kHttpStatusLineBytes] = {};
  size_t m_have = 0;
  int m_status = 0;
  bool m_done = false;
};

// The status code in the 13 bytes: their second blank-separated word read as a decimal number,
// as atoi reads it (leading digits after an optional sign; 0 without any), kept within int.
int ParseHttpStatusCode(std::span<const uint8_t, kHttpStatusLineBytes> line);
