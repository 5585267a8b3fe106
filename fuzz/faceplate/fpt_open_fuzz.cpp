// Any bytes as a faceplate file: Open, the name, every program string id, LoadString with a
// short buffer and LoadBitmap of every mapped id. Every answer must fit what was read.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "faceplate/faceplate_file.h"
#include "fuzz/support/scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The reader works on files: one per process, rewritten for each input.
  static const std::string path = fuzzsupport::ScratchPath("input.fpt");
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
