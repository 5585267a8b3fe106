/*
 * Turns a ResourceSet into bytes and back. The bytes are a header (four fixed bytes, a version and
 * a record count) followed by one record per resource: kind, id and a length-prefixed payload.
 * Writer appends little-endian values. Reader reads them and turns any overrun into a sticky
 * failure that yields zeros. Each kind's writer and reader go field for field in the same order,
 * and reading checks that every payload is used up exactly, so a change to one side needs the same
 * change on the other.
 */
#include <cstring>

#include "framework/resource/resource_types.h"

namespace framework {

namespace {

// These bytes are checked before anything else is read.
constexpr char kMagic[4] = {'T', 'V', 'R', 'S'};
constexpr uint32_t kVersion = 1;
// Menus nest popups in popups; deeper than this is no menu anyone writes, and the bound keeps
// a crafted binary from exhausting the stack.
constexpr int kDeepestMenu = 16;

// U32(0x01020304) appends 04 03 02 01; texts and byte runs go as a U32 length followed by the
// bytes, with no terminator.
class Writer {
 public:
  void U8(uint8_t v) { m_bytes.push_back(v); }
  void U16(uint16_t v) { for (int i = 0; i < 2; ++i) U8(static_cast<uint8_t>(v >> (8 * i))); }
  void U32(uint32_t v) { for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i))); }
  void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void Text(const std::string& s) { Bytes(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }
  void Bytes(const uint8_t* data, size_t size) {
    U32(static_cast<uint32_t>(size));
    m_bytes.insert(m_bytes.end(), data, data + size);
  }
  void Bytes(const std::vector<uint8_t>& data) { Bytes(data.data(), data.size()); }
  std::vector<uint8_t>& Result() { return m_bytes; }

 private:
  std::vector<uint8_t> m_bytes;
};

// Reads a payload; any read past its end sets the failure flag and yields zeros.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  // Take has already moved m_pos past the byte, so that byte sits at m_pos - 1.
  uint8_t U8() { return Take(1) ? m_data[m_pos - 1] : 0; }
  uint16_t U16() { return static_cast<uint16_t>(U8() | (U8() << 8)); }
  uint32_t U32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(U8()) << (8 * i);
    return v;
  }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  std::string Text() {
    uint32_t length = U32();
    // A text longer than what is left sets the failure and yields an empty string.
    if (!Take(length)) return {};
    return std::string(reinterpret_cast<const char*>(m_data + m_pos - length), length);
  }
  std::vector<uint8_t> Bytes() {
    uint32_t length = U32();
    if (!Take(length)) return {};
    return std::vector<uint8_t>(m_data + m_pos - length, m_data + m_pos);
  }
  // A count of items each at least minItemSize bytes long: refused when the rest cannot hold it.
  uint32_t Count(size_t minItemSize) {
    uint32_t count = U32();
    // Example: with 100 bytes left and minItemSize 14, at most 7 items fit, so a count of 8 fails
    // at once instead of looping on zero reads.
    if (count > (m_size - m_pos) / minItemSize) {
      m_failed = true;
      return 0;
    }
    return count;
  }
  bool Failed() const { return m_failed; }
  bool AtEnd() const { return m_pos == m_size; }

 private:
  bool Take(size_t n) {
    // Comparing n with what is left cannot overflow, as m_pos + n could; once the flag is set,
    // every later Take fails too.
    if (m_failed || n > m_size - m_pos) {
      m_failed = true;
      return false;
    }
    m_pos += n;
    return true;
  }
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
  bool m_failed = false;
};

void WriteMenuItems(Writer& w, const std::vector<MenuItemResource>& items) {
  w.U32(static_cast<uint32_t>(items.size()));
  for (auto& item : items) {
    w.U16(item.flags);
    w.U32(item.id);
    w.Text(item.text);
    WriteMenuItems(w, item.children);
  }
}

bool ReadMenuItems(Reader& r, std::vector<MenuItemResource>& items, int depth) {
  // The top list is depth 0, so seventeen levels are read.
  if (depth > kDeepestMenu) return false;
  // 14 is the least an item takes: flags 2, id 4, text length 4 and children count 4.
  uint32_t count = r.Count(14);
  for (uint32_t i = 0; i < count && !r.Failed(); ++i) {
    MenuItemResource item;
    item.flags = r.U16();
    item.id = r.U32();
    item.text = r.Text();
    // A failure in a nested list ends the whole read.
    if (!ReadMenuItems(r, item.children, depth + 1)) return false;
    items.push_back(std::move(item));
  }
  return !r.Failed();
}

