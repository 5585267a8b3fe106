/*
 * Reads track files of both layouts and answers the player's questions about them. Open calls
 * ReadHeader, which finds the file length, then ReadDirectory parses the directory. For layout 2,
 * ReadDirectory also checks the header digest, or for a partial download reads the resume trailer.
 * ReadChunks then walks the entries, collecting texts, stream info, song-file records, pictures,
 * marks, the signature and the digest table, and a complete layout-2 file is then verified. A
 * partial file returns kErrTrackPartial with no song files exposed, and a master file exposes none
 * either. Any other failure ends in Close, which resets the collected state that the getters
 * answer from.
 */
#include "media/track_file_source.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "crypto/bsl.h"
#include "engine/engine_errors.h"
#include "engine/media_format.h"
#include "engine/media_kinds.h"
#include "media/big_endian.h"
#include "media/track_text.h"
#include "platform/ansi_text.h"
#include "platform/file_system.h"

namespace media {

namespace {

// Checks without overflow: offset must not pass limit, then length must fit in what remains. With
// limit 100, offset 90 and length 20, 20 > 10 fails.
bool Inside(uint64_t offset, uint64_t length, uint64_t limit) { return offset <= limit && length <= limit - offset; }

}  // namespace

CTrackFileSource::~CTrackFileSource() { Close(); }

// Reads exactly n bytes. It fails when there is no file, when the range leaves m_fileLength, on a
// failed seek, or on a short read. Because of this, ReadHeader must set m_fileLength before any
// other read.
bool CTrackFileSource::ReadAt(uint64_t offset, void* buffer, size_t n) {
  if (!m_file || !Inside(offset, n, m_fileLength)) return false;
  if (m_file->Seek(static_cast<int64_t>(offset), SEEK_SET) != foundation::CFileIO::kOk) return false;
  size_t got = 0;
  m_file->Read(buffer, n, &got);
  return got == n;
}

// Only a start at 0 rewinds the seek-table cursor.
int CTrackFileSource::SetStartPosition(uint32_t position) {
  if (position == 0) m_seekCursor = 0;
  return CSourceElement::SetStartPosition(position);
}

// The two verification states are reset here because Close leaves them alone.
int CTrackFileSource::Open(const std::string& path, int markMode) {
  Close();
  m_headerDigest = TrackSignature::kNone;
  m_signature = TrackSignature::kNone;
  if (!OpenFile(path)) {
    m_songFileCount = 0;
    m_file.reset();
    return engine::kErrFileOpenFailed;
  }
  const int result = ReadHeader();
  // Song-file marks are checked only on a fully good open and only when the caller asks with a
  // nonzero markMode.
  if (result == engine::kEngineOk && m_hasMarks && markMode != 0) CheckSongFileMarks(markMode);
  // A partial download still gets the side picture when the file holds no sub-id 1 picture.
  if ((result == engine::kEngineOk || result == kErrTrackPartial) && !m_pictures[0].present) LoadPictureSideFile(path);
  return result;
}

void CTrackFileSource::LoadPictureSideFile(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  // For "/a/x.trk" the side file is "/a/x.GIF". A dot only inside a directory name, as in
  // "/a.b/x", gives no side file.
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return;
  // The side file is named with ".GIF"; a file system that tells case apart may hold ".gif".
  for (const char* extension : {".GIF", ".gif"}) {
    // Read without waiting and only as a regular file: a FIFO of that name must not hold the open.
    std::string bytes;
    int error = 0;
    const platform::WholeFileRead read = platform::ReadWholeFile(path.substr(0, dot) + extension, bytes, error);
    // A missing file moves on to the next spelling; any other failure, or an empty file, stops the
    // search.
    if (read == platform::WholeFileRead::kMissing) continue;
    if (read != platform::WholeFileRead::kRead || bytes.empty()) return;
    m_pictures[0] = Picture{true, 1, std::vector<uint8_t>(bytes.begin(), bytes.end())};
    return;
  }
}

int CTrackFileSource::ReadHeader() {
  // Seeking to the end gives the file length that every later ReadAt is bounded by.
  if (!m_file || m_file->Seek(0, SEEK_END) != foundation::CFileIO::kOk) return engine::kErrMissing;
  const int64_t length = m_file->Tell();
  m_fileLength = length > 0 ? static_cast<uint64_t>(length) : 0;

  int result = ReadDirectory();
  std::vector<uint8_t> table, signature;
  // Only a complete layout-2 file has its signature read and checked. A partial one returns
  // kErrTrackPartial here and skips it.
  const bool signedFile = result == engine::kEngineOk && m_layout == 2;
  if (result == engine::kEngineOk || result == kErrTrackPartial) {
    const int chunks = ReadChunks(signedFile, table, signature);
    if (chunks != engine::kEngineOk) result = chunks;
  }
  if (result == engine::kEngineOk && signedFile) {
    if (table.empty() || signature.empty() ||
        !VerifyChunkDigests(table.data(), table.size(), signature.data(), signature.size())) {
      m_signature = TrackSignature::kBad;
      result = engine::kErrInvalidFile;
    } else {
      m_signature = TrackSignature::kOk;
    }
  }
  if (result == engine::kEngineOk || result == kErrTrackPartial) {
    // A partial download exposes no song files, even after its records were read.
    if (m_partial) m_songFileCount = 0;
    // When there is nothing to play, the file handle is dropped; otherwise the best whole-song or
    // clip song file is selected.
    if (m_firstSongFileEntry < 0 || m_songFileCount == 0 || m_master) {
      m_file.reset();
    } else {
      result = SelectBestSongFile(engine::kSongFileEntireOrClip);
    }
  }
  if (m_master) m_songFileCount = 0;
  // Any result other than success or partial clears everything read so far.
  if (result != engine::kEngineOk && result != kErrTrackPartial) Close();
  return result;
}

int CTrackFileSource::ReadDirectory() {
  uint8_t magic[4];
  if (!ReadAt(0, magic, 4)) return engine::kErrInvalidFile;
  if (std::memcmp(magic, kTrackMagicLayout1, 4) == 0) {
    m_layout = 1;
    uint8_t head[kLayout1HeaderSize], dirHead[kLayout1DirectoryHeadSize];
    if (!ReadAt(0, head, sizeof head)) return engine::kErrInvalidFile;
    if (ReadBe16(head + 6) != kLayout1Version) return kErrTrackVersion;
    const uint32_t at = ReadBe32(head + 8);
    if (!ReadAt(at, dirHead, sizeof dirHead)) return engine::kErrInvalidFile;
    const uint16_t count = ReadBe16(dirHead + 2);
    // The count is at most 65535, so the buffer is at most 786420 bytes. ReadAt rejects a
    // directory that runs past the file.
    std::vector<uint8_t> bytes(size_t{count} * kDirectoryEntrySize);
    if (!ReadAt(uint64_t{at} + kLayout1DirectoryHeadSize, bytes.data(), bytes.size())) return engine::kErrInvalidFile;
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* e = &bytes[i * kDirectoryEntrySize];
      // Layout-1 entries are stored type, sub-id, length, offset; layout 2 puts the offset first,
      // which is why the two fills differ.
      m_directory.push_back({ReadBe16(e), ReadBe16(e + 2), ReadBe32(e + 4), ReadBe32(e + 8)});
    }
    return engine::kEngineOk;
  }
  if (std::memcmp(magic, kTrackMagicLayout2, 4) != 0) return engine::kErrInvalidFile;
  m_layout = 2;
  std::vector<uint8_t> head(kLayout2HeaderSize);
  if (!ReadAt(0, head.data(), head.size())) return engine::kErrInvalidFile;
  if (ReadBe32(&head[4]) != 0) return kErrTrackVersion;
  const uint32_t count = ReadBe32(&head[16]);
  // The directory and what follows it lie inside the file: the count is checked before use.
  const uint64_t directoryBytes = uint64_t{count} * kDirectoryEntrySize;
  // The directory plus the 20 bytes after it must fit. Three entries need 20 + 36 + 20 = 76 bytes.
  if (!Inside(kLayout2HeaderSize, directoryBytes + kHeaderDigestSize, m_fileLength)) return engine::kErrInvalidFile;
  // The buffer grows to header plus directory, the span the header digest covers.
  head.resize(kLayout2HeaderSize + directoryBytes);
  if (!ReadAt(kLayout2HeaderSize, &head[kLayout2HeaderSize], directoryBytes)) return engine::kErrInvalidFile;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* e = &head[kLayout2HeaderSize + i * kDirectoryEntrySize];
    m_directory.push_back({ReadBe16(e + 4), ReadBe16(e + 6), ReadBe32(e + 8), ReadBe32(e)});
  }
  return ReadLayout2Tail(count, head);
}

