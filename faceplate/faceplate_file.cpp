/*
 * Reads faceplate files: a big-endian header and entry table, a layout text at entry 0 and GIF
 * pictures that stand in for program strings and bitmaps. Open checks the header, loads the table
 * only once it fits in the file, and parses the layout. The file then stays open and entries are
 * read on demand through ReadEntryData, whose reads ReadAt checks against the size found at Open.
 * Strings map a program id to a layout id through a fixed pair table, bitmaps map to an image id
 * by table position, and LoadBitmap rejects oversized pictures before making a device bitmap.
 */
#include "faceplate/faceplate_file.h"

#include <algorithm>

#include "faceplate/gif_image.h"
#include "framework/message_box.h"
#include "platform/ansi_text.h"
#include "resources/face_bitmap_ids.h"
#include "resources/face_string_ids.h"
#include "resources/resource.h"

namespace app {

namespace {

// Program string ids and the layout ids that answer them.
constexpr std::pair<uint32_t, int> kStringIds[] = {
    {IDS_FACE_MEDIA_BEVEL_1, 401},         {IDS_FACE_MEDIA_BEVEL_2, 402},
    {IDS_FACE_TRANSPORT_BACKGROUND, 311},  {IDS_FACE_MEDIA_BACKGROUND, 404},
    {IDS_FACE_TRANSPORT_TEXT, 310},        {IDS_FACE_MEDIA_TEXT, 405},
    {IDS_FACE_TRANSPORT_BUTTON_TEXT, 307}, {IDS_FACE_TRANSPORT_BUTTON_TEXT_2, 308},
    {IDS_FACE_MEDIA_BUTTON_TEXT, 409},     {IDS_FACE_MEDIA_BUTTON_TEXT_2, 408},
    {IDS_FACE_TRANSPORT_BEVEL_1, 301},     {IDS_FACE_TRANSPORT_BEVEL_2, 302},
    {IDS_FACE_MEDIA_SIZE, 403},            {IDS_FACE_GAP, 303},
    {IDS_PROMO_ADDRESS, 201},              {IDS_FACE_BRANDING_ADDRESS, 202},
};

// The layout row of the faceplate's name; no program string answers it.
constexpr int kLayoutName = 101;

// Program bitmap ids, indexed by the image id that replaces them less one.
constexpr uint32_t kBitmapForImage[] = {
    IDB_FACE_STRIP, IDB_FACE_TRANSPORT, IDB_VOLUME_TRACK, IDB_VOLUME_TRACK_MASK,              // 1-4
    IDB_VOLUME_THUMB, IDB_VOLUME_THUMB_MASK, IDB_METER, IDB_METER_LIT,                          // 5-8
    IDB_PREVIOUS, IDB_PREVIOUS_PRESSED, IDB_STOP, IDB_STOP_PRESSED,                             // 9-12
    IDB_PAUSE, IDB_PAUSE_PRESSED, IDB_PLAY, IDB_PLAY_PRESSED,                                   // 13-16
    IDB_NEXT, IDB_NEXT_PRESSED, IDB_SEEK_TRACK, IDB_SEEK_TRACK_MASK,                            // 17-20
    IDB_SEEK_THUMB, IDB_SEEK_THUMB_MASK, IDB_LINK, IDB_LINK_PRESSED,                            // 21-24
    IDB_LINK_DISABLED, IDB_FACE_IMAGE_26, IDB_FACE_IMAGE_27, IDB_FACE_PANEL,                    // 25-28
    IDB_SCROLL_TRACK, IDB_SCROLL_TRACK_MASK, IDB_SCROLL_THUMB, IDB_SCROLL_THUMB_MASK,           // 29-32
    IDB_TAB, IDB_TAB_PRESSED, IDB_TAB_DISABLED, IDB_TAB_HIGHLIGHT,                              // 33-36
    IDB_TAB_MASK, IDB_TAB_HIGHLIGHT_MASK, IDB_MAKE_CD, IDB_MAKE_CD_PRESSED,                     // 37-40
    IDB_NO_ART, IDB_NO_PROMO, IDB_FACE_IMAGE_43, IDB_FACE_IMAGE_44,                             // 41-44
    IDB_FACE_IMAGE_45, IDB_FACE_IMAGE_46,                                                       // 45-46
};

// Fields are stored most significant byte first: the bytes 01 2C read as 300.
uint16_t Big16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t Big32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// Keeps what follows the last '/', at most 259 characters; a path without '/' is kept whole.
std::string LastComponent(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.size() > 259) name.resize(259);
  return name;
}

}  // namespace