void WriteDialog(Writer& w, const DialogResource& d) {
  // The comma operator runs left to right, so the fields are written in the order ReadDialog reads
  // them.
  w.I16(d.x), w.I16(d.y), w.I16(d.cx), w.I16(d.cy);
  w.U32(d.style), w.U32(d.exStyle);
  w.Text(d.caption);
  w.U16(d.fontSize), w.Text(d.fontFace), w.U16(d.fontWeight), w.U8(d.fontItalic);
  w.U32(d.menuId);
  w.Text(d.windowClass);
  w.U32(static_cast<uint32_t>(d.controls.size()));
  for (auto& c : d.controls) {
    w.Text(c.windowClass), w.Text(c.text);
    w.U32(static_cast<uint32_t>(c.id)), w.U32(c.style), w.U32(c.exStyle);
    w.I16(c.x), w.I16(c.y), w.I16(c.cx), w.I16(c.cy);
  }
}

DialogResource ReadDialog(Reader& r) {
  DialogResource d;
  d.x = r.I16(), d.y = r.I16(), d.cx = r.I16(), d.cy = r.I16();
  d.style = r.U32(), d.exStyle = r.U32();
  d.caption = r.Text();
  d.fontSize = r.U16(), d.fontFace = r.Text(), d.fontWeight = r.U16(), d.fontItalic = r.U8();
  d.menuId = r.U32();
  d.windowClass = r.Text();
  // 28 is two text lengths (8), then id, style and exStyle (12), then four coordinates (8).
  uint32_t count = r.Count(28);
  for (uint32_t i = 0; i < count && !r.Failed(); ++i) {
    DialogControlResource c;
    c.windowClass = r.Text(), c.text = r.Text();
    c.id = static_cast<int32_t>(r.U32()), c.style = r.U32(), c.exStyle = r.U32();
    c.x = r.I16(), c.y = r.I16(), c.cx = r.I16(), c.cy = r.I16();
    d.controls.push_back(std::move(c));
  }
  return d;
}

void WriteVersion(Writer& w, const VersionResource& v) {
  // No count goes before these parts; both sides take their number of parts from the type.
  for (uint16_t part : v.fileVersion) w.U16(part);
  for (uint16_t part : v.productVersion) w.U16(part);
  w.U32(v.fileFlagsMask), w.U32(v.fileFlags), w.U32(v.fileOs), w.U32(v.fileType), w.U32(v.fileSubtype);
  w.U32(static_cast<uint32_t>(v.stringTables.size()));
  for (auto& table : v.stringTables) {
    w.Text(table.language);
    w.U32(static_cast<uint32_t>(table.values.size()));
    for (auto& [key, value] : table.values) w.Text(key), w.Text(value);
  }
  w.U32(static_cast<uint32_t>(v.translations.size()));
  for (uint16_t t : v.translations) w.U16(t);
}

VersionResource ReadVersion(Reader& r) {
  VersionResource v;
  for (uint16_t& part : v.fileVersion) part = r.U16();
  for (uint16_t& part : v.productVersion) part = r.U16();
  v.fileFlagsMask = r.U32(), v.fileFlags = r.U32(), v.fileOs = r.U32(), v.fileType = r.U32(), v.fileSubtype = r.U32();
  // 8 is a language length plus a value count; each key and value pair below also takes at least
  // two lengths, 8 bytes.
  uint32_t tables = r.Count(8);
  for (uint32_t i = 0; i < tables && !r.Failed(); ++i) {
    VersionStringTable table;
    table.language = r.Text();
    uint32_t values = r.Count(8);
    for (uint32_t j = 0; j < values && !r.Failed(); ++j) {
      // The key is read first, on its own, because emplace_back's arguments have no fixed order of
      // evaluation and the key precedes the value.
      std::string key = r.Text();
      table.values.emplace_back(key, r.Text());
    }
    v.stringTables.push_back(std::move(table));
  }
  uint32_t translations = r.Count(2);
  for (uint32_t i = 0; i < translations && !r.Failed(); ++i) v.translations.push_back(r.U16());
  return v;
}

template <typename Map, typename WriteOne>
void WriteAll(Writer& out, ResourceKind kind, const Map& map, WriteOne writeOne) {
  for (auto& [id, value] : map) {
    // The payload is built apart, so its length is known before its bytes are written.
    Writer payload;
    writeOne(payload, value);
    out.U16(static_cast<uint16_t>(kind));
    out.U32(id);
    out.Bytes(payload.Result());
  }
}

}  // namespace