int CTrackFileSource::ReadLayout2Tail(uint32_t entryCount, const std::vector<uint8_t>& headAndDirectory) {
  const uint64_t tailAt = headAndDirectory.size();
  uint8_t tail[kResumeTrailerSize];
  if (!ReadAt(tailAt, tail, sizeof tail)) return engine::kErrInvalidFile;
  // Flag bit 1 at byte 8 marks a download in progress; without it, the 20 bytes after the
  // directory must be the SHA-1 of header and directory.
  if ((ReadBe32(&headAndDirectory[8]) & kLayout2FlagPartial) == 0) {
    uint8_t digest[kHeaderDigestSize];
    crypto::DataItem item{const_cast<uint8_t*>(headAndDirectory.data()), static_cast<uint32_t>(tailAt)};
    if (crypto::BSL_ComputeDigest(crypto::kBSLDigestSHA1, &item, 1, digest, sizeof digest) != 0) return engine::kErrInvalidFile;
    const bool match = std::memcmp(digest, tail, sizeof digest) == 0;
    m_headerDigest = match ? TrackSignature::kOk : TrackSignature::kBad;
    return match ? engine::kEngineOk : engine::kErrInvalidFile;
  }
  m_partial = true;
  if (entryCount == 0) return kErrTrackNoDirectory;
  // The resume state is computed before the trailer is checked, so it is filled even when the
  // trailer is rejected.
  ComputePartialState();
  // The trailer holds the magic, a zero word, the download value at byte 8 and the text length at
  // byte 16; bytes 12 to 15 are not read.
  if (std::memcmp(tail, kResumeTrailerMagic, 4) != 0 || ReadBe32(tail + 4) != 0) return engine::kErrInvalidFile;
  m_resume.downloadValue = ReadBe32(tail + 8);
  const uint32_t textLength = ReadBe32(tail + 16);
  if (!Inside(tailAt + kResumeTrailerSize, textLength, m_fileLength)) return engine::kErrInvalidFile;
  std::string text(textLength, '\0');
  if (!ReadAt(tailAt + kResumeTrailerSize, text.data(), textLength)) return engine::kErrInvalidFile;
  // The stored text ends at its first NUL.
  text.resize(strnlen(text.c_str(), text.size()));
  m_resume.text = std::move(text);
  return kErrTrackPartial;
}

