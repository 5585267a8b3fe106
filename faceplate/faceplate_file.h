#pragma once
// A faceplate file (".fpt"): a header, a table of entries, the layout text (entry id 0) and GIF
// images (ids 1 to 46) that replace the program's bitmaps. The file stays open after Open,
// because images are read and decoded on each request.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "faceplate/faceplate_layout.h"
#include "foundation/file_io.h"
#include "framework/dc.h"
#include "framework/gdi_objects.h"

namespace app {

// One record of the entry table, converted from its big-endian form.
struct FaceplateEntry {
  uint16_t id = 0;    // 0 the layout text, 1 to 46 an image
  uint16_t type = 0;  // kept, not interpreted
  uint32_t size = 0;
  uint32_t offset = 0;
};

// A faceplate file's extension, and the pattern that lists faceplate files (any case).
inline constexpr std::string_view kFaceplateExtension = ".fpt";
inline constexpr std::string_view kFaceplateFilePattern = "*.fpt";

inline constexpr uint16_t kFaceplateVersion = 2;
inline constexpr size_t kFaceplateHeaderSize = 12;
inline constexpr size_t kFaceplateEntrySize = 12;
// No entry's data is read when it is larger than this.
inline constexpr uint32_t kMaxFaceplateEntryData = 16u << 20;
// A faceplate's pictures make a face a few hundred pixels wide. A picture beyond these sizes is
// taken as missing before it is decoded: a few kilobytes of GIF can claim 4096 x 4096 pixels,
// and forty such pictures would cost gigabytes and a face larger than any screen.
inline constexpr int kLargestFaceplateBitmapSide = 2048;
inline constexpr int64_t kLargestFaceplateBitmapPixels = int64_t{1} << 20;

// True when path opens and its header says version 2. Otherwise, with showMessage, a file that
// opened but has another version is reported in a message box (string 1391).
bool IsValidFaceplateFile(const std::string& path, bool showMessage);

// The layout id a program string id is answered by, or 0; the image id a program bitmap id is
// replaced by, or 0.
int FaceplateLayoutIdForString(uint32_t stringId);
int FaceplateImageIdForBitmap(uint32_t bitmapId);
// Every program string id and every program bitmap id that a faceplate can answer, ascending.
const std::vector<uint32_t>& FaceplateStringIds();
const std::vector<uint32_t>& FaceplateBitmapIds();

// Copies text into a caller's buffer of size bytes, cut at a whole character of the code page to
// leave room for the terminator; returns the bytes copied (0 without a buffer or room).
int CopyTextCut(std::string_view text, char* buffer, size_t size);

class CFaceplateFile {
 public:
  CFaceplateFile() = default;
  ~CFaceplateFile() { Close(); }
  CFaceplateFile(const CFaceplateFile&) = delete;
  CFaceplateFile& operator=(const CFaceplateFile&) = delete;

  // Opens path, reads its header and entry table and parses the first layout text. False when
  // the file is invalid, cannot be opened, or its entry table does not fit in it (then nothing
  // stays open); also false when the layout text is missing, out of the file or short: the file
  // then stays open without rows, its images still reachable. The caller closes a previous file.
  bool Open(const std::string& path, bool showMessage);
  void Close();
  bool IsOpen() const { return m_file.IsOpen(); }

  // The faceplate's display name (the first name row).
  bool GetName(std::string& name) const;
  // The faceplate's text for a program string id.
  bool GetString(std::string& text, uint32_t stringId) const;
  // As GetString; with a buffer copies at most size - 1 bytes, cut at a whole character, and a
  // terminator and returns the bytes copied, without one returns the text's length + 1; 0 when
  // there is no text.
  int LoadString(uint32_t stringId, char* buffer, size_t size) const;
  // The image replacing a program bitmap as a device bitmap for dc, read and decoded anew; null
  // when there is none, or it is not a GIF, or it is larger than a faceplate's picture may be.
  std::unique_ptr<framework::CBitmap> LoadBitmap(uint32_t bitmapId, framework::CDC* dc, framework::CPalette* palette,
                                                 bool* transparent, framework::COLORREF* transparentColor);
  // The data of the first entry with that id; false when there is none, or its data lies outside
  // the file, is too large or cannot be read in full.
  bool ReadEntryData(uint16_t id, std::vector<uint8_t>& data);

  // True when every entry's data lies inside the file: a file cut short (a download that lost
  // its end) has entries past its end.
  bool EntriesLieInFile() const;

  const std::string& FileName() const { return m_fileName; }
  uint16_t Version() const { return m_version; }
  uint16_t SecondVersion() const { return m_secondVersion; }
  uint32_t Reserved() const { return m_reserved; }
  const std::vector<FaceplateEntry>& Entries() const { return m_entries; }
  const std::vector<FaceplateLayoutRow>& Rows() const { return m_layout.Rows(); }

 private:
  bool ReadAt(uint64_t offset, void* data, size_t size);

  foundation::CFileIO m_file;
  uint64_t m_fileSize = 0;
  std::string m_fileName;
  uint16_t m_version = 0;
  uint16_t m_secondVersion = 0;
  uint32_t m_reserved = 0;
  std::vector<FaceplateEntry> m_entries;
  FaceplateLayout m_layout;
};

}  // namespace app
