// Any bytes as a faceplate file: Open, the name, every program string id, LoadString with a
// short buffer and LoadBitmap of every mapped id. Every answer must fit what was read.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/faceplate/faceplate_file.h"

namespace {

// The reader works on files: one per process, rewritten for each input, removed at exit.
struct InputFile {
  std::string path = "/tmp/fpt_open_fuzz_" + std::to_string(getpid()) + ".fpt";
  ~InputFile() { std::remove(path.c_str()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const InputFile input;
  const std::string& path = input.path;
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return 0;
  if (size && std::fwrite(data, 1, size, out) != size) std::abort();
  std::fclose(out);

  app::CFaceplateFile file;
  file.Open(path, false);
  std::string text;
  if (file.GetName(text) && text.size() > size) std::abort();
  for (uint32_t id : app::FaceplateStringIds()) {
    if (file.GetString(text, id) && text.size() > size) std::abort();
    char small[4];
    if (file.LoadString(id, small, sizeof small) > 3) std::abort();
  }
  framework::CScreenDC screen;
  for (uint32_t id : app::FaceplateBitmapIds()) {
    bool transparent = false;
    framework::COLORREF key = 0;
    auto bitmap = file.LoadBitmap(id, &screen, nullptr, &transparent, &key);
    (void)bitmap;
  }
  file.Close();
  return 0;
}
