// The frame reader and every payload decoder fed arbitrary server bytes. The first byte picks
// the sizes of the pieces the rest arrives in; the frames read piece by piece must equal the
// frames read from the whole input, and every decoder must stay inside every payload. So must
// the frames of a reader used as the delivery client uses it: step by step, each read no larger
// than the step wants, media payloads taken by the caller outside the reader.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "net/qv_frame_reader.h"
#include "net/qv_server_messages.h"

namespace {

// Touches what a decoder hands back, so that a view past the payload shows under ASan.
uint64_t Sum(std::span<const uint8_t> data) {
  uint64_t sum = 0;
  for (uint8_t b : data) sum += b;
  return sum;
}

uint64_t DecodeAll(std::span<const uint8_t> payload) {
  uint64_t sum = 0;
  QvsWelcome welcome;
  if (DecodeWelcome(payload, welcome)) sum += welcome.first + welcome.second;
  QvsReady ready;
  if (DecodeReady(payload, ready)) sum += ready.duration + ready.rate + ready.sampleRate;
  QvsError error;
  if (DecodeError(payload, error)) sum += Sum(error.text);
  QvsItem item;
  if (DecodeItem(payload, item)) sum += Sum(item.data);
  QvsReposition reposition;
  if (DecodeReposition(payload, reposition)) sum += reposition.bytes;
  QvsDownloadInfo info;
  if (DecodeDownloadInfo(payload, info)) {
    sum += Sum(info.streamInfo);
    for (uint32_t i = 0; i <= info.count && i < 4096; ++i) sum += info.Entry(i).size;
  }
  QvsDownloadData data;
  if (DecodeDownloadData(payload, data)) sum += Sum(data.data);
  QvsDownloadBlock block;
  if (DecodeDownloadBlock(payload, block)) sum += Sum(block.data);
  QvsMediaData media;
  if (DecodeMediaData(payload, media)) sum += Sum(media.audio);
  QvsSessionInfo sessionInfo;
  if (DecodeSessionInfo(payload, sessionInfo)) sum += Sum(sessionInfo.name) + sessionInfo.capacity;
  QvsSessionChunk sessionChunk;
  if (DecodeSessionChunk(payload, sessionChunk)) sum += Sum(sessionChunk.data) + sessionChunk.offset;
  QvsSessionEnd sessionEnd;
  if (DecodeSessionEnd(payload, sessionEnd)) sum += sessionEnd.chunkCount + sessionEnd.totalBytes;
  return sum;
}

std::string Describe(uint16_t type, std::span<const uint8_t> payload) {
  return std::to_string(type) + ":" + std::string(reinterpret_cast<const char*>(payload.data()), payload.size());
}

struct Outcome {
  std::vector<std::string> frames;
  QvFrameReader::Stop stop;
  bool inside;
};

Outcome Read(std::span<const uint8_t> stream, size_t piece) {
  Outcome outcome;
  QvFrameReader reader;
  volatile uint64_t sink = 0;
  while (!stream.empty()) {
    size_t size = piece ? std::min(piece, stream.size()) : stream.size();
    std::span<const uint8_t> input = stream.first(size);
    stream = stream.subspan(size);
    QvFrame frame;
    QvFrameReader::Result result;
    while ((result = reader.Next(input, frame)) == QvFrameReader::Result::Frame) {
      outcome.frames.push_back(Describe(frame.type, frame.payload));
      sink = sink + DecodeAll(frame.payload);
    }
    if (result == QvFrameReader::Result::Stopped) break;
  }
  outcome.stop = reader.StopReason();
  outcome.inside = reader.InsideFrame();
  return outcome;
}

Outcome ReadStepwise(std::span<const uint8_t> stream, size_t piece) {
  Outcome outcome;
  QvFrameReader reader;
  volatile uint64_t sink = 0;
  auto take = [&](size_t want) {
    const std::span<const uint8_t> taken = stream.first(std::min({want, piece, stream.size()}));
    stream = stream.subspan(taken.size());
    return taken;
  };
  std::vector<uint8_t> media;
  bool ownPayload = false;
  for (;;) {
    if (reader.HeaderDue() > 0) {
      if (stream.empty()) break;
      std::span<const uint8_t> input = take(reader.HeaderDue());
      const QvFrameReader::HeaderResult result = reader.NextHeader(input);
      if (!input.empty()) std::abort();
      if (result == QvFrameReader::HeaderResult::Stopped) break;
      if (result == QvFrameReader::HeaderResult::NeedMore) continue;
      ownPayload = reader.FrameType() == QVS_MEDIA_DATA && reader.PayloadLength() >= 8;
      media.clear();
    }
    if (ownPayload) {
      if (stream.empty()) break;
      const std::span<const uint8_t> input = take(reader.PayloadDue());
      media.insert(media.end(), input.begin(), input.end());
      reader.TakePayload(input.size());
      if (reader.HeaderDue() > 0) outcome.frames.push_back(Describe(QVS_MEDIA_DATA, media));
      continue;
    }
    std::span<const uint8_t> input = take(reader.PayloadDue());
    QvFrame frame;
    if (reader.Next(input, frame) == QvFrameReader::Result::Frame) {
      outcome.frames.push_back(Describe(frame.type, frame.payload));
      sink = sink + DecodeAll(frame.payload);
    } else if (stream.empty()) {
      break;
    }
  }
  outcome.stop = reader.StopReason();
  outcome.inside = reader.InsideFrame();
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = 1 + data[0] % 64;
  std::span<const uint8_t> stream(data + 1, size - 1);
  Outcome whole = Read(stream, 0);
  Outcome pieces = Read(stream, piece);
  if (whole.frames != pieces.frames || whole.stop != pieces.stop || whole.inside != pieces.inside) std::abort();
  Outcome steps = ReadStepwise(stream, piece);
  if (whole.frames != steps.frames || whole.stop != steps.stop || whole.inside != steps.inside) std::abort();
  return 0;
}
