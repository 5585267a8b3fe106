// The input is a whole track-link document. Reading it, reading each track, splitting their
// locators and building the song list from it keep every text inside its field. The input is
// also handed to both locator parsers as it stands.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/support/scratch_folder.h"
#include "media/launch_file.h"
#include "media/song_list.h"
#include "media/stream_locator.h"

namespace {

// Aborts when the field's N bytes hold no NUL; N comes from the array type, so the whole field is
// scanned.
template <size_t N>
void CheckTerminated(const char (&field)[N]) {
  if (strnlen(field, N) == N) std::abort();
}

// Runs both parsers in both download modes on one reused locator, and checks its fields only when
// a parser returns 1.
void ParseLocators(std::string_view text) {
  media::StreamLocator locator;
  for (bool download : {false, true}) {
    if (media::ParseStreamLocator(text, download, locator) == 1) {
      CheckTerminated(locator.host);
      CheckTerminated(locator.media_name);
      // The stored length must equal the text's length up to its first NUL.
      if (locator.media_name_length != strlen(locator.media_name)) std::abort();
    }
    if (media::ParseProxiedStreamLocator(text, download, locator) == 1) {
      CheckTerminated(locator.proxy_url);
      CheckTerminated(locator.server_host);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ParseLocators(std::string_view(reinterpret_cast<const char*>(data), size));

  // The path is worked out once per process, and the file is rewritten for each input.
  static const std::string path = fuzzsupport::ScratchPath("link.qvv");
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  // An empty input counts as written, since fwrite of zero bytes returns 0.
  const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  std::fclose(file);
  if (!written) return 0;

  media::CLaunchFile document;
  if (document.Read(path)) {
    // At most 200 tracks are read, whatever count the document gives.
    const int tracks = std::min(document.GetTrackCount(), 200);
    for (int i = 0; i < tracks; ++i) {
      media::LaunchTrack track;
      document.ReadTrack(i, track);
      CheckTerminated(track.url);
      CheckTerminated(track.proxy);
      CheckTerminated(track.title);
      CheckTerminated(track.action);
      ParseLocators(track.url);
      ParseLocators(track.proxy);
    }
    media::CSongList list;
    list.LoadFromLinkFile(document);
    // The list must hold one entry per track, checked against the full count rather than the 200
    // cap.
    if (list.GetCount() != document.GetTrackCount()) std::abort();
    for (int i = 0; i < std::min(list.GetCount(), 200); ++i) {
      media::songlist_entry entry;
      list.GetEntry(i, entry);
      CheckTerminated(entry.blob);
    }
  }
  std::remove(path.c_str());
  return 0;
}
