#pragma once
// CMp3FileScanner: finds where the audio of an MP3 file lies. GetInfo reports the first frame
// header and its offset, the end of the audio once the trailers behind it (ID3v1 tag, Lyrics3
// block, APEv2 tags, ID3v2 tags with a footer, data frames) are cut off, and the ID3v1 texts.
// The search for the first frame starts behind a leading ID3v2 tag, whose bytes (a UTF-16
// byte-order mark, say) can look like a frame header. A header counts only where the stream
// confirms it (media/mpeg_stream_confirmation.h): four bytes that merely parse turn up every
// few kilobytes in any other kind of file. The scanner only reads; the file stays open and
// belongs to the caller.
//
// Threads: one thread at a time, on the thread that owns the file.
#include <cstddef>
#include <cstdint>

#include "foundation/file_io.h"
#include "media/id3v1_tag.h"
#include "media/mp3_data_frame_run.h"
#include "media/mpeg_audio_header.h"
#include "media/mpeg_stream_confirmation.h"

namespace media {

struct CMp3FileInfo {
  bool found = false;  // a confirmed frame header exists
  uint32_t firstFrameOffset = 0;
  uint32_t audioEnd = 0;  // exclusive
  bool hasDataFrames = false;
  uint32_t dataFrameBytes = 0;  // bytes the data frames take in front of the trailers
  CMpegHeader firstHeader;
  bool hasId3v1 = false;
  CId3v1Tag id3v1;
  // What else stands around the audio.
  uint32_t id3v2Bytes = 0;    // leading ID3v2 tags, 0 without one
  uint32_t lyrics3Bytes = 0;  // the Lyrics3 block in front of the ID3v1 tag, 0 without one
  uint32_t endTagBytes = 0;   // APEv2 tags and appended ID3v2 tags in front of those, 0 without
};

class CMp3FileScanner {
 public:
  // The size of each window of the Lyrics3 search, and of each read of the sync search.
  static constexpr size_t kWindowSize = 1024;
  // The sync search holds this many bytes past a header, unless the file ends sooner: what the
  // check that confirms it reads (media/mpeg_stream_confirmation.h).
  static constexpr size_t kSyncLookahead = kMpegConfirmationSpan;
  // The sync search gives up on a header that starts more than this many bytes behind the
  // ID3v2 tags: a file that is no MP3 costs a bounded read, while junk in front of the audio
  // (a cover picture its tag lost track of, say) is passed over.
  static constexpr uint32_t kSyncSearchLimit = 4 * 1024 * 1024;

  explicit CMp3FileScanner(foundation::CFileIO* file) : m_file(file) {}
  ~CMp3FileScanner();
  CMp3FileScanner(const CMp3FileScanner&) = delete;
  CMp3FileScanner& operator=(const CMp3FileScanner&) = delete;

  // False for an empty or unreadable file, or one whose end cannot be sought (or past 4 GiB);
  // true otherwise, with out.found telling whether a confirmed frame header was found.
  bool GetInfo(CMp3FileInfo& out);

  // The data-frame payload of the run GetInfo found (see CMp3DataFrameRun).
  bool ComputePayloadBits() { return m_file && m_dataFrames.ComputePayloadBits(*m_file); }
  bool ReadPayload(uint32_t start, uint32_t size, uint8_t* buffer) {
    return m_file && m_dataFrames.ReadPayload(*m_file, start, size, buffer);
  }
  uint64_t GetPayloadBits() { return m_file ? m_dataFrames.GetPayloadBits(*m_file) : 0; }

 private:
  bool ReadAt(uint64_t offset, void* buffer, size_t n);
  // The offset behind the ID3v2 tags at the start of the file; 0 without one.
  uint32_t SkipId3v2Tags();
  // From the file position: the next confirmed frame header (IsConfirmedMpegFrame), which
  // becomes the last sync found; none past kSyncSearchLimit.
  bool FindSync();
  bool FindFirstFrame(uint32_t from);
  bool ReadId3v1();
  uint32_t GetLyrics3Size();
  // The bytes of the APEv2 tag, or of the ID3v2 tag with a footer, that ends at `end`; 0 when
  // none does or its size does not hold.
  uint64_t GetApeTagSize(uint64_t end);
  uint64_t GetAppendedId3v2Size(uint64_t end);
  // The audio end once the APEv2 and appended ID3v2 tags in front of `end` are taken off.
  uint64_t CutEndTags(uint64_t end);
  // Lowers the audio end to the first of the data frames that end the audio; false when there
  // are none.
  bool FindDataFrames();
  // Tops the sync window up from the file once it holds less than kSyncLookahead bytes.
  void FillWindow();

  foundation::CFileIO* const m_file;
  CMp3FileInfo m_info;
  uint64_t m_fileLength = 0;
  // The audio end the trailers leave, known before the sync search.
  uint64_t m_trailersStart = 0;
  // The sync search: the window holds m_held bytes from m_window + m_start; m_readOffset is the
  // file offset just behind them; m_searchStart where the search began.
  uint8_t m_window[kWindowSize + kSyncLookahead] = {};
  size_t m_start = 0;
  size_t m_held = 0;
  bool m_readAll = false;
  uint64_t m_readOffset = 0;
  uint64_t m_searchStart = 0;
  uint32_t m_lastSyncOffset = 0;
  CMpegHeader m_lastSyncHeader;
  CMp3DataFrameRun m_dataFrames;
};

}  // namespace media
