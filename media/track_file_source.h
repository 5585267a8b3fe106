#pragma once
// CTrackFileSource: the source element of track files. Open reads the header, the chunk
// directory and the chunks of either layout, checks the header digest and the signed
// chunk-digest table of a finished second-layout file, selects the song file to play and then
// answers the track questions (formats, texts, pictures, duration, fades, codec configuration);
// the file source's pump moves the selected song file's audio data into the output buffer.
//
// Every number read from the file is checked before use: a chunk, seek table, extra record or
// table part that does not lie inside its chunk and the file makes Open answer kErrInvalidFile.
//
// Threads: as the file source: everything on the caller's thread while the chain is stopped;
// the pump on the consumer's thread.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/media_kinds.h"
#include "engine/engine_errors.h"
#include "engine/file_source.h"
#include "media/track_file_format.h"

namespace media {

class CSealtoneMark;

// Reader results besides those of engine_errors.h.
inline constexpr int kErrTrackNoText = engine::kErrAbsent;  // no text with that key, no such picture block
inline constexpr int kErrTrackNoAudio = -24;      // the file holds no song file
inline constexpr int kErrTrackVersion = -29;      // obsolete or unknown layout version
inline constexpr int kErrTrackMaster = -55;       // a master file, which cannot be played
inline constexpr int kErrTrackPartial = -57;      // a download in progress (texts and resume valid)
inline constexpr int kErrTrackNoDirectory = engine::kErrEmptyDirectory;  // a partial file, empty directory

// Partial states of a download in progress.
inline constexpr int kPartialNone = 0;
inline constexpr int kPartialCut = 1;       // the last song file ends past the end of the file
inline constexpr int kPartialComplete = 3;  // the last song file is whole

// Outcome of the signature check, for the tools that show it.
enum class TrackSignature { kNone, kOk, kBad };

struct SongFileRecord {
  uint8_t raw[kSongFileRecordSize] = {};
  uint32_t extraOffset = 0;  // 0 without flags bit 15
  int directoryIndex = -1;
  uint16_t codecType = 0;    // the chunk's sub-id
  uint32_t bitRate = 0;
  uint32_t dataLength = 0;
  uint32_t sampleRate = 0;
  uint8_t channels = 0;
  uint8_t bytesPerSample = 0;
  uint16_t flags = 0;
  uint32_t seekCount = 0;
  uint32_t seekTableOffset = 0;
};

struct StreamInfo {
  uint32_t word0 = 0, word1 = 0;
  uint16_t fadeInMs = 0, fadeOutMs = 0;
  uint32_t clipStartMs = 0, clipLengthMs = 0;
  uint16_t clipFadeInMs = 0, clipFadeOutMs = 0;
};

struct SeekPoint {
  uint32_t offset;  // relative to the chunk start
  uint32_t timeMs;
};

struct TrackText {
  uint16_t key;
  uint16_t encoding;
  std::string text;  // in the ANSI code page
};

struct TrackMark {
  uint16_t key;
  std::vector<uint8_t> bytes;
};

struct ResumeInfo {
  std::string text;
  int state = kPartialNone;
  uint32_t bytesPresent = 0;
  uint32_t downloadValue = 0;
};

class CTrackFileSource : public engine::CFileSource {
 public:
  explicit CTrackFileSource(engine::CMediaObject* owner) : CFileSource(owner) {}
  ~CTrackFileSource() override;

  int SetStartPosition(uint32_t position) override;
  int GetTimePosition() override { return 0; }
  int Close() override;
  int GetSongFileInfo(int index, engine::CMediaFormat* format) override;
  int SelectSongFile(int index, int mode) override;
  int SelectBestSongFile(int kind) override;
  int GetContentType(int* code) override;
  int GetSourceKind() override { return m_master ? engine::kSourceUnusable : engine::kSourceFile; }
  int GetTextItem(int key, char* buffer, size_t size) override;
  int GetBlob(int which, uint8_t* buffer, size_t size) override;
  int GetDuration() override;
  int SeekTo(uint32_t ms) override;
  int GetFadeTimes(engine::CFadeTimes* fades) override;
  int GetCodecConfig(const uint8_t** config, size_t* length) override;
  // markMode: 0 no Sealtone check, 1 the preferred entries, 2 the others.
  int Open(const std::string& path, int markMode) override;
  int ReadHeader() override;
  int GetResumeInfo(std::string* text, int* state, uint32_t* present, uint32_t* value) const;

