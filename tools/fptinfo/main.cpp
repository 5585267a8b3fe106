// fptinfo FILE                     prints what the faceplate reader makes of FILE
// fptinfo FILE BITMAP-ID OUT.ppm   writes that program bitmap as the reader gives it
// Lines: "header VERSION SECOND RESERVED COUNT", "entry ID TYPE SIZE OFFSET" per record,
// "name TEXT", "row ID TYPE TEXT" per layout row, "string ID TEXT" per answered program string
// id and "bitmap ID WxH[ transparent R,G,B]" per answered program bitmap id, ids ascending.
// Status 0 when the file opened, 2 when its entries were read but it has no usable layout,
// else 1 with a message.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "faceplate/faceplate_file.h"
#include "tools/common/bitmap_ppm.h"
#include "tools/common/standard_output.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "fptinfo: %s\n", message.c_str());
  return 1;
}

// Texts as held, with control bytes and the backslash escaped so that a line stays a line.
std::string Escaped(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char hex[5];
          std::snprintf(hex, sizeof hex, "\\x%02X", c);
          out += hex;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

void PrintFile(app::CFaceplateFile& file) {
  std::printf("header %u %u %u %zu\n", file.Version(), file.SecondVersion(), file.Reserved(), file.Entries().size());
  for (const auto& entry : file.Entries()) std::printf("entry %u %u %u %u\n", entry.id, entry.type, entry.size, entry.offset);
  std::string text;
  if (file.GetName(text)) std::printf("name %s\n", Escaped(text).c_str());
  for (const auto& row : file.Rows()) std::printf("row %d %d %s\n", row.id, row.type, Escaped(row.text).c_str());
  for (uint32_t id : app::FaceplateStringIds())
    if (file.GetString(text, id)) std::printf("string %u %s\n", id, Escaped(text).c_str());
  framework::CScreenDC screen;
  for (uint32_t id : app::FaceplateBitmapIds()) {
    bool transparent = false;
    framework::COLORREF key = 0;
    auto bitmap = file.LoadBitmap(id, &screen, nullptr, &transparent, &key);
    if (!bitmap) continue;
    const framework::CSize size = bitmap->GetSize();
    std::printf("bitmap %u %dx%d", id, size.cx, size.cy);
    if (transparent)
      std::printf(" transparent %d,%d,%d", framework::GetRValue(key), framework::GetGValue(key), framework::GetBValue(key));
    std::printf("\n");
  }
}

bool ParseId(const std::string& text, uint32_t& id) {
  char* end = nullptr;
  const unsigned long value = std::strtoul(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value > 0xFFFF) return false;
  id = static_cast<uint32_t>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() != 1 && args.size() != 3) return Fail("usage: fptinfo FILE [BITMAP-ID OUT.ppm]");
  uint32_t bitmapId = 0;
  if (args.size() == 3 && !ParseId(args[1], bitmapId)) return Fail(args[1] + ": not a bitmap id");

  app::CFaceplateFile file;
  const bool opened = file.Open(args[0], false);
  if (!file.IsOpen()) return Fail(args[0] + ": not a faceplate file this program reads");

  if (args.size() == 3) {
    framework::CScreenDC screen;
    auto bitmap = file.LoadBitmap(bitmapId, &screen, nullptr, nullptr, nullptr);
    if (!bitmap) return Fail(args[0] + ": no image for bitmap " + args[1]);
    if (!tools::WriteBitmapPpm(args[2], *bitmap)) return Fail(args[2] + ": cannot write");
    return 0;
  }
  PrintFile(file);
  if (!opened) {
    std::fflush(stdout);
    std::fprintf(stderr, "fptinfo: %s: no usable layout text\n", args[0].c_str());
  }
  return tools::FinishStandardOutput("fptinfo", opened ? 0 : 2);
}