void CTrackFileSource::ComputePartialState() {
  const track_chunk_entry* last = nullptr;
  for (const track_chunk_entry& entry : m_directory)
    if (entry.type == kChunkSongFile && entry.length != 0) last = &entry;
  if (last == nullptr) return;
  // The last nonempty song-file chunk decides the state. At offset 1000 with length 5000 in a
  // 4000-byte file it is cut, with 3000 bytes present.
  const uint64_t end = uint64_t{last->offset} + last->length;
  if (end > m_fileLength) {
    m_resume.state = kPartialCut;
    m_resume.bytesPresent = m_fileLength > last->offset ? static_cast<uint32_t>(m_fileLength - last->offset) : 0;
  } else {
    m_resume.state = kPartialComplete;
    m_resume.bytesPresent = 0;
  }
}

int CTrackFileSource::ReadChunkBytes(const track_chunk_entry& entry, std::vector<uint8_t>& bytes) {
  if (!Inside(entry.offset, entry.length, m_fileLength)) return engine::kErrInvalidFile;
  try {
    // A length too large to allocate becomes kErrDeviceCreateFailed instead of an exception.
    bytes.assign(entry.length, 0);
  } catch (const std::bad_alloc&) {
    return engine::kErrDeviceCreateFailed;
  }
  return ReadAt(entry.offset, bytes.data(), bytes.size()) ? engine::kEngineOk : engine::kErrInvalidFile;
}

