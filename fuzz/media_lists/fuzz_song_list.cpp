// The input is a whole song-list file. A load either refuses it or gives entries that unpack
// within their fields; a loaded list saves and loads again to the same entries. The input is
// also unpacked as one entry text in each version, and a complete unpack of a text without NUL
// bytes packs and unpacks again to the same text.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/user_texts.h"
#include "fuzz/support/scratch_folder.h"
#include "media/song_list.h"

namespace {

std::string TempPath(const char* tag) { return fuzzsupport::ScratchPath(std::string(tag) + ".qsl"); }

bool WriteInput(const std::string& path, const uint8_t* data, size_t size) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  std::fclose(file);
  return written;
}

void CheckTerminated(const media::songlist_entry& e) {
  if (strnlen(e.path, sizeof(e.path)) == sizeof(e.path) || strnlen(e.title, sizeof(e.title)) == sizeof(e.title) ||
      strnlen(e.blob, sizeof(e.blob)) == sizeof(e.blob) || strnlen(e.extra, sizeof(e.extra)) == sizeof(e.extra)) {
    std::abort();
  }
}

void CheckEntryText(std::string_view text) {
  // A NUL inside a field ends that field's text in the record, so only NUL-free texts repack.
  if (text.find('\0') != std::string_view::npos) return;
  for (int version : {3, 4, 5}) {
    media::songlist_entry first;
    if (media::UnpackSongListEntry(text, version, first) != 1) continue;
    CheckTerminated(first);
    const std::string packed = media::PackSongListEntry(first, version);
    media::songlist_entry second;
    media::UnpackSongListEntry(packed, version, second);
    if (media::PackSongListEntry(second, version) != packed) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (foundation::SetUserMessageSink([](const foundation::UserMessage&) {}), true);
  (void)quiet;
  CheckEntryText(std::string_view(reinterpret_cast<const char*>(data), size));

  const std::string input = TempPath("in");
  if (!WriteInput(input, data, size)) return 0;
  media::CSongList list;
  const int result = list.Load(input);
  for (int i = 0; i < list.GetCount(); ++i) {
    media::songlist_entry entry;
    list.GetEntry(i, entry);
    CheckTerminated(entry);
  }
  if (result == 0) {
    const std::string saved = TempPath("out");
    if (list.Save(&saved) == 0) {
      media::CSongList again;
      if (again.Load(saved) != 0 || again.GetCount() != list.GetCount()) std::abort();
      for (int i = 0; i < list.GetCount(); ++i) {
        if (again.GetEntryText(i) != list.GetEntryText(i)) std::abort();
      }
    }
    std::remove(saved.c_str());
  }
  std::remove(input.c_str());
  return 0;
}
