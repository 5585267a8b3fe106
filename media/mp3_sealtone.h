#pragma once
// The Sealtone marks of an MP3 file, carried as the mark table at the start of its data-frame
// payload: u32 0, u32 count n (at most 256), n u32 block lengths, then the n mark blocks back to
// back (all big-endian). Each block is a Sealtone mark; a mark counts for the file when one of its
// entries describes this MP3 stream and that entry's digest of the audio bytes matches.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/file_io.h"
#include "media/sealtone_mark.h"

namespace media {

class CMp3FileScanner;
struct CMp3FileInfo;

inline constexpr uint32_t kMaxSealtoneMarksInTable = 256;

struct SealtoneMarkTable {
  std::vector<uint8_t> blocks;  // the marks point into these bytes
  std::vector<std::unique_ptr<CSealtoneMark>> marks;
};

// Reads and parses every block of the table; false (and an empty table) when the table is
// missing, malformed (a count above 256, lengths past the payload) or any block fails to parse.
bool ReadSealtoneMarkTable(CMp3FileScanner& scanner, SealtoneMarkTable& table);

// True when the mark has an active entry for this stream (first code 1, third 0, second 6 or 7,
// bit rate that of the first frame header), the preferred one chosen over the others, and its
// digest of the audio from the first frame header to the audio end matches.
bool VerifySealtoneMarkForStream(const CMp3FileInfo& info, const CSealtoneMark& mark, foundation::CFileIO& file);

}  // namespace media