int CTrackFileSource::ReadText(const track_chunk_entry& entry) {
  uint8_t head[4];
  if (entry.length < 4 || !ReadAt(entry.offset, head, 4)) return engine::kErrInvalidFile;
  const uint16_t encoding = ReadBe16(head);
  const uint16_t length = ReadBe16(head + 2);
  // The 4-byte head and the text must fit the chunk: a text of 8 bytes in a 10-byte chunk needs 12
  // and fails.
  if (uint32_t{length} + 4 > entry.length) return engine::kErrInvalidFile;
  std::string stored(size_t{length}, '\0');
  if (!ReadAt(uint64_t{entry.offset} + 4, stored.data(), length)) return engine::kErrInvalidFile;
  m_texts.push_back({entry.subId, encoding, MetadataTextToAnsi(encoding, stored)});
  return engine::kEngineOk;
}

int CTrackFileSource::ReadSongFileRecord(size_t index, SongFileRecord& record) {
  const track_chunk_entry& entry = m_directory[index];
  if (entry.length < kSongFileRecordSize || !ReadAt(entry.offset, record.raw, kSongFileRecordSize))
    return engine::kErrInvalidFile;
  const uint8_t* r = record.raw;
  record.directoryIndex = static_cast<int>(index);
  // For song files, the sub-id is the codec type.
  record.codecType = entry.subId;
  record.bitRate = ReadBe32(r + kSongFileBitRateAt);
  record.dataLength = ReadBe32(r + kSongFileDataLengthAt);
  record.sampleRate = ReadBe32(r + kSongFileSampleRateAt);
  record.channels = r[kSongFileChannelsAt];
  record.bytesPerSample = r[kSongFileBytesPerSampleAt];
  record.flags = ReadBe16(r + kSongFileFlagsAt);
  record.seekCount = ReadBe32(r + kSongFileSeekCountAt);
  record.seekTableOffset = ReadBe32(r + kSongFileSeekTableAt);
  // With this flag, a 4-byte offset follows the 88-byte record, and the chunk must be long enough
  // to hold it.
  if (record.flags & kSongFlagExtraRecords) {
    uint8_t extra[4];
    if (entry.length < kSongFileRecordSize + 4 || !ReadAt(uint64_t{entry.offset} + kSongFileRecordSize, extra, 4))
      return engine::kErrInvalidFile;
    record.extraOffset = ReadBe32(extra);
  }
  // The seek table lies inside the chunk.
  if (!Inside(record.seekTableOffset, uint64_t{record.seekCount} * kSeekPointSize, entry.length))
    return engine::kErrInvalidFile;
  return engine::kEngineOk;
}

