#pragma once
// Helpers of the fuzz targets that feed a file source a whole file: the input written to a file
// of this process, and the bytes the source pushes into a ring until its end of data.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/file_source.h"
#include "engine/ring_buffer.h"
#include "fuzz/support/scratch_folder.h"

namespace fuzzsupport {

// Writes the input to the file <name><extension> of the scratch folder; its path, or empty on
// failure.
inline std::string WriteInputFile(const char* name, const char* extension, const uint8_t* data, size_t size) {
  const std::string path = ScratchPath(std::string(name) + extension);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return std::string();
  const bool written = std::fwrite(data, 1, size, file) == size;
  std::fclose(file);
  return written ? path : std::string();
}

// Bytes the source pushes from its start position until end of data, at most `limit`.
inline size_t Drain(engine::CFileSource& source, size_t limit = SIZE_MAX) {
  engine::CRingBuffer ring(1 << 16, &source, nullptr);
  source.ConnectOutput(&ring);
  size_t total = 0;
  if (source.Prepare() == 0) {
    while (total < limit) {
      const size_t n = ring.GetContiguousReadable();
      if (n == 0 || ring.ReserveRead(n) == nullptr) break;
      ring.CommitRead(n);  // the source pumps again from inside the commit
      total += n;
    }
  }
  source.Stop();
  source.ClearOutput();
  return total;
}

}  // namespace fuzzsupport
