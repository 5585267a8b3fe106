#pragma once
// The hand-over through which a later start of a single-instance program passes its command line
// to the running one: a queue of files in the runtime folder (NamedMutex::RuntimeFolder), which
// is a folder of this user that no one else can enter (mode 0700). Each start adds one numbered
// file, written to a temporary file and renamed into place, so that starts at once never replace
// each other's; the running program takes them oldest first, each read without following a link
// and with a bound on its length.
#include <climits>
#include <functional>
#include <optional>
#include <string>

namespace platform {

// The longest hand-over text: the longest path the system opens. A longer one is refused whole,
// since a cut path would name another file.
inline constexpr size_t kHandOverMaxText = PATH_MAX - 1;

// Adds the text to the queue of that name; false when the text is longer than kHandOverMaxText,
// the folder is unsafe or the write failed.
bool WriteHandOver(const std::string& name, const std::string& text);
// Takes the oldest text of the queue and deletes its file. Nothing when the queue is empty;
// an entry that is not a plain file of this user (a link is never followed) or holds more than
// kHandOverMaxText bytes is deleted and passed over.
std::optional<std::string> TakeHandOver(const std::string& name);
// Runs becomeFirst while no start can add to the queue of that name; when it answers true (this
// process now takes the queue), drops what the queue holds: entries written for a program that
// ended (killed, or hung and then killed) before it took them, which are not this start's to run
// (a stale "exitPlayer" would close it). A start that finds this process running adds its entry
// after the call, and it stays.
void ClaimHandOverQueue(const std::string& name, const std::function<bool()>& becomeFirst);

}  // namespace platform