// The first failing entry ends the walk with its code.
int CTrackFileSource::ReadChunks(bool readSignature, std::vector<uint8_t>& table, std::vector<uint8_t>& signature) {
  for (size_t i = 0; i < m_directory.size(); ++i) {
    const track_chunk_entry& entry = m_directory[i];
    int result = engine::kEngineOk;
    switch (entry.type) {
      case kChunkText:
        m_hasTexts = true;
        result = ReadText(entry);
        break;
      case kChunkStreamInfo: {
        uint8_t b[kStreamInfoSize];
        if (entry.length < kStreamInfoSize || !ReadAt(entry.offset, b, sizeof b)) return engine::kErrInvalidFile;
        m_streamInfo = {ReadBe32(b), ReadBe32(b + 4), ReadBe16(b + 8), ReadBe16(b + 10), ReadBe32(b + 12), ReadBe32(b + 16), ReadBe16(b + 20), ReadBe16(b + 22)};
        break;
      }
      case kChunkSongFile: {
        SongFileRecord record;
        result = ReadSongFileRecord(i, record);
        if (result != engine::kEngineOk) break;
        // Remembers the directory index of the first good song-file chunk; ReadHeader treats -1 as
        // "nothing to play".
        if (m_firstSongFileEntry < 0) m_firstSongFileEntry = static_cast<int>(i);
        m_records.push_back(record);
        break;
      }
      case kChunkDataBlock: {
        if (entry.subId != 1 && entry.subId != 2) break;
        std::vector<uint8_t> bytes;
        if (entry.length < kDataBlockHeadSize) return engine::kErrInvalidFile;
        result = ReadChunkBytes(entry, bytes);
        if (result != engine::kEngineOk) break;
        Picture& picture = m_pictures[entry.subId - 1];
        // The first two bytes give the picture kind; the image starts after the 4-byte head. A
        // later chunk with the same sub-id replaces an earlier one.
        picture = Picture{true, ReadBe16(bytes.data()), std::vector<uint8_t>(bytes.begin() + kDataBlockHeadSize, bytes.end())};
        break;
      }
      case kChunkSignature:
        // Only the sub-id 1 signature is kept; without a signature check, signature and table are
        // skipped.
        if (readSignature && entry.subId == 1) result = ReadChunkBytes(entry, signature);
        break;
      case kChunkDigestTable:
        if (readSignature) result = ReadChunkBytes(entry, table);
        break;
      case kChunkMaster:
      case kChunkMasterAlt:
        m_master = true;
        break;
      case kChunkSealtoneMark: {
        TrackMark mark{entry.subId, {}};
        result = ReadChunkBytes(entry, mark.bytes);
        if (result != engine::kEngineOk) break;
        m_hasMarks = true;
        m_marks.push_back(std::move(mark));
        break;
      }
      default:
        break;  // free entries and types the player does not read
    }
    if (result != engine::kEngineOk) return result;
  }
  // The count is the number of records that were read, before ReadHeader zeroes it for partial or
  // master files.
  m_songFileCount = static_cast<int>(m_records.size());
  if (readSignature) m_signatureBlock = signature;
  return engine::kEngineOk;
}

int CTrackFileSource::Close() {
  CFileSource::Close();
  m_currentSongFile = -1;
  m_songFileCount = 0;
  m_fileLength = 0;
  m_layout = 0;
  m_partial = false;
  m_chainCertificates.clear();
  m_directory.clear();
  m_records.clear();
  m_firstSongFileEntry = -1;
  m_texts.clear();
  m_hasTexts = false;
  m_pictures[0] = Picture{};
  m_pictures[1] = Picture{};
  m_streamInfo = StreamInfo{};
  m_marks.clear();
  m_hasMarks = false;
  m_master = false;
  m_signatureBlock.clear();
  m_signedAttributes.clear();
  m_mode = 0;
  m_selectedMode = -1;
  m_seekTable.clear();
  m_seekCursor = 0;
  m_codecConfig.clear();
  m_resume = ResumeInfo{};
  m_sealtoneRecord.reset();
  m_dataOffset = 0;
  m_dataLength = 0;
  m_endPosition = 0;
  m_startPosition = 0;
  m_skipTime = 0;
  m_startTime = 0;
  return engine::kEngineOk;
}

int CTrackFileSource::GetSongFileInfo(int index, engine::CMediaFormat* format) {
  // Without records or a file, the result is kErrMissing; an index outside the song files gives
  // kErrNoSongFile.
  if (m_records.empty() && !m_file) return engine::kErrMissing;
  if (index < 0 || index >= m_songFileCount || format == nullptr) return engine::kErrNoSongFile;
  const SongFileRecord& r = m_records[static_cast<size_t>(index)];
  format->SetBitrate(r.bitRate);
  format->SetSongFileValue(r.dataLength);
  format->SetSampleRate(r.sampleRate);
  // Linear PCM plays at its own rate: nothing resamples it.
  if (r.codecType == engine::kCodecLinearPcm) format->UseRequestedRate();
  format->SetChannels(r.channels);
  format->SetBytesPerSample(r.bytesPerSample);
  format->SetSongKind((r.flags & kSongFlagClip) ? engine::kSongKindClip : engine::kSongKindEntire);
  format->SetAuxValue((r.flags & kSongFlagAux2) ? 2 : 1);
  format->SetExportFlag(2);
  format->SetEntryFlag(2);
  const uint16_t c = r.codecType;
  // Only codec types 1, 2, 4 and 6 are passed on; any other is reported as 0.
  format->SetCodecType(c == 1 || c == 2 || c == 4 || c == 6 ? c : 0);
  return engine::kEngineOk;
}

