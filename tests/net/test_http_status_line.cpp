// The front end's status line as the client reads it: 13 bytes, the second word as the code,
// the rest of the line up to its line feed.
#include <gtest/gtest.h>

#include <string>

#include "net/http_status_line.h"

namespace {

struct Outcome {
  bool done;
  int status;
  std::string rest;
};

// Feeds the text in pieces of the given size (0: whole).
Outcome Read(const std::string& text, size_t piece) {
  HttpStatusLineReader reader;
  std::string rest;
  size_t at = 0;
  while (at < text.size()) {
    size_t size = piece ? std::min(piece, text.size() - at) : text.size() - at;
    std::span<const uint8_t> input(reinterpret_cast<const uint8_t*>(text.data()) + at, size);
    bool done = reader.Feed(input);
    at += size;
    if (done) {
      rest.assign(reinterpret_cast<const char*>(input.data()), input.size());
      rest += text.substr(at);
      break;
    }
  }
  return {reader.Done(), reader.StatusCode(), rest};
}

TEST(HttpStatusLine, ReadsTheCodeAndHandsOverTheBytesAfterTheLine) {
  struct Case {
    const char* name;
    std::string text;
    bool done;
    int status;
    std::string rest;
  };
  const std::string frame("\x01\x00\x10\x01\x00\x00\x00\x04\x00\x01\x00\x00", 12);
  const Case cases[] = {
      {"ok with reason", "HTTP/1.0 200 OK\r\n" + frame, true, 200, frame},
      {"not found", "HTTP/1.0 404 Not Found\r\n" + frame, true, 404, frame},
      {"exactly 14 bytes", "HTTP/1.0 204\r\n" + frame, true, 204, frame},
      // A line feed inside the first 13 bytes is not looked for: the next one ends the line.
      {"13-byte line", "HTTP/1.0 200\n" + frame + "x\ny", true, 200, "y"},
      {"no second word", "HTTP/1.0     \r\n", true, 0, ""},
      {"word not a number", "HTTP/1.0 OK 200\r\n", true, 0, ""},
      {"digits then letters", "HTTP/1.1 2xx\r\n", true, 2, ""},
      {"code cut by the 13 bytes", "HTTP/1.0 2000000000000\n", true, 2000, ""},
      {"huge code kept within int", "H 99999999999\n", true, 2147483647, ""},
      {"negative", "H -404 Gone  \n", true, -404, ""},
      {"zero byte ends the text", std::string("HTTP\0 200 OK\r\n", 14), true, 0, ""},
      {"line without end", "HTTP/1.0 200 OK, and on and on", false, 200, ""},
      {"too short for a status", "HTTP/1.0 20", false, 0, ""},
  };
  for (const Case& c : cases) {
    for (size_t piece : {size_t{0}, size_t{1}, size_t{5}, size_t{13}}) {
      Outcome outcome = Read(c.text, piece);
      EXPECT_EQ(outcome.done, c.done) << c.name << " piece " << piece;
      EXPECT_EQ(outcome.status, c.status) << c.name << " piece " << piece;
      EXPECT_EQ(outcome.rest, c.rest) << c.name << " piece " << piece;
    }
  }
}

}  // namespace