std::vector<uint8_t> SerializeResources(const ResourceSet& resources) {
  Writer out;
  for (char c : kMagic) out.U8(static_cast<uint8_t>(c));
  out.U32(kVersion);
  // One record is written for each entry of every map below, so this sum is the record count.
  out.U32(static_cast<uint32_t>(resources.strings.size() + resources.menus.size() + resources.dialogs.size() +
                                resources.accelerators.size() + resources.bitmaps.size() + resources.icons.size() +
                                resources.cursors.size() + resources.versions.size()));
  // Bitmaps, icons and cursors are stored as their bytes, unchanged.
  auto raw = [](Writer& w, const std::vector<uint8_t>& bytes) { w.Bytes(bytes); };
  WriteAll(out, ResourceKind::String, resources.strings, [](Writer& w, const std::string& s) { w.Text(s); });
  WriteAll(out, ResourceKind::Menu, resources.menus, [](Writer& w, const MenuResource& m) { WriteMenuItems(w, m.items); });
  WriteAll(out, ResourceKind::Dialog, resources.dialogs, WriteDialog);
  WriteAll(out, ResourceKind::Accelerators, resources.accelerators, [](Writer& w, const std::vector<AcceleratorResource>& table) {
    w.U32(static_cast<uint32_t>(table.size()));
    for (auto& a : table) w.U16(a.flags), w.U16(a.key), w.U32(a.command);
  });
  WriteAll(out, ResourceKind::Bitmap, resources.bitmaps, raw);
  WriteAll(out, ResourceKind::Icon, resources.icons, raw);
  WriteAll(out, ResourceKind::Cursor, resources.cursors, raw);
  WriteAll(out, ResourceKind::Version, resources.versions, WriteVersion);
  return std::move(out.Result());
}

bool DeserializeResources(const uint8_t* data, size_t size, ResourceSet& resources, std::string& error) {
  // The set is emptied first; on failure it still holds the records read before the bad one.
  resources = ResourceSet();
  // 12 bytes: the four fixed ones, the version and the count.
  if (size < 12 || std::memcmp(data, kMagic, 4) != 0) {
    error = "not a compiled resource file";
    return false;
  }
  Reader header(data + 4, 8);
  if (header.U32() != kVersion) {
    error = "compiled resources of another version";
    return false;
  }
  uint32_t count = header.U32();
  Reader records(data + 12, size - 12);
  for (uint32_t index = 0; index < count; ++index) {
    uint16_t kind = records.U16();
    uint32_t id = records.U32();
    std::vector<uint8_t> payload = records.Bytes();
    // A truncated record ends the read before its kind is acted on.
    if (records.Failed()) {
      error = "a resource record runs past the end";
      return false;
    }
    // Each payload gets its own Reader, so an overrun inside it cannot read into the next record.
    Reader r(payload.data(), payload.size());
    bool known = true;
    switch (static_cast<ResourceKind>(kind)) {
      // A later record with an id already seen replaces the earlier one here; for accelerators,
      // its entries are appended to the existing table.
      case ResourceKind::String: resources.strings[id] = r.Text(); break;
      case ResourceKind::Menu: {
        MenuResource menu;
        if (!ReadMenuItems(r, menu.items, 0)) {
          error = "menu " + std::to_string(id) + " is malformed";
          return false;
        }
        resources.menus[id] = std::move(menu);
        break;
      }
      case ResourceKind::Dialog: resources.dialogs[id] = ReadDialog(r); break;
      case ResourceKind::Accelerators: {
        auto& table = resources.accelerators[id];
        uint32_t count = r.Count(8);
        for (uint32_t i = 0; i < count && !r.Failed(); ++i) {
          AcceleratorResource a;
          a.flags = r.U16(), a.key = r.U16(), a.command = r.U32();
          table.push_back(a);
        }
        break;
      }
      case ResourceKind::Bitmap: resources.bitmaps[id] = r.Bytes(); break;
      case ResourceKind::Icon: resources.icons[id] = r.Bytes(); break;
      case ResourceKind::Cursor: resources.cursors[id] = r.Bytes(); break;
      case ResourceKind::Version: resources.versions[id] = ReadVersion(r); break;
      default: known = false;
    }
    if (!known) {
      error = "unknown resource kind " + std::to_string(kind);
      return false;
    }
    // Unused payload bytes count as malformed, just as a short payload does.
    if (r.Failed() || !r.AtEnd()) {
      error = "resource " + std::to_string(id) + " of kind " + std::to_string(kind) + " is malformed";
      return false;
    }
  }
  // The header's count must cover every record; any bytes left over fail the read.
  if (!records.AtEnd()) {
    error = "bytes after the last resource";
    return false;
  }
  return true;
}

}  // namespace framework
