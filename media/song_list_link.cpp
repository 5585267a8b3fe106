// CSongList built from a track-link document: one remote entry per track.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "foundation/user_texts.h"
#include "media/launch_file.h"
#include "media/song_list.h"
#include "media/text_field.h"
#include "platform/ansi_text.h"

namespace media {
namespace {

constexpr size_t kLinkNameLength = 63;

// A field whose first byte is NUL reads as empty and yields the fallback.
template <size_t N>
std::string_view TextOr(const char (&field)[N], std::string_view fallback) {
  const std::string_view text = FieldText(field);
  return text.empty() ? fallback : text;
}

}  // namespace

void CSongList::LoadFromLinkFile(const CLaunchFile& document) {
  const int tracks = document.GetTrackCount();
  // Reset sizes the list for the document's tracks before any entry is built; all entries then go
  // in with one InsertTexts call at index 0.
  Reset(tracks);
  // Cut at a character's end: a title of letters beyond ASCII keeps no half letter.
  const std::string& title = document.GetTitle();
  std::string name = title.substr(0, platform::AnsiCutLength(title, kLinkNameLength));
  while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
  SetName(name);

  const std::string remoteFile = foundation::LoadUserText(foundation::kIdsRemoteFile);
  std::vector<std::string> texts;
  // A negative track count reserves nothing, and the loop below then runs no times.
  texts.reserve(static_cast<size_t>(std::max(tracks, 0)));
  for (int i = 0; i < tracks; ++i) {
    LaunchTrack track;
    document.ReadTrack(i, track);
    std::string text = "remote|";
    AppendEntryField(text, FieldText(track.url));
    AppendEntryField(text, TextOr(track.title, remoteFile));
    AppendEntryField(text, TextOr(track.artist, "Artist Unknown"));
    AppendEntryField(text, TextOr(track.album, "Album Unknown"));
    AppendEntryNumber(text, track.duration);
    AppendEntryField(text, FieldText(track.genre));
    AppendEntryField(text, FieldText(track.action));
    // The version field follows the list's own version: remote entries carry the unknown volume
    // name and the empty extra text.
    AppendVersionField(text, GetVersion(), kVolumeNameUnknown, kEmptyExtra);
    const std::string_view proxy = FieldText(track.proxy);
    // Only a track with a proxy gets a blob count of 1 and the proxy as its blob. Without one, the
    // closing "0" is itself read as a blob count of 0, so the entry still unpacks whole.
    if (!proxy.empty()) {
      AppendEntryNumber(text, 1);
      AppendEntryField(text, proxy);
    }
    text += '0';
    texts.push_back(std::move(text));
  }
  InsertTexts(0, std::move(texts));
}

}  // namespace media
