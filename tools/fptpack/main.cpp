// fptpack -o OUT.fpt LAYOUT.txt [ID=IMAGE.gif ...]
// Writes a faceplate file: header 2, 0, 0, count; entry 0 holds the layout file's bytes, then
// each image under its id (1 to 46) with type 0; the data follows the table in table order.
// An id out of range or given twice, an image that does not decode or an entry larger than the
// reader accepts gives a message and status 1.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "faceplate/faceplate_file.h"
#include "faceplate/gif_image.h"
#include "platform/ansi_text.h"
#include "platform/file_system.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "fptpack: %s\n", message.c_str());
  return 1;
}

// One table record: id 0 for the layout, 1 to 46 for images, with the bytes written unchanged.
struct Entry {
  uint16_t id;
  std::vector<uint8_t> data;
};

// False when the file cannot be opened or a read sets badbit; an empty file gives empty data and
// true.
bool ReadWhole(const std::string& path, std::vector<uint8_t>& data) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Big-endian, high byte first: 0x1234 is written as 0x12, 0x34, and only the low 16 bits of v
// count.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

// Two big-endian halves, high half first: 0x00010002 is written as 00 01 00 02.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v >> 16);
  Put16(out, v & 0xFFFF);
}

// "ID=PATH" with ID 1 to 46.
bool ParseImageArgument(const std::string& argument, uint16_t& id, std::string& path) {
  const size_t equals = argument.find('=');
  // An empty number before '=' is refused here; an empty path after it makes ReadWhole fail later.
  if (equals == std::string::npos || equals == 0) return false;
  const std::string number = argument.substr(0, equals);
  char* end = nullptr;
  const unsigned long value = std::strtoul(number.c_str(), &end, 10);
  // strtoul must use up the whole number, so "5x", "0" and "47" fail, and "-1" wraps to a value
  // above 46.
  if (*end != '\0' || value < 1 || value > 46) return false;
  id = static_cast<uint16_t>(value);
  path = argument.substr(equals + 1);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() < 3 || args[0] != "-o") return Fail("usage: fptpack -o OUT.fpt LAYOUT.txt [ID=IMAGE.gif ...]");
  const std::string& outPath = args[1];

  // Entry 0 always holds the layout; images follow in argument order.
  std::vector<Entry> entries(1, Entry{0, {}});
  if (!ReadWhole(args[2], entries[0].data)) return Fail(args[2] + ": cannot read");
  std::set<uint16_t> ids;
  for (size_t i = 3; i < args.size(); ++i) {
    Entry entry{0, {}};
    std::string path;
    if (!ParseImageArgument(args[i], entry.id, path)) return Fail(args[i] + ": wants ID=IMAGE.gif with ID 1 to 46");
    if (!ids.insert(entry.id).second) return Fail(args[i] + ": image " + std::to_string(entry.id) + " given twice");
    if (!ReadWhole(path, entry.data)) return Fail(path + ": cannot read");
    app::CGifImage image(entry.data.data(), entry.data.size());
    // Decoding each image here stops the run on a broken GIF before anything is written.
    if (!image.IsValid() || !image.Decode()) return Fail(path + ": not a GIF image that decodes");
    entries.push_back(std::move(entry));
  }

  std::vector<uint8_t> out;
  // Header fields are 16, 16, 32 and 32 bits: version, a zero second version, a zero reserved
  // word, then the entry count.
  Put16(out, app::kFaceplateVersion);
  Put16(out, 0);
  Put32(out, 0);
  Put32(out, static_cast<uint32_t>(entries.size()));
  // Data starts after the header and the whole table, and each offset adds the sizes before it:
  // with two entries the first data lies at header size plus twice the entry size. The 64-bit sum
  // does not wrap before the narrowing cast.
  uint64_t offset = app::kFaceplateHeaderSize + app::kFaceplateEntrySize * entries.size();
  for (const Entry& entry : entries) {
    // Checked while the table is built, so an oversized entry ends the run with nothing written.
    if (entry.data.size() > app::kMaxFaceplateEntryData)
      return Fail("entry " + std::to_string(entry.id) + " is larger than a faceplate entry may be");
    Put16(out, entry.id);
    Put16(out, 0);
    Put32(out, static_cast<uint32_t>(entry.data.size()));
    Put32(out, static_cast<uint32_t>(offset));
    offset += entry.data.size();
  }
  // Data goes in table order, matching the offsets computed above.
  for (const Entry& entry : entries) out.insert(out.end(), entry.data.begin(), entry.data.end());

  // The whole file is built in memory and handed over in one call.
  if (!platform::ReplaceFileContents(platform::PathFromFileSystem(outPath), std::string_view(reinterpret_cast<const char*>(out.data()), out.size())))
    return Fail(outPath + ": cannot write");
  return 0;
}