int FaceplateLayoutIdForString(uint32_t stringId) {
  for (auto [id, layoutId] : kStringIds)
    if (id == stringId) return layoutId;
  return 0;
}

// The image id is the table position plus one: IDB_FACE_STRIP gives 1 and IDB_FACE_PANEL gives 28;
// an unlisted id gives 0.
int FaceplateImageIdForBitmap(uint32_t bitmapId) {
  for (size_t i = 0; i < std::size(kBitmapForImage); ++i)
    if (kBitmapForImage[i] == bitmapId) return static_cast<int>(i + 1);
  return 0;
}

const std::vector<uint32_t>& FaceplateStringIds() {
  // Built once on first call and sorted ascending, so callers can search it by bisection.
  static const std::vector<uint32_t> ids = [] {
    std::vector<uint32_t> list;
    for (auto [id, layoutId] : kStringIds) list.push_back(id);
    std::sort(list.begin(), list.end());
    return list;
  }();
  return ids;
}

const std::vector<uint32_t>& FaceplateBitmapIds() {
  static const std::vector<uint32_t> ids = [] {
    std::vector<uint32_t> list(std::begin(kBitmapForImage), std::end(kBitmapForImage));
    std::sort(list.begin(), list.end());
    return list;
  }();
  return ids;
}

bool IsValidFaceplateFile(const std::string& path, bool showMessage) {
  // Faceplates lie in the user's folder: anything there that is no regular file (a FIFO would
  // keep the open waiting for a writer) is refused at once.
  foundation::CFileIO file;
  // A path that cannot be opened as a regular file fails silently; the message is only for a file
  // that opened.
  if (file.OpenRegularForReading(path) != foundation::CFileIO::kOk) return false;
  uint8_t header[kFaceplateHeaderSize];
  size_t count = 0;
  // Valid means a full 12-byte header whose first two bytes, read big-endian, equal 2; a shorter
  // file fails.
  bool valid = file.Read(header, sizeof header, &count) == foundation::CFileIO::kOk && count == sizeof header &&
               Big16(header) == kFaceplateVersion;
  file.Close();
  if (!valid && showMessage) framework::AfxMessageBox(IDS_FACEPLATE_UNSUPPORTED);
  return valid;
}

bool CFaceplateFile::ReadAt(uint64_t offset, void* data, size_t size) {
  // Comparing size with what remains after offset cannot overflow, unlike offset + size: in a
  // 100-byte file, offset 90 with size 20 is refused because 20 exceeds the 10 bytes left.
  if (offset > m_fileSize || size > m_fileSize - offset) return false;
  if (m_file.Seek(static_cast<int64_t>(offset), SEEK_SET) != foundation::CFileIO::kOk) return false;
  size_t count = 0;
  return m_file.Read(data, size, &count) == foundation::CFileIO::kOk && count == size;
}

bool CFaceplateFile::Open(const std::string& path, bool showMessage) {
  // A file that fails the check leaves any file already open untouched; a valid one closes it
  // first, so the new file is opened twice, once to check and once to keep.
  if (!IsValidFaceplateFile(path, showMessage)) return false;
  Close();
  if (m_file.OpenRegularForReading(path) != foundation::CFileIO::kOk) return false;
  // The size comes from seeking to the end, and every later read is checked against it.
  if (m_file.Seek(0, SEEK_END) != foundation::CFileIO::kOk) return Close(), false;
  const int64_t end = m_file.Tell();
  if (end < 0) return Close(), false;
  m_fileSize = static_cast<uint64_t>(end);

  uint8_t header[kFaceplateHeaderSize];
  if (!ReadAt(0, header, sizeof header)) return Close(), false;
  // Bytes 8 to 11 give the entry count; bytes 0-1 and 2-3 hold the versions and 4-7 the reserved
  // word.
  const uint32_t count = Big32(header + 8);
  // The whole table must lie in the file before any of it is believed.
  if (kFaceplateHeaderSize + uint64_t{kFaceplateEntrySize} * count > m_fileSize) return Close(), false;
  std::vector<uint8_t> table(size_t{kFaceplateEntrySize} * count);
  if (!ReadAt(kFaceplateHeaderSize, table.data(), table.size())) return Close(), false;

  m_fileName = LastComponent(path);
  m_version = Big16(header);
  m_secondVersion = Big16(header + 2);
  m_reserved = Big32(header + 4);
  m_entries.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    // Each 12-byte record holds id, type, size and offset at bytes 0, 2, 4 and 8.
    const uint8_t* record = table.data() + size_t{kFaceplateEntrySize} * i;
    m_entries[i] = {Big16(record), Big16(record + 2), Big32(record + 4), Big32(record + 8)};
  }

  std::vector<uint8_t> layout;
  // A missing or unreadable layout returns false only after the entries are stored, with the file
  // kept open.
  if (!ReadEntryData(0, layout)) return false;
  m_layout.Parse(reinterpret_cast<const char*>(layout.data()), layout.size());
  return true;
}

