// The input is a whole file opened as an MP3 file. The data frames the scanner finds lie inside
// the file, behind the first frame; their payload reads from any start within what they hold,
// and the mark table's marks point into its own block bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/file_io.h"
#include "fuzz/support/file_source_fuzz.h"
#include "media/mp3_file_scanner.h"
#include "media/mp3_sealtone.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzzsupport::WriteInputFile("sealtone_mp3", ".mp3", data, size);
  if (path.empty()) return 0;
  foundation::CFileIO file;
  if (file.Open(path, foundation::CFileIO::kModeRead) != foundation::CFileIO::kOk) return 0;
  media::CMp3FileScanner scanner(&file);
  media::CMp3FileInfo info;
  if (!scanner.GetInfo(info) || !info.found || !info.hasDataFrames) return 0;
  if (info.audioEnd < info.firstFrameOffset || uint64_t{info.audioEnd} + info.dataFrameBytes > size) std::abort();
  const uint64_t bits = scanner.GetPayloadBits();
  if (bits > uint64_t{size} * 8) std::abort();
  std::vector<uint8_t> buffer(64);
  for (uint32_t start : {0u, 1u, static_cast<uint32_t>(bits / 16), static_cast<uint32_t>(bits / 8)})
    scanner.ReadPayload(start, static_cast<uint32_t>(buffer.size()), buffer.data());
  media::SealtoneMarkTable table;
  if (media::ReadSealtoneMarkTable(scanner, table)) {
    if (table.blocks.size() > bits / 8) std::abort();
    for (const auto& mark : table.marks) media::VerifySealtoneMarkForStream(info, *mark, file);
  }
  return 0;
}
