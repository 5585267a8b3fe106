#pragma once
// String-table texts and user messages for the layers below the framework. The framework owns
// the string tables (resources/*.rc) and the message boxes; each program installs a text source
// and a message sink at start-up (app/program_texts/program_texts.h), so that code here names a text
// or a message by its id and never shows a window itself. A program without windows installs a
// sink that writes to standard error.
#include <functional>
#include <string>
#include <vector>

namespace foundation {

// Ids of the string-table texts that the layers below the framework use.
enum UserTextId : unsigned {
  kIdsObsoleteTrackList = 130,        // "This Track List file is obsolete and cannot be opened."
  kIdsFaceplateFolderFailed = 1394,   // "Error attempting to create new faceplate directory %1"
  kIdsRemoteFile = 1416,              // "Remote File"
  kIdsGenreUnknown = 2032,            // "Genre Unknown"
  kIdsTitleUnknown = 3024,            // "Title Unknown"
  kIdsArtistUnknown = 3025,           // "Artist Unknown"
  kIdsAlbumUnknown = 3026,            // "Album Unknown"
  kIdsMissingFile = 3038,             // "Missing File"
  kIdsLinkMajorVersion = 3063,        // "1"
  kIdsLinkMinorVersion = 3064,        // "0"
  kIdsApplicationTitle = 57344,       // "Tavoro MusicPlayer"
};

// A message for the user: the string-table text of stringId with %1 and %2 replaced. A message
// whose text is not in the string table has stringId 0 and the text as its one argument
// (PlainUserMessage).
struct UserMessage {
  unsigned stringId = 0;
  std::vector<std::string> arguments;
};

inline UserMessage PlainUserMessage(std::string text) { return UserMessage{0, {std::move(text)}}; }

using UserTextSource = std::function<std::string(unsigned id)>;
using UserMessageSink = std::function<void(const UserMessage&)>;

// The text of a string-table id; empty for an unknown id or before a source is installed.
std::string LoadUserText(unsigned id);
// The message's text with its arguments in place of %1, %2.
std::string FormatUserMessage(const UserMessage& message);
// Hands the message to the installed sink; without one it goes to standard error.
void ShowUserMessage(const UserMessage& message);

// Installed once at start-up, before other threads run; an empty function restores the default.
void SetUserTextSource(UserTextSource source);
void SetUserMessageSink(UserMessageSink sink);

}  // namespace foundation
