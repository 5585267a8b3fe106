/*
 * Reads the mark table from the data-frame payload and matches a mark to the stream. The reader
 * reads the 8-byte head, then the length index, then everything up to the last block's end in one
 * read from payload offset 0. It keeps the block bytes in the table and parses each mark over its
 * slice. Verification picks one entry, seeks to the first frame and checks that entry's digest
 * over the audio.
 */
#include "media/mp3_sealtone.h"

#include <cstdio>

#include "media/big_endian.h"
#include "media/mp3_file_scanner.h"

namespace media {

namespace {

constexpr uint16_t kAudioEntryCode = 1;

}  // namespace

bool ReadSealtoneMarkTable(CMp3FileScanner& scanner, SealtoneMarkTable& table) {
  table = SealtoneMarkTable();
  uint8_t head[8];
  if (!scanner.ReadPayload(0, sizeof head, head) || ReadBe32(head) != 0) return false;
  const uint32_t count = ReadBe32(head + 4);
  if (count > kMaxSealtoneMarksInTable) return false;
  // Every length is checked against the bytes the data frames hold before anything is read.
  const uint64_t payloadBytes = scanner.GetPayloadBits() / 8;
  // Computed in 64 bits. Example: count 3 gives an index of 8 + 12 = 20 bytes.
  const uint64_t indexBytes = 8 + uint64_t{count} * 4;
  if (indexBytes > payloadBytes) return false;
  std::vector<uint8_t> index(static_cast<size_t>(indexBytes));
  if (!scanner.ReadPayload(0, static_cast<uint32_t>(indexBytes), index.data())) return false;
  // starts[i] is block i's payload offset. Example: indexBytes 16 and lengths 5, 7 give 16, 21,
  // 28.
  std::vector<uint64_t> starts(count + 1, indexBytes);
  for (uint32_t i = 0; i < count; ++i) {
    starts[i + 1] = starts[i] + ReadBe32(&index[8 + 4 * i]);
    if (starts[i + 1] > payloadBytes) return false;
  }
  std::vector<uint8_t> all(static_cast<size_t>(starts[count]));
  if (!scanner.ReadPayload(0, static_cast<uint32_t>(all.size()), all.data())) return false;
  // The marks point into blocks, so blocks is filled before parsing and never resized afterwards.
  table.blocks.assign(all.begin() + static_cast<std::ptrdiff_t>(indexBytes), all.end());
  for (uint32_t i = 0; i < count; ++i) {
    auto mark = std::make_unique<CSealtoneMark>();
    const size_t at = static_cast<size_t>(starts[i] - indexBytes);
    if (!mark->Parse(table.blocks.data() + at, static_cast<size_t>(starts[i + 1] - starts[i]))) {
      // Resetting leaves an empty table on failure.
      table = SealtoneMarkTable();
      return false;
    }
    table.marks.push_back(std::move(mark));
  }
  return true;
}

bool VerifySealtoneMarkForStream(const CMp3FileInfo& info, const CSealtoneMark& mark, foundation::CFileIO& file) {
  int preferred = -1, other = -1;
  for (int i = 0; i < mark.GetEntryCount(); ++i) {
    uint16_t first = 0, second = 0, third = 0;
    size_t infoLength = 0;
    if (!mark.IsEntryActive(i) || !mark.GetEntryCodes(i, &first, &second, &third, nullptr)) continue;
    if (first != kAudioEntryCode || third != 0 || (second != 6 && second != 7)) continue;
    const uint8_t* entryInfo = mark.GetEntryInfo(i, &infoLength);
    // Offset 4 of the entry info holds kbit/s. Example: 128 × 1000 matches a 128000 bit/s header.
    if (uint64_t{ReadBe32(entryInfo + 4)} * 1000 != static_cast<uint64_t>(info.firstHeader.bitRate)) continue;
    (mark.IsEntryPreferred(i) ? preferred : other) = i;
  }
  // Of several matching entries of either kind, the last one found is kept.
  const int chosen = preferred >= 0 ? preferred : other;
  // Keeps the audio length below non-negative.
  if (chosen < 0 || info.audioEnd < info.firstFrameOffset) return false;
  if (file.Seek(info.firstFrameOffset, SEEK_SET) != foundation::CFileIO::kOk) return false;
  return mark.VerifyEntryDigest(chosen, file, info.audioEnd - info.firstFrameOffset);
}

}  // namespace media