int CTrackFileSource::GetContentType(int* code) {
  int value = 0;
  if (m_currentSongFile >= 0 && m_currentSongFile < m_songFileCount) {
    // Maps the current song file's codec to a content code: 4 gives 10, 6 gives 14, unknown codecs
    // and no selection give 0.
    switch (m_records[static_cast<size_t>(m_currentSongFile)].codecType) {
      case 1: value = 1; break;
      case 2: value = 2; break;
      case 4: value = 10; break;
      case 6: value = 14; break;
      default: break;
    }
  }
  if (code) *code = value;
  return engine::kEngineOk;
}

int CTrackFileSource::GetTextItem(int key, char* buffer, size_t size) {
  if (!m_hasTexts) return kErrTrackNoText;
  for (const TrackText& text : m_texts) {
    if (text.key != key) continue;
    // A null buffer asks for the full text length. A size of 1 holds only the NUL.
    if (buffer == nullptr) return static_cast<int>(text.text.size());
    if (size == 0) return 0;
    const size_t n = platform::AnsiCutLength(text.text, size - 1);  // never inside a character
    std::memcpy(buffer, text.text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
  }
  return kErrTrackNoText;
}

int CTrackFileSource::GetBlob(int which, uint8_t* buffer, size_t size) {
  if (which != 1 && which != 2) return kErrTrackNoText;
  const Picture& picture = m_pictures[which - 1];
  if (!picture.present) return kErrTrackNoText;
  // A null or too-small buffer gets back the picture's byte count, so the caller can size its
  // buffer and call again.
  if (buffer == nullptr || size < picture.bytes.size()) return static_cast<int>(picture.bytes.size());
  std::copy(picture.bytes.begin(), picture.bytes.end(), buffer);
  return engine::kEngineOk;
}

bool CTrackFileSource::GetPictureInfo(int which, uint16_t* kind, size_t* size) const {
  if ((which != 1 && which != 2) || !m_pictures[which - 1].present) return false;
  *kind = m_pictures[which - 1].kind;
  *size = m_pictures[which - 1].bytes.size();
  return true;
}

int CTrackFileSource::GetDuration() {
  if (m_currentSongFile < 0 || m_currentSongFile >= m_songFileCount) return 0;
  // Mode 1 (clip) takes its length from the stream info; otherwise it is the time of the last seek
  // point, capped at INT32_MAX.
  if (m_mode == 1) return static_cast<int>(std::min<uint32_t>(m_streamInfo.clipLengthMs, INT32_MAX));
  return m_seekTable.empty() ? 0 : static_cast<int>(std::min<uint32_t>(m_seekTable.back().timeMs, INT32_MAX));
}

int CTrackFileSource::GetFadeTimes(engine::CFadeTimes* fades) {
  if (!fades) return engine::kEngineOk;
  if (m_mode == 1) *fades = {m_streamInfo.clipFadeInMs, m_streamInfo.clipFadeOutMs};
  else *fades = {m_streamInfo.fadeInMs, m_streamInfo.fadeOutMs};
  return engine::kEngineOk;
}

int CTrackFileSource::GetCodecConfig(const uint8_t** config, size_t* length) {
  // An empty config is reported as a null pointer with length 0.
  if (config) *config = m_codecConfig.empty() ? nullptr : m_codecConfig.data();
  if (length) *length = m_codecConfig.size();
  return engine::kEngineOk;
}

int CTrackFileSource::GetResumeInfo(std::string* text, int* state, uint32_t* present, uint32_t* value) const {
  if (text) *text = m_resume.text;
  if (state) *state = m_resume.state;
  if (present) *present = m_resume.bytesPresent;
  if (value) *value = m_resume.downloadValue;
  return engine::kEngineOk;
}

}  // namespace media
