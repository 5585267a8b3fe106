// The server's stream split into frames and decoded: one stream with every message type, odd and
// short payloads among them, must decode alike however it is cut; the stops; every decoder's
// bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "net/qv_frame_reader.h"
#include "net/qv_server_messages.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the low 16 bits of value, high byte first, the byte order of every header and payload
// built here.
void Put16(Bytes& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}
// Four bytes, high half first: Put32(out, 44100) appends 00 00 AC 44.
void Put32(Bytes& out, uint32_t value) {
  Put16(out, value >> 16);
  Put16(out, value & 0xFFFF);
}

// An 8-byte header (the marker bytes 1 and 0, the type in 16 bits, the payload length in 32), then
// the payload. A marker of 0 and 0x82 is read as a refusal, and markers such as 2,0 or 0,0x81 stop
// the reader (see StopsForGood).
Bytes Frame(uint16_t type, const Bytes& payload) {
  Bytes out{1, 0};
  Put16(out, type);
  Put32(out, static_cast<uint32_t>(payload.size()));
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

// Bytes that change at every position (first, first+3, first+6, ... wrapping at 256), so a payload
// that is cut or shifted by one byte hashes differently in Describe.
Bytes Sequence(size_t size, uint8_t first = 1) {
  Bytes out(size);
  for (size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(first + i * 3);
  return out;
}

// The full layout puts duration at offset 4, total at 8, the fades at 16 and 18, the rate at 20,
// the sample rate at 24, and channels and bytes per sample at 28 and 29.
Bytes ReadyPayload(size_t size) {
  Bytes out;
  Put32(out, 9);
  Put32(out, 180000);  // duration
  Put32(out, 2880000);  // total
  Put32(out, 0);
  Put16(out, 500);
  Put16(out, 700);
  Put32(out, 128);
  Put32(out, 44100);
  out.push_back(2);
  out.push_back(2);
  // Truncates to get the short payloads and zero-pads past 30 bytes, which gives the 64-byte case.
  out.resize(size);
  return out;
}

// 24 bytes of stream info (a sequence from 100), the announced count, then 20-byte entries. Count
// and entries are separate so that a payload can claim more or fewer entries than it carries.
Bytes DownloadInfoPayload(uint32_t count, size_t entries) {
  Bytes out = Sequence(24, 100);
  Put32(out, count);
  for (size_t i = 0; i < entries; ++i) {
    // Entry i gets offset 0x1000*(i+1) and flags i&1, so entry 1 reads back as 0x2000 and 1.
    Put32(out, 0x1000 * static_cast<uint32_t>(i + 1));
    Put16(out, static_cast<uint32_t>(i & 1));
    out.push_back(0xEE);
    out.push_back(2);
    Put32(out, 44100);
    Put32(out, 123456);
    Put16(out, 4);
    Put16(out, 2);
  }
  return out;
}

// What a frame decodes to, as text: the decoders' fields, or "skipped".
std::string Describe(const QvFrame& frame) {
  // Every line starts with the type, the payload size and a hash of the payload bytes. Two
  // decodings therefore agree only when each frame carries the same bytes, even for types with no
  // decoder and for skipped payloads.
  std::string_view bytes(reinterpret_cast<const char*>(frame.payload.data()), frame.payload.size());
  std::string text = std::to_string(frame.type) + ":" + std::to_string(frame.payload.size()) + ":" +
                     std::to_string(std::hash<std::string_view>{}(bytes)) + " ";
  auto n = [](auto v) { return std::to_string(v) + " "; };
  switch (frame.type) {
    case QVS_WELCOME: {
      QvsWelcome m;
      return text + (DecodeWelcome(frame.payload, m) ? n(m.first) + n(m.second) : "skipped");
    }
    case QVS_READY: {
      QvsReady m;
      if (!DecodeReady(frame.payload, m)) return text + "skipped";
      return text + n(m.duration) + n(m.total) + n(m.fadeIn) + n(m.fadeOut) + n(m.hasRate) + n(m.rate) +
             n(m.hasFormat) + n(m.sampleRate) + n(int{m.channels}) + n(int{m.bytesPerSample});
    }
    case QVS_ERROR: {
      QvsError m;
      return text + (DecodeError(frame.payload, m) ? n(m.code) + n(m.text.size()) : "skipped");
    }
    case QVS_ITEM: {
      QvsItem m;
      return text + (DecodeItem(frame.payload, m) ? n(m.kind) + n(m.key) + n(m.value) + n(m.data.size()) : "skipped");
    }
    case QVS_REPOSITION: {
      QvsReposition m;
      return text + (DecodeReposition(frame.payload, m) ? n(m.position) + n(m.bytes) : "skipped");
    }
    case QVS_DOWNLOAD_INFO: {
      QvsDownloadInfo m;
      if (!DecodeDownloadInfo(frame.payload, m)) return text + "skipped";
      text += n(m.count);
      // Iterates over the announced count, which the decoder accepts only when the payload carries
      // exactly that many entries.
      for (uint32_t i = 0; i < m.count; ++i) {
        QvsDownloadEntry e = m.Entry(i);
        text += n(e.serverOffset) + n(e.flags) + n(int{e.channels}) + n(e.sampleRate) + n(e.size) + n(e.chunkType) +
                n(e.chunkSubId);
      }
      return text;
    }
    case QVS_DOWNLOAD_DATA: {
      QvsDownloadData m;
      return text + (DecodeDownloadData(frame.payload, m) ? n(m.offset) + n(m.data.size()) : "skipped");
    }
    case QVS_DOWNLOAD_BLOCK: {
      QvsDownloadBlock m;
      if (!DecodeDownloadBlock(frame.payload, m)) return text + "skipped";
      return text + n(m.chunkType) + n(m.chunkSubId) + n(m.chunkSize) + n(m.data.size());
    }
    case QVS_MEDIA_DATA: {
      QvsMediaData m;
      return text + (DecodeMediaData(frame.payload, m) ? n(int{m.codec}) + n(m.audio.size()) : "skipped");
    }
    // Types with no decoder here (the ignored type, 0x2000, 0x2001) print only the header part.
    default:
      return text;
  }
}

// What a run of the reader leaves: the frame lines in order, the reader's stop reason and refusal
// code, and whether the input ended part-way through a frame.
struct Decoded {
  std::vector<std::string> frames;
  QvFrameReader::Stop stop = QvFrameReader::Stop::None;
  uint32_t refusal = 0;
  bool insideFrame = false;
};

// Feeds the stream in the given pieces (their sizes in order; the rest whole).
Decoded DecodeInPieces(const Bytes& stream, const std::vector<size_t>& pieces) {
  Decoded result;
  QvFrameReader reader;
  size_t at = 0;
  size_t index = 0;
  while (at < stream.size()) {
    // Once the listed sizes run out, the rest goes in as one piece; a size past the end is clamped
    // to what remains.
    size_t size = index < pieces.size() ? std::min(pieces[index++], stream.size() - at) : stream.size() - at;
    std::span<const uint8_t> input(stream.data() + at, size);
    at += size;
    // Next is called until it yields no frame. One piece can therefore produce several frames, and
    // an unfinished frame's bytes carry over to the next piece.
    QvFrame frame;
    QvFrameReader::Result r;
    while ((r = reader.Next(input, frame)) == QvFrameReader::Result::Frame) result.frames.push_back(Describe(frame));
    // After a stop the rest of the stream is never fed, because the reader stays stopped.
    if (r == QvFrameReader::Result::Stopped) break;
  }
  result.stop = reader.StopReason();
  result.refusal = reader.RefusalCode();
  result.insideFrame = reader.InsideFrame();
  return result;
}

// Reads as the delivery client does: never more than the current step wants and at most limit
// bytes a time; a media payload (QVS_MEDIA_DATA of 8 bytes or more) is taken by the caller itself,
// every other payload through Next.
Decoded DecodeStepwise(const Bytes& stream, size_t limit) {
  Decoded result;
  QvFrameReader reader;
  size_t at = 0;
  // Hands out the next bytes of the stream: no more than the step asks for, limit allows, or what
  // remains. At the end it returns an empty span.
  auto read = [&](size_t want) {
    const size_t size = std::min({want, limit, stream.size() - at});
    at += size;
    return std::span<const uint8_t>(stream.data() + at - size, size);
  };
  Bytes media;
  // Set for each frame once its header is read: true while the current payload is collected here
  // rather than by the reader.
  bool ownPayload = false;
  for (;;) {
    // Nonzero while header bytes are still wanted. Ending there at end of stream leaves
    // insideFrame to tell a clean end from a cut header.
    if (reader.HeaderDue() > 0) {
      if (at == stream.size()) break;
      std::span<const uint8_t> piece = read(reader.HeaderDue());
      const QvFrameReader::HeaderResult r = reader.NextHeader(piece);
      EXPECT_TRUE(piece.empty()) << "a header step takes all it was given";
      if (r == QvFrameReader::HeaderResult::Stopped) break;
      if (r == QvFrameReader::HeaderResult::NeedMore) continue;
      // Shorter media payloads go through Next, where DecodeMediaData skips them, as it does the
      // 7-byte one in EveryMessage.
      ownPayload = reader.FrameType() == QVS_MEDIA_DATA && reader.PayloadLength() >= 8;
      media.clear();
    }
    // An own payload holds at least 8 bytes, so reaching the end here means the stream was cut
    // inside it.
    if (ownPayload) {
      if (at == stream.size()) break;
      const std::span<const uint8_t> piece = read(reader.PayloadDue());
      media.insert(media.end(), piece.begin(), piece.end());
      // The reader only counts these bytes; it never sees them.
      reader.TakePayload(piece.size());
      // The reader wants a header again only once the payload is complete, which marks the moment
      // to describe the collected media.
      if (reader.HeaderDue() > 0) result.frames.push_back(Describe(QvFrame{QVS_MEDIA_DATA, media}));
      continue;
    }
    // For an empty payload PayloadDue is 0 and the span is empty, yet Next must still run to emit
    // the frame (0x2001 below). This is why the end-of-stream check comes after Next.
    std::span<const uint8_t> piece = read(reader.PayloadDue());
    QvFrame frame;
    if (reader.Next(piece, frame) == QvFrameReader::Result::Frame) result.frames.push_back(Describe(frame));
    else if (at == stream.size()) break;
  }
  result.stop = reader.StopReason();
  result.refusal = reader.RefusalCode();
  result.insideFrame = reader.InsideFrame();
  return result;
}

// Every server message, with odd sizes and payloads shorter than their fixed fields.
Bytes EveryMessage() {
  Bytes stream;
  auto add = [&](uint16_t type, const Bytes& payload) {
    Bytes f = Frame(type, payload);
    stream.insert(stream.end(), f.begin(), f.end());
  };
  // The 4-byte welcome decodes; the 2- and 0-byte ones are skipped.
  add(QVS_WELCOME, {0, 1, 0, 2});
  add(QVS_WELCOME, {0, 1});
  add(QVS_WELCOME, {});
  // Sizes on both sides of the 20-, 24- and 30-byte thresholds; only 19 is too short to decode.
  for (size_t size : {19, 20, 23, 24, 25, 29, 30, 31}) add(QVS_READY, ReadyPayload(size));
  Bytes error{0, 0, 0, 14};
  Bytes text = Sequence(37, 'a');
  error.insert(error.end(), text.begin(), text.end());
  add(QVS_ERROR, error);
  // A 4-byte error decodes with empty text; the 3-byte one lacks its code and is skipped.
  add(QVS_ERROR, {0, 0, 0, 17});
  add(QVS_ERROR, {0, 0, 0});
  add(QVS_IGNORED, Sequence(5));
  add(QVS_ITEM, Bytes{0, 1, 0, 5, 0, 3, 0, 0, 'T', 'i', 't', 'l', 'e'});
  add(QVS_ITEM, Bytes{0, 5, 0, 1, 0, 9, 0, 0});
  add(QVS_ITEM, Bytes{0, 1, 0, 5, 0, 3, 0});
  add(QVS_REPOSITION, Bytes{0, 0, 0x27, 0x10, 0, 1, 0, 0});
  add(QVS_REPOSITION, Bytes{0, 0, 0x27, 0x10, 0, 1, 0});
  add(QVS_DOWNLOAD_INFO, DownloadInfoPayload(0, 0));
  add(QVS_DOWNLOAD_INFO, DownloadInfoPayload(2, 2));
  Bytes oneShort = DownloadInfoPayload(2, 2);
  oneShort.pop_back();
  add(QVS_DOWNLOAD_INFO, oneShort);
  add(QVS_DOWNLOAD_INFO, DownloadInfoPayload(0x40000001, 1));  // 28 + 20k wraps to 48 in 32 bits
  // 27 bytes end before the count word, which starts at offset 24.
  add(QVS_DOWNLOAD_INFO, Sequence(27));
  Bytes data{0, 0, 0x40, 0};
  Bytes piece = Sequence(1001);
  data.insert(data.end(), piece.begin(), piece.end());
  add(QVS_DOWNLOAD_DATA, data);
  add(QVS_DOWNLOAD_DATA, {0, 0, 1});
  add(QVS_DOWNLOAD_BLOCK, Bytes{0, 1, 0, 5, 0, 0, 1, 0, 0, 0, 0, 0, 'x', 'y'});  // announces 256, carries 2
  add(QVS_DOWNLOAD_BLOCK, Sequence(11));
  // An 8-byte head with 4096 bytes of audio; with its header the frame is 4104 bytes, one of the
  // piece sizes and limits tried below.
  Bytes media{0, 102, 0, 0, 0, 0, 0, 0};
  Bytes audio = Sequence(4096, 7);
  media.insert(media.end(), audio.begin(), audio.end());
  add(QVS_MEDIA_DATA, media);
  add(QVS_MEDIA_DATA, Bytes{0, 100, 0, 0, 0, 0, 0, 0});
  // Seven bytes: below the 8 a media head needs, so the decoder skips it, and DecodeStepwise
  // leaves it to Next.
  add(QVS_MEDIA_DATA, Sequence(7));
  // Types with no decoder, one with an empty payload, pass through as header-only lines.
  add(0x2000, Sequence(3));
  add(0x2001, {});
  add(QVS_MEDIA_DATA, Sequence(kQvMaxPayload, 9));  // the largest payload accepted
  return stream;
}

TEST(QvFrameReader, AStreamDecodesAlikeHoweverItIsCut) {
  const Bytes stream = EveryMessage();
  const Decoded whole = DecodeInPieces(stream, {});
  // 3 welcome, 8 ready, 3 error, 1 ignored, 3 item, 2 reposition, 5 download info, 2 download
  // data, 2 block, 4 media and 2 undecoded types.
  ASSERT_EQ(whole.frames.size(), 35u);
  EXPECT_EQ(whole.stop, QvFrameReader::Stop::None);
  EXPECT_FALSE(whole.insideFrame);

  // One byte per piece, so every header and payload arrives split at every byte.
  std::vector<size_t> bytes(stream.size(), 1);
  const Decoded oneByOne = DecodeInPieces(stream, bytes);
  EXPECT_EQ(oneByOne.frames, whole.frames);
  EXPECT_FALSE(oneByOne.insideFrame);

  // Cut in two at every offset of the first frames and around every frame boundary after them.
  for (size_t cut = 1; cut < stream.size(); cut += (cut < 2048 ? 1 : 97)) {
    Decoded two = DecodeInPieces(stream, {cut});
    ASSERT_EQ(two.frames, whole.frames) << "cut at " << cut;
  }
  // Sizes around the 8-byte header, the 4096-byte audio and its 4104-byte frame, and one less than
  // the 65544-byte last frame.
  for (size_t piece : {2, 3, 7, 8, 9, 4095, 4104, 65543}) {
    std::vector<size_t> pieces(stream.size() / piece + 1, piece);
    EXPECT_EQ(DecodeInPieces(stream, pieces).frames, whole.frames) << "pieces of " << piece;
  }
}

// The client reads headers and messages through the reader and media payloads itself: the same
// frames, stops and cuts as reading the stream whole, however small its reads.
TEST(QvFrameReader, StepsThatTakeMediaPayloadsOutsideTheReaderSeeTheSameFrames) {
  Bytes refused = Frame(QVS_WELCOME, {0, 1, 0, 2});
  // A header of 0, 0x82 with 16 in its last word follows the welcome: a refusal with code 16.
  for (uint8_t b : {0, 0x82, 0, 0, 0, 0, 0, 16}) refused.push_back(b);
  const Bytes every = EveryMessage();
  // Ends 100 bytes before the end, inside the last media payload.
  const Bytes cutInMedia(every.begin(), every.end() - 100);
  // Removes the last payload and 3 of its header's 8 bytes, leaving 5, so the stream ends inside a
  // header.
  const Bytes cutInHeader(every.begin(), every.end() - (kQvMaxPayload + 3));
  for (const Bytes* stream : std::vector<const Bytes*>{&every, &refused, &cutInMedia, &cutInHeader}) {
    const Decoded whole = DecodeInPieces(*stream, {});
    // 1 and 3 split headers, 8 and 9 sit at the header size, 4104 takes the media frame whole, and
    // 70000 exceeds any frame.
    for (size_t limit : {1, 3, 8, 9, 100, 4104, 70000}) {
      SCOPED_TRACE(std::to_string(stream->size()) + " bytes read " + std::to_string(limit) + " at most");
      const Decoded steps = DecodeStepwise(*stream, limit);
      EXPECT_EQ(steps.frames, whole.frames);
      EXPECT_EQ(steps.stop, whole.stop);
      EXPECT_EQ(steps.refusal, whole.refusal);
      EXPECT_EQ(steps.insideFrame, whole.insideFrame);
    }
  }
}

TEST(QvFrameReader, MessagesShorterThanTheirFieldsAreSkippedAndTheRestDecoded) {
  const Decoded whole = DecodeInPieces(EveryMessage(), {});
  size_t skipped = 0;
  for (auto& line : whole.frames) skipped += line.ends_with("skipped");
  // Welcome 2 and 0, ready 19, error 3, item 7, reposition 7, download info 47, wrapped and 27,
  // download data 3, block 11, media 7.
  EXPECT_EQ(skipped, 12u);
  // The last frame, with a 65536-byte payload, is still read as a frame rather than stopping on
  // its length.
  EXPECT_TRUE(whole.frames.back().starts_with(std::to_string(QVS_MEDIA_DATA) + ":65536:"));
}

TEST(QvFrameReader, StopsForGood) {
  struct Case {
    const char* name;
    Bytes tail;
    QvFrameReader::Stop stop;
    uint32_t refusal;
  };
  // Each tail is a header between two welcomes. The refusal code comes from the last word, so the
  // 0xAB 0xCD bytes don't change it; 65537 is one past the largest payload accepted.
  const Case cases[] = {
      {"refusal 16", {0, 0x82, 0, 0, 0, 0, 0, 16}, QvFrameReader::Stop::Refused, 16},
      {"refusal 3", {0, 0x82, 0xAB, 0xCD, 0, 0, 0, 3}, QvFrameReader::Stop::Refused, 3},
      {"bad marker", {2, 0, 0x10, 0x01, 0, 0, 0, 0}, QvFrameReader::Stop::Marker, 0},
      {"zero without 0x82", {0, 0x81, 0, 0, 0, 0, 0, 16}, QvFrameReader::Stop::Marker, 0},
      {"length 65537", {1, 0, 0x10, 0x0A, 0, 1, 0, 1}, QvFrameReader::Stop::Length, 0},
      {"length 2^32 - 1", {1, 0, 0x10, 0x0A, 0xFF, 0xFF, 0xFF, 0xFF}, QvFrameReader::Stop::Length, 0},
  };
  const Bytes welcome = Frame(QVS_WELCOME, {0, 1, 0, 2});
  for (const Case& c : cases) {
    Bytes stream = welcome;
    stream.insert(stream.end(), c.tail.begin(), c.tail.end());
    stream.insert(stream.end(), welcome.begin(), welcome.end());  // never read
    // Fed 1 or 5 bytes at a time or whole, the reader stops at the same point with only the first
    // welcome described.
    for (size_t piece : {size_t{1}, size_t{5}, stream.size()}) {
      std::vector<size_t> pieces(stream.size(), piece);
      Decoded d = DecodeInPieces(stream, pieces);
      EXPECT_EQ(d.frames.size(), 1u) << c.name << " piece " << piece;
      EXPECT_EQ(d.stop, c.stop) << c.name;
      EXPECT_EQ(d.refusal, c.refusal) << c.name;
    }
  }
}

TEST(QvFrameReader, InputThatEndsInsideAFrameIsCut) {
  const Bytes frame = Frame(QVS_ITEM, Bytes{0, 1, 0, 5, 0, 3, 0, 0, 'x'});
  // Every prefix of the 17-byte frame, from empty to whole: prefixes of 1 to 16 bytes leave the
  // reader inside the frame, while empty input does not.
  for (size_t size = 0; size <= frame.size(); ++size) {
    Decoded d = DecodeInPieces(Bytes(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(size)), {});
    EXPECT_EQ(d.insideFrame, size != 0 && size != frame.size()) << size;
    EXPECT_EQ(d.frames.size(), size == frame.size() ? 1u : 0u);
  }
}

TEST(QvServerMessages, ReadyGivesTheRateFrom24BytesAndTheFormatFrom30) {
  struct Case {
    size_t size;
    bool decodes, hasRate, hasFormat;
  };
  for (Case c : {Case{0, false, false, false}, Case{19, false, false, false}, Case{20, true, false, false},
                 Case{23, true, false, false}, Case{24, true, true, false}, Case{25, true, true, false},
                 Case{29, true, true, false}, Case{30, true, true, true}, Case{64, true, true, true}}) {
    QvsReady ready;
    // 19 bytes fail because the fades end at byte 20; the rate needs 24 bytes and the format 30,
    // and fields that are absent read as 0.
    ASSERT_EQ(DecodeReady(ReadyPayload(c.size), ready), c.decodes) << c.size;
    if (!c.decodes) continue;
    EXPECT_EQ(ready.duration, 180000u);
    EXPECT_EQ(ready.total, 2880000u);
    EXPECT_EQ(ready.fadeIn, 500);
    EXPECT_EQ(ready.fadeOut, 700);
    EXPECT_EQ(ready.hasRate, c.hasRate) << c.size;
    EXPECT_EQ(ready.rate, c.hasRate ? 128u : 0u);
    EXPECT_EQ(ready.hasFormat, c.hasFormat) << c.size;
    EXPECT_EQ(ready.sampleRate, c.hasFormat ? 44100u : 0u);
    EXPECT_EQ(ready.channels, c.hasFormat ? 2 : 0);
  }
}

TEST(QvServerMessages, DownloadInfoNeedsExactlyItsEntries) {
  struct Case {
    uint32_t count;
    size_t entries;
    int extra;
    bool decodes;
  };
  // The 28-byte head plus 20 bytes per entry must match exactly. One byte short or over fails, as
  // does a count of 2 with one entry, and so does 0x40000001 with one entry, whose 28 + 20 x count
  // wraps to exactly this 48-byte length in 32 bits.
  for (Case c : {Case{0, 0, 0, true}, Case{1, 1, 0, true}, Case{3, 3, 0, true}, Case{1, 1, -1, false},
                 Case{1, 1, 1, false}, Case{2, 1, 0, false}, Case{0x40000001, 1, 0, false},
                 Case{0xFFFFFFFF, 0, 0, false}}) {
    Bytes payload = DownloadInfoPayload(c.count, c.entries);
    if (c.extra < 0) payload.pop_back();
    if (c.extra > 0) payload.push_back(0);
    QvsDownloadInfo info;
    EXPECT_EQ(DecodeDownloadInfo(payload, info), c.decodes) << c.count << "/" << c.entries << "/" << c.extra;
  }
  const Bytes payload = DownloadInfoPayload(2, 2);  // the decoded views point into it
  QvsDownloadInfo info;
  ASSERT_TRUE(DecodeDownloadInfo(payload, info));
  // streamInfo is the 24 bytes before the count, starting with 100 from the sequence.
  EXPECT_EQ(info.streamInfo.size(), 24u);
  EXPECT_EQ(info.streamInfo[0], 100);
  QvsDownloadEntry second = info.Entry(1);
  EXPECT_EQ(second.serverOffset, 0x2000u);
  EXPECT_EQ(second.flags, 1);
  EXPECT_EQ(second.channels, 2);
  EXPECT_EQ(second.sampleRate, 44100u);
  EXPECT_EQ(second.size, 123456u);
  EXPECT_EQ(second.chunkType, 4);
  EXPECT_EQ(second.chunkSubId, 2);
  EXPECT_EQ(info.Entry(2).serverOffset, 0u) << "past the count: an empty entry";
}

TEST(QvServerMessages, DownloadBlockHandsOnlyTheDataPresent) {
  // Bytes 4 to 7 give a chunkSize of 256. After four zero bytes only 'x' and 'y' remain, and data
  // holds just those two.
  const Bytes payload{0, 1, 0, 5, 0, 0, 1, 0, 0, 0, 0, 0, 'x', 'y'};
  QvsDownloadBlock block;
  ASSERT_TRUE(DecodeDownloadBlock(payload, block));
  EXPECT_EQ(block.chunkSize, 256u);
  EXPECT_EQ(block.data.size(), 2u);
}

}  // namespace
