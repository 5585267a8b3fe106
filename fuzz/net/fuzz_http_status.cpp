// The front end's status line fed arbitrary bytes in pieces (sized by the first byte), then the
// frames after it: the code and the place where the frames begin must not depend on the pieces.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "net/http_status_line.h"
#include "net/qv_frame_reader.h"

namespace {

struct Outcome {
  bool done;
  int status;
  size_t framesAt;
};

Outcome Read(std::span<const uint8_t> stream, size_t piece) {
  HttpStatusLineReader reader;
  size_t at = 0;
  while (at < stream.size()) {
    size_t size = piece ? std::min(piece, stream.size() - at) : stream.size() - at;
    std::span<const uint8_t> input = stream.subspan(at, size);
    bool done = reader.Feed(input);
    at += size - input.size();
    if (done) return {true, reader.StatusCode(), at};
  }
  return {false, reader.StatusCode(), at};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::span<const uint8_t> stream(data + 1, size - 1);
  Outcome whole = Read(stream, 0);
  Outcome pieces = Read(stream, 1 + data[0] % 16);
  if (whole.done != pieces.done || whole.status != pieces.status || whole.framesAt != pieces.framesAt) std::abort();
  // The frames that follow the line go to the reader as a client would hand them on.
  std::span<const uint8_t> rest = stream.subspan(whole.framesAt);
  QvFrameReader frames;
  QvFrame frame;
  while (frames.Next(rest, frame) == QvFrameReader::Result::Frame) {
  }
  return 0;
}
