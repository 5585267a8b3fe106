/*
 * A file source whose data is the entire file. ReadHeader finds the size by seeking to the end,
 * rewinds, and reports one song file of that length from offset 0. The format comes from the
 * constructor, and there is no codec configuration.
 */
#include "tools/mediaconv/raw_file_source.h"

#include <cstdio>
#include <limits>

#include "engine/engine_errors.h"

namespace mediaconv {

CRawFileSource::CRawFileSource(engine::CMediaObject* owner, const engine::CMediaFormat& format)
    : CFileSource(owner), m_format(format) {}

int CRawFileSource::ReadHeader() {
  if (m_file->Seek(0, SEEK_END) != foundation::CFileIO::kOk) return engine::kErrFileOpenFailed;
  const int64_t size = m_file->Tell();
  if (size < 0 || m_file->Seek(0, SEEK_SET) != foundation::CFileIO::kOk) return engine::kErrFileOpenFailed;
  // Files of 4 GiB or more are refused because the length is kept in 32 bits.
  if (size > std::numeric_limits<uint32_t>::max()) return engine::kErrInvalidFile;
  m_dataOffset = 0;
  m_dataLength = static_cast<uint32_t>(size);
  m_songFileCount = 1;
  return engine::kEngineOk;
}

int CRawFileSource::GetSongFileInfo(int, engine::CMediaFormat* format) {
  *format = m_format;
  return engine::kEngineOk;
}

int CRawFileSource::GetCodecConfig(const uint8_t** config, size_t* length) {
  *config = nullptr;
  *length = 0;
  return engine::kEngineOk;
}

}  // namespace mediaconv