bool CFaceplateFile::EntriesLieInFile() const {
  // The sum is taken in 64 bits so an offset near 4 GiB plus a size cannot wrap below the file
  // size.
  return std::all_of(m_entries.begin(), m_entries.end(),
                     [this](const FaceplateEntry& entry) { return uint64_t{entry.offset} + entry.size <= m_fileSize; });
}

void CFaceplateFile::Close() {
  m_file.Close();
  m_fileSize = 0;
  m_fileName.clear();
  m_entries.clear();
  m_layout.Clear();
}

bool CFaceplateFile::ReadEntryData(uint16_t id, std::vector<uint8_t>& data) {
  // Emptied first, so data is empty on every failure.
  data.clear();
  if (!m_file.IsOpen()) return false;
  // Only the first entry with the id counts; any later duplicate is never read.
  auto entry = std::find_if(m_entries.begin(), m_entries.end(), [id](const FaceplateEntry& e) { return e.id == id; });
  // The size cap is applied before resizing, so a record claiming gigabytes allocates nothing.
  if (entry == m_entries.end() || entry->size > kMaxFaceplateEntryData) return false;
  if (uint64_t{entry->offset} + entry->size > m_fileSize) return false;
  data.resize(entry->size);
  if (!ReadAt(entry->offset, data.data(), data.size())) return data.clear(), false;
  return true;
}

bool CFaceplateFile::GetName(std::string& name) const {
  // The name is the text row with layout id 101.
  const FaceplateLayoutRow* row = m_layout.Find(kLayoutName, kLayoutText);
  if (!row) return false;
  name = row->text;
  return true;
}

bool CFaceplateFile::GetString(std::string& text, uint32_t stringId) const {
  const int layoutId = FaceplateLayoutIdForString(stringId);
  if (layoutId == 0) return false;
  const FaceplateLayoutRow* row = m_layout.Find(layoutId, kLayoutText, kLayoutAttribute);
  if (!row) return false;
  text = row->text;
  return true;
}

int CFaceplateFile::LoadString(uint32_t stringId, char* buffer, size_t size) const {
  std::string text;
  if (!GetString(text, stringId)) return 0;
  // Without a buffer the answer is the size a buffer needs: "abc" gives 4.
  if (!buffer) return static_cast<int>(text.size() + 1);
  return CopyTextCut(text, buffer, size);
}

int CopyTextCut(std::string_view text, char* buffer, size_t size) {
  // A zero-sized buffer gets nothing written; size 1 gets only the terminator and returns 0.
  if (!buffer || size == 0) return 0;
  // A cut inside a character would leave a broken one, which the window shows as a stray mark.
  const size_t copied = platform::AnsiCutLength(text, size - 1);
  // copied is at most size - 1, so the terminator always fits.
  std::copy_n(text.data(), copied, buffer);
  buffer[copied] = '\0';
  return static_cast<int>(copied);
}

std::unique_ptr<framework::CBitmap> CFaceplateFile::LoadBitmap(uint32_t bitmapId, framework::CDC* dc,
                                                               framework::CPalette* palette, bool* transparent,
                                                               framework::COLORREF* transparentColor) {
  const int imageId = FaceplateImageIdForBitmap(bitmapId);
  std::vector<uint8_t> data;
  // A bitmap with no image id, or whose entry is absent or unreadable, gives null.
  if (imageId == 0 || !ReadEntryData(static_cast<uint16_t>(imageId), data)) return nullptr;
  CGifImage image(data.data(), data.size());
  const int width = image.GetWidth(), height = image.GetHeight();
  // The product is taken in 64 bits: 1024 x 1024 is exactly 2^20 and passes, 2048 x 513 exceeds
  // it, and any side over 2048 fails on its own.
  if (width > kLargestFaceplateBitmapSide || height > kLargestFaceplateBitmapSide ||
      int64_t{width} * height > kLargestFaceplateBitmapPixels)
    return nullptr;
  constexpr int kFaceplatePaletteFlags = 2;
  return image.CreateBitmap(dc, kFaceplatePaletteFlags, palette, transparent, transparentColor);
}

}  // namespace app
