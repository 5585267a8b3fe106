#include "foundation/user_texts.h"

#include <cstdio>
#include <utility>

namespace foundation {
namespace {

struct BuiltInText {
  unsigned id;
  const char* text;
};

// The texts of the ids above, for programs that run without the framework's string tables.
constexpr BuiltInText kBuiltInTexts[] = {
    {kIdsObsoleteTrackList, "This Track List file is obsolete and cannot be opened."},
    {kIdsFaceplateFolderFailed, "Error attempting to create new faceplate directory %1"},
    {kIdsRemoteFile, "Remote File"},
    {kIdsGenreUnknown, "Genre Unknown"},
    {kIdsTitleUnknown, "Title Unknown"},
    {kIdsArtistUnknown, "Artist Unknown"},
    {kIdsAlbumUnknown, "Album Unknown"},
    {kIdsMissingFile, "Missing File"},
    {kIdsLinkMajorVersion, "1"},
    {kIdsLinkMinorVersion, "0"},
    {kIdsApplicationTitle, "Tavoro MusicPlayer"},
};

UserTextSource& TextSource() {
  static UserTextSource source;
  return source;
}

UserMessageSink& MessageSink() {
  static UserMessageSink sink;
  return sink;
}

}  // namespace

std::string LoadUserText(unsigned id) {
  if (TextSource()) return TextSource()(id);
  for (const BuiltInText& entry : kBuiltInTexts) {
    if (entry.id == id) return entry.text;
  }
  return {};
}

std::string FormatUserMessage(const UserMessage& message) {
  const std::string pattern = LoadUserText(message.stringId);
  std::string text;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
    if (pattern[i] == '%' && next >= '1' && next <= '9') {
      const size_t index = static_cast<size_t>(next - '1');
      if (index < message.arguments.size()) text += message.arguments[index];
      ++i;
    } else {
      text += pattern[i];
    }
  }
  return text;
}

void ShowUserMessage(const UserMessage& message) {
  if (MessageSink()) {
    MessageSink()(message);
    return;
  }
  std::fprintf(stderr, "%s\n", FormatUserMessage(message).c_str());
}

void SetUserTextSource(UserTextSource source) { TextSource() = std::move(source); }
void SetUserMessageSink(UserMessageSink sink) { MessageSink() = std::move(sink); }

}  // namespace foundation
