#pragma once
// The payloads of the server's messages, read field by field. Each decoder fails (false) for a
// payload shorter than its type's fixed fields or an empty one; such a message is skipped whole
// and the frames after it are read as usual. Data fields are views into the payload.
#include <cstdint>
#include <span>

#include "net/qv_wire.h"

struct QvsWelcome {
  uint16_t first = 0;
  uint16_t second = 0;
};

struct QvsReady {
  uint32_t duration = 0;  // ms
  uint32_t total = 0;     // bytes of the stream
  uint16_t fadeIn = 0;    // ms
  uint16_t fadeOut = 0;
  bool hasRate = false;  // the payload holds 24 bytes or more
  uint32_t rate = 0;     // kbit/s
  bool hasFormat = false;  // the payload holds 30 bytes or more
  uint32_t sampleRate = 0;
  uint8_t channels = 0;
  uint8_t bytesPerSample = 0;
};

struct QvsError {
  uint32_t code = 0;
  std::span<const uint8_t> text;
};

struct QvsItem {
  uint16_t kind = 0;
  uint16_t key = 0;
  uint16_t value = 0;
  std::span<const uint8_t> data;
};

struct QvsReposition {
  uint32_t position = 0;  // ms
  uint32_t bytes = 0;     // 0: the total of QVS_READY
};

struct QvsDownloadEntry {
  uint32_t serverOffset = 0;
  uint16_t flags = 0;  // bit 0: a clip
  uint8_t channels = 0;
  uint32_t sampleRate = 0;
  uint32_t size = 0;
  uint16_t chunkType = 0;
  uint16_t chunkSubId = 0;
};

struct QvsDownloadInfo {
  std::span<const uint8_t> streamInfo;  // the first 24 bytes, kept as they come
  uint32_t count = 0;
  std::span<const uint8_t> entries;     // count entries of 20 bytes

  QvsDownloadEntry Entry(uint32_t index) const;
};

struct QvsDownloadData {
  uint32_t offset = 0;
  std::span<const uint8_t> data;
};

struct QvsDownloadBlock {
  uint16_t chunkType = 0;
  uint16_t chunkSubId = 0;
  uint32_t chunkSize = 0;          // as announced; only data holds bytes
  std::span<const uint8_t> data;   // what the payload carries after the fixed fields
};

struct QvsMediaData {
  uint8_t codec = 0;  // 100 to 105
  std::span<const uint8_t> audio;
};

// The session's description: the directory capacity, the bytes of all chunks, the word that
// names the file's version and the song's name (stored as text item 5).
struct QvsSessionInfo {
  uint32_t capacity = 0;
  uint32_t expectedTotal = 0;
  uint32_t trailerWord = 0;
  uint16_t nameEncoding = 0;
  std::span<const uint8_t> name;
};

// A piece of one chunk of the session's file.
struct QvsSessionChunk {
  uint16_t chunkType = 0;
  uint16_t chunkSubId = 0;
  uint32_t chunkSize = 0;
  uint32_t offset = 0;  // of the piece within its chunk
  std::span<const uint8_t> data;
};

struct QvsSessionEnd {
  uint32_t chunkCount = 0;
  uint32_t totalBytes = 0;
};

inline constexpr size_t kQvsDownloadEntrySize = 20;
inline constexpr size_t kQvsDownloadInfoFixed = 28;

bool DecodeWelcome(std::span<const uint8_t> payload, QvsWelcome& message);
bool DecodeReady(std::span<const uint8_t> payload, QvsReady& message);
bool DecodeError(std::span<const uint8_t> payload, QvsError& message);
bool DecodeItem(std::span<const uint8_t> payload, QvsItem& message);
bool DecodeReposition(std::span<const uint8_t> payload, QvsReposition& message);
// The payload must be exactly 28 + 20 x count bytes.
bool DecodeDownloadInfo(std::span<const uint8_t> payload, QvsDownloadInfo& message);
bool DecodeDownloadData(std::span<const uint8_t> payload, QvsDownloadData& message);
bool DecodeDownloadBlock(std::span<const uint8_t> payload, QvsDownloadBlock& message);
bool DecodeMediaData(std::span<const uint8_t> payload, QvsMediaData& message);
// The name's length must lie inside the payload.
bool DecodeSessionInfo(std::span<const uint8_t> payload, QvsSessionInfo& message);
bool DecodeSessionChunk(std::span<const uint8_t> payload, QvsSessionChunk& message);
bool DecodeSessionEnd(std::span<const uint8_t> payload, QvsSessionEnd& message);
