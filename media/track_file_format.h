#pragma once
// The track file: the numbers and records that the reader and the generator share. Every number
// in a track file is big-endian; offsets are from the start of the file unless said otherwise.
//
// Layout 1 ("Vorq"): a 16-byte header {magic, u16 0, u16 version 2, u32 directory offset, u32 0};
// at the directory offset {u16 0, u16 count} and count entries {u16 type, u16 sub-id, u32 length,
// u32 offset}.
// Layout 2 ("TvQT"): a 20-byte header {magic, u32 0, u32 flags, u16 digest type, u16 digest
// length, u32 count}, count entries {u32 offset, u16 type, u16 sub-id, u32 length}, then the
// SHA-1 of header and entries (a finished file) or the resume trailer (a download in progress).
#include <cstddef>
#include <cstdint>

#include "engine/media_kinds.h"

namespace media {

inline constexpr char kTrackMagicLayout1[4] = {'V', 'o', 'r', 'q'};
inline constexpr char kTrackMagicLayout2[4] = {'T', 'v', 'Q', 'T'};
inline constexpr char kResumeTrailerMagic[4] = {'Q', 'V', 'V', 'S'};

inline constexpr size_t kLayout1HeaderSize = 16;
inline constexpr uint16_t kLayout1Version = 2;
inline constexpr size_t kLayout1DirectoryHeadSize = 4;
inline constexpr size_t kLayout2HeaderSize = 20;
inline constexpr uint32_t kLayout2FlagPartial = 1;
inline constexpr size_t kDirectoryEntrySize = 12;
inline constexpr size_t kHeaderDigestSize = 20;
inline constexpr size_t kResumeTrailerSize = 20;
// The most entries a layout-1 writer puts in its directory.
inline constexpr size_t kLayout1MaxEntries = 105;

// Chunk types.
inline constexpr uint16_t kChunkText = 1;
inline constexpr uint16_t kChunkStreamInfo = 2;
inline constexpr uint16_t kChunkSongFile = 4;
inline constexpr uint16_t kChunkDataBlock = 5;
inline constexpr uint16_t kChunkSignature = 7;
inline constexpr uint16_t kChunkDigestTable = 8;
inline constexpr uint16_t kChunkMaster = 9;
inline constexpr uint16_t kChunkMasterAlt = 10;
inline constexpr uint16_t kChunkSealtoneMark = 12;

// Text keys the player uses.
inline constexpr uint16_t kTextYear = engine::kItemYear;
inline constexpr uint16_t kTextTitle = engine::kItemTitle;
inline constexpr uint16_t kTextAlbum = engine::kItemAlbum;
inline constexpr uint16_t kTextArtist = engine::kItemArtist;
inline constexpr uint16_t kTextComment = engine::kItemComment;
inline constexpr uint16_t kTextListExtra = engine::kItemListExtra;

inline constexpr size_t kStreamInfoSize = 24;

// The song-file record at the start of a type-4 chunk.
inline constexpr size_t kSongFileRecordSize = 88;
inline constexpr size_t kSongFileBitRateAt = 64;
inline constexpr size_t kSongFileDataLengthAt = 68;
inline constexpr size_t kSongFileSampleRateAt = 72;
inline constexpr size_t kSongFileChannelsAt = 76;
inline constexpr size_t kSongFileBytesPerSampleAt = 77;
inline constexpr size_t kSongFileFlagsAt = 78;
inline constexpr size_t kSongFileSeekCountAt = 80;
inline constexpr size_t kSongFileSeekTableAt = 84;
inline constexpr uint16_t kSongFlagClip = 1 << 0;
inline constexpr uint16_t kSongFlagAux2 = 1 << 1;
inline constexpr uint16_t kSongFlagSeekInFrames = 1 << 4;
inline constexpr uint16_t kSongFlagExtraRecords = 1 << 15;
inline constexpr size_t kSeekPointSize = 8;
inline constexpr size_t kExtraRecordHeadSize = 12;
inline constexpr uint16_t kExtraRecordCodecConfig = 4;

// Data blocks (type 5): sub-id 1 is the picture the player window shows, 2 a second one.
inline constexpr size_t kDataBlockHeadSize = 4;

// The signed digest table (type 8).
inline constexpr size_t kDigestTableHeadSize = 12;
inline constexpr size_t kDigestTableEntrySize = 32;
inline constexpr size_t kDigestTableDigestAt = 12;
inline constexpr uint16_t kDigestTypeSha1 = 2;
inline constexpr uint16_t kDigestLengthSha1 = 20;
inline constexpr size_t kSignatureHeadSize = 8;

struct track_chunk_entry {
  uint16_t type = 0;
  uint16_t subId = 0;
  uint32_t length = 0;
  uint32_t offset = 0;
};

}  // namespace media