  // The signature check of a finished second-layout file: 1 valid, 0 invalid. Uses the directory
  // and the open file; keeps the signed attribute bytes.
  int VerifyChunkDigests(const uint8_t* table, size_t tableLength, const uint8_t* signature, size_t signatureLength);
  // 1 and the chunk's SHA-1 in digest when its type has a digest rule and it could be read.
  int VerifyChunkDigest(size_t directoryIndex, uint8_t digest[20]);

  // For the tools and Song Properties.
  int GetLayout() const { return m_layout; }
  bool IsPartial() const { return m_partial; }
  // The header digest's and the signature's outcome of the last Open; kept after a refusal.
  TrackSignature GetHeaderDigestState() const { return m_headerDigest; }
  TrackSignature GetSignatureState() const { return m_signature; }
  // The DER certificates of the checked chain block, in chain order.
  const std::vector<std::vector<uint8_t>>& GetChainCertificates() const { return m_chainCertificates; }
  const std::vector<track_chunk_entry>& GetDirectory() const { return m_directory; }
  const std::vector<SongFileRecord>& GetSongFileRecords() const { return m_records; }
  const std::vector<TrackText>& GetTexts() const { return m_texts; }
  const std::vector<TrackMark>& GetMarks() const { return m_marks; }
  const std::vector<SeekPoint>& GetSeekTable() const { return m_seekTable; }
  const StreamInfo& GetStreamInfo() const { return m_streamInfo; }
  // Kind and size of picture block 1 or 2; false when absent.
  bool GetPictureInfo(int which, uint16_t* kind, size_t* size) const;
  // The seek table of any song file, times in ms; empty when it cannot be read.
  std::vector<SeekPoint> ReadSeekTable(int index);
  int GetMode() const { return m_mode; }

 private:
  struct Picture {
    bool present = false;
    uint16_t kind = 0;
    std::vector<uint8_t> bytes;
  };

  bool ReadAt(uint64_t offset, void* buffer, size_t n);
  int ReadDirectory();
  int ReadLayout2Tail(uint32_t entryCount, const std::vector<uint8_t>& headAndDirectory);
  int ReadChunks(bool readSignature, std::vector<uint8_t>& table, std::vector<uint8_t>& signature);
  int ReadSongFileRecord(size_t index, SongFileRecord& record);
  int ReadText(const track_chunk_entry& entry);
  int ReadChunkBytes(const track_chunk_entry& entry, std::vector<uint8_t>& bytes);
  void ComputePartialState();
  void LoadPictureSideFile(const std::string& path);
  // The Sealtone checks run by Open: marks of key 0, then, when the last mark chunk verified,
  // marks of key 1. CheckMarks reports whether the last mark chunk has the key and verified.
  void CheckSongFileMarks(int markMode);
  bool CheckMarks(uint16_t key, int markMode);
  // The first song file of that bit rate (kbit/s) and codec type; -1 when none.
  int FindMarkedSongFile(uint32_t bitRate, int codecType) const;
  bool VerifySongFileDigest(const CSealtoneMark& mark, int entry, int songFile);
  // Walks a song file's extra records in chain order: visit(head offset relative to the chunk,
  // type, payload length) for each, until it answers false. False when a record does not lie
  // inside the chunk or the chain does not move forward (which would never end).
  bool WalkExtraRecords(const SongFileRecord& record,
                        const std::function<bool(uint32_t head, uint16_t type, uint32_t payloadLength)>& visit);

  uint64_t m_fileLength = 0;
  int m_layout = 0;
  bool m_partial = false;
  TrackSignature m_headerDigest = TrackSignature::kNone;
  TrackSignature m_signature = TrackSignature::kNone;
  std::vector<std::vector<uint8_t>> m_chainCertificates;
  std::vector<track_chunk_entry> m_directory;
  std::vector<SongFileRecord> m_records;
  int m_firstSongFileEntry = -1;
  std::vector<TrackText> m_texts;
  bool m_hasTexts = false;
  Picture m_pictures[2];
  StreamInfo m_streamInfo;
  std::vector<TrackMark> m_marks;
  bool m_master = false;
  std::vector<uint8_t> m_signatureBlock;
  std::vector<uint8_t> m_signedAttributes;
  int m_mode = 0;
  int m_selectedMode = -1;
  std::vector<SeekPoint> m_seekTable;
  size_t m_seekCursor = 0;
  std::vector<uint8_t> m_codecConfig;
  ResumeInfo m_resume;
};

}  // namespace media
