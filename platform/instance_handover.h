#pragma once
// The hand-over file through which a later start of a single-instance program passes its
// command line to the running one. It lives in the runtime folder (NamedMutex::RuntimeFolder),
// which must be a folder of this user that no one else can enter (mode 0700); it is written to
// a temporary file and renamed into place, so the reader sees the old text or the whole new
// one, and it is read without following a link and with a bound on its length.
#include <optional>
#include <string>

namespace platform {

// The longest hand-over text that is taken; a longer one is refused whole, since a cut path
// would name another file.
inline constexpr size_t kHandOverMaxText = 249;

// The hand-over file of that name.
std::string HandOverFilePath(const std::string& name);
// Replaces the hand-over file's text; false when the folder is unsafe or the write failed.
bool WriteHandOver(const std::string& name, const std::string& text);
// Reads the text and deletes the file. Nothing when the file is missing, is not a plain file of
// this user (a link is never followed), or holds more than kHandOverMaxText bytes.
std::optional<std::string> TakeHandOver(const std::string& name);

}  // namespace platform
