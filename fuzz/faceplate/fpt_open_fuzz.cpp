// Any bytes as a faceplate file: Open, the name, every program string id, LoadString with a
// short buffer and LoadBitmap of every mapped id. Every answer must fit what was read, and a cut
// text must end on a whole character.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "faceplate/faceplate_file.h"
#include "fuzz/support/scratch_folder.h"
#include "platform/ansi_text.h"

// Texts as on a current desktop, in UTF-8, where a cut can fall inside a character.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("LC_ALL", "C.UTF-8", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The reader works on files: one per process, rewritten for each input.
  static const std::string path = fuzzsupport::ScratchPath("input.fpt");
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return 0;
  if (size && std::fwrite(data, 1, size, out) != size) std::abort();
  std::fclose(out);

  app::CFaceplateFile file;
  file.Open(path, false);
  // A Mac name's byte becomes a character of the code page, at most three bytes of UTF-8.
  constexpr size_t kMostBytesPerByte = 3;
  std::string text;
  if (file.GetName(text) && text.size() > kMostBytesPerByte * size) std::abort();
  for (uint32_t id : app::FaceplateStringIds()) {
    const bool found = file.GetString(text, id);
    if (found && text.size() > kMostBytesPerByte * size) std::abort();
    char small[4];
    const int copied = file.LoadString(id, small, sizeof small);
    if (copied < 0 || copied > 3 || (copied > 0 && !found)) std::abort();
    if (found && (static_cast<size_t>(copied) != platform::AnsiCutLength(text, 3) || text.compare(0, copied, small) != 0))
      std::abort();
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
