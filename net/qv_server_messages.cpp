/*
 * Decodes server payloads into their structs: Open first checks that a payload holds the type's
 * fixed fields and attaches a cursor, then the fields are read in wire order. What follows them
 * (text, data, entries, a name) is kept as a span into the payload, so a decoded message is good
 * only while the payload's bytes are. QvsDownloadInfo::Entry reads one 20-byte entry from that
 * span on demand, and DecodeMediaData indexes the payload without a cursor.
 */
#include "net/qv_server_messages.h"

#include "foundation/byte_cursor.h"

namespace {

// A cursor over a payload that holds at least the fixed fields; false for a shorter or empty one.
bool Open(std::span<const uint8_t> payload, size_t fixed, foundation::CByteCursor& cursor) {
  // An empty payload fails even where no fixed fields are asked for.
  if (payload.empty() || payload.size() < fixed) return false;
  cursor.Attach(payload.data(), payload.size());
  return true;
}

}  // namespace

bool DecodeWelcome(std::span<const uint8_t> payload, QvsWelcome& message) {
  foundation::CByteCursor cursor;
  if (!Open(payload, 4, cursor)) return false;
  message.first = cursor.GetShort();
  message.second = cursor.GetShort();
  return true;
}

bool DecodeReady(std::span<const uint8_t> payload, QvsReady& message) {
  foundation::CByteCursor cursor;
  if (!Open(payload, 20, cursor)) return false;
  // Cleared only after the length check, so a payload that is too short leaves message as it was,
  // and hasRate or hasFormat from an earlier message do not survive a shorter one.
  message = QvsReady{};
  // Bytes 0-3 and 12-15 are not read; duration and total take bytes 4-11, the fades 16-19, the
  // rate 20-23.
  cursor.Skip(4);
  message.duration = cursor.GetLong();
  message.total = cursor.GetLong();
  cursor.Skip(4);
  message.fadeIn = cursor.GetShort();
  message.fadeOut = cursor.GetShort();
  if (payload.size() >= 24) {
    message.hasRate = true;
    message.rate = cursor.GetLong();
  }
  // The format needs all of its 6 bytes; 25 to 29 bytes give the rate alone.
  if (payload.size() >= 30) {
    message.hasFormat = true;
    message.sampleRate = cursor.GetLong();
    message.channels = cursor.GetByte();
    message.bytesPerSample = cursor.GetByte();
  }
  return !cursor.HasOverrun();
}

bool DecodeError(std::span<const uint8_t> payload, QvsError& message) {
  foundation::CByteCursor cursor;
  if (!Open(payload, 4, cursor)) return false;
  message.code = cursor.GetLong();
  // The rest of the payload, possibly empty, with no terminator.
  message.text = payload.subspan(4);
  return true;
}

bool DecodeItem(std::span<const uint8_t> payload, QvsItem& message) {
  foundation::CByteCursor cursor;
  if (!Open(payload, 8, cursor)) return false;
  message.kind = cursor.GetShort();
  message.key = cursor.GetShort();
  // Bytes 6-7 are passed over: data starts at 8.
  message.value = cursor.GetShort();
  message.data = payload.subspan(8);
  return true;
}

bool DecodeReposition(std::span<const uint8_t> payload, QvsReposition& message) {
  foundation::CByteCursor cursor;
  if (!Open(payload, 8, cursor)) return false;
  message.position = cursor.GetLong();
  message.bytes = cursor.GetLong();
  return true;
}

bool DecodeDownloadInfo(std::span<const uint8_t> payload, QvsDownloadInfo& message) {
  foundation::CByteCursor cursor;
  if (!Open(payload, kQvsDownloadInfoFixed, cursor)) return false;
  cursor.Skip(24);
  // E.g. a count of 3 needs exactly 28 + 60 = 88 bytes; 87 or 89 fail.
  uint32_t count = cursor.GetLong();
  // Counted in 64 bits, so that no count wraps the product round to the payload's size.
  if (uint64_t{kQvsDownloadInfoFixed} + uint64_t{count} * kQvsDownloadEntrySize != payload.size()) return false;
  message.streamInfo = payload.first(24);
  message.count = count;
  message.entries = payload.subspan(kQvsDownloadInfoFixed);
  return true;
}

QvsDownloadEntry QvsDownloadInfo::Entry(uint32_t index) const {
  QvsDownloadEntry entry;
  // An index past count, or one whose 20 bytes lie beyond entries (a struct filled by hand), gives
  // an all-zero entry. Index 2 reads bytes 40-59 of entries.
  if (index >= count || (uint64_t{index} + 1) * kQvsDownloadEntrySize > entries.size()) return entry;
  foundation::CByteCursor cursor(entries.data() + size_t{index} * kQvsDownloadEntrySize, kQvsDownloadEntrySize);
  entry.serverOffset = cursor.GetLong();
  entry.flags = cursor.GetShort();
  cursor.Skip(1);
  entry.channels = cursor.GetByte();
  entry.sampleRate = cursor.GetLong();
  entry.size = cursor.GetLong();
  entry.chunkType = cursor.GetShort();
  entry.chunkSubId = cursor.GetShort();
  return entry;
}

bool DecodeDownloadData(std::span<const uint8_t> payload, QvsDownloadData& message) {
  foundation::CByteCursor cursor;
  if (!Open(payload, 4, cursor)) return false;
  message.offset = cursor.GetLong();
  message.data = payload.subspan(4);
  return true;
}

bool DecodeDownloadBlock(std::span<const uint8_t> payload, QvsDownloadBlock& message) {
  foundation::CByteCursor cursor;
  if (!Open(payload, 12, cursor)) return false;
  message.chunkType = cursor.GetShort();
  message.chunkSubId = cursor.GetShort();
  message.chunkSize = cursor.GetLong();
  // chunkSize is not compared with what the payload carries.
  message.data = payload.subspan(12);
  return true;
}

bool DecodeMediaData(std::span<const uint8_t> payload, QvsMediaData& message) {
  // Read by index: byte 1 is the codec, bytes 0 and 2-7 are not read, and the audio starts at 8.
  if (payload.empty() || payload.size() < 8) return false;
  message.codec = payload[1];
  message.audio = payload.subspan(8);
  return true;
}

bool DecodeSessionInfo(std::span<const uint8_t> payload, QvsSessionInfo& message) {
  foundation::CByteCursor cursor;
  if (!Open(payload, 16, cursor)) return false;
  message.capacity = cursor.GetLong();
  message.expectedTotal = cursor.GetLong();
  message.trailerWord = cursor.GetLong();
  message.nameEncoding = cursor.GetShort();
  const uint16_t length = cursor.GetShort();
  // The payload holds at least 16 bytes here, so the subtraction cannot wrap; a 20-byte payload
  // allows a name of up to 4 bytes. On failure the fields above are already written.
  if (length > payload.size() - 16) return false;
  message.name = payload.subspan(16, length);
  return true;
}

bool DecodeSessionChunk(std::span<const uint8_t> payload, QvsSessionChunk& message) {
  foundation::CByteCursor cursor;
  if (!Open(payload, 12, cursor)) return false;
  message.chunkType = cursor.GetShort();
  message.chunkSubId = cursor.GetShort();
  message.chunkSize = cursor.GetLong();
  message.offset = cursor.GetLong();
  message.data = payload.subspan(12);
  return true;
}

bool DecodeSessionEnd(std::span<const uint8_t> payload, QvsSessionEnd& message) {
  foundation::CByteCursor cursor;
  if (!Open(payload, 8, cursor)) return false;
  message.chunkCount = cursor.GetLong();
  message.totalBytes = cursor.GetLong();
  return true;
}
