#pragma once
// The temporary files through which ReplaceFileContents writes, and their removal once the
// writer that made one is gone. A temporary file is named "<name>.tavoro-tmp-<pid>-XXXXXX":
// a mark no person would choose and the id of the writing process. Only names of that form are
// removed, and only when no process of that id lives: a write in progress, in this process or
// another, keeps its file whatever lock its writer holds, and a user's "<name>.backup" is never
// taken for a leftover.
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform {

inline constexpr std::string_view kTemporaryFileMark = ".tavoro-tmp-";

// The mkstemp template of this process's temporary file beside path (a file system path). A
// name too long to take the mark is cut (at a letter's start) so that the whole stays a name the
// file system takes.
std::string TemporaryFileTemplate(const std::string& path);
// The target name a temporary file of name says: name itself, or its cut form when it is long.
std::string TemporaryTargetName(std::string_view name);
// Creates this process's new temporary file beside path (a file system path), open for reading
// and writing, with the permissions the user's new files get (0666 less the umask), and names it
// in temporary; -1, errno set, when none could be made.
int CreateTemporaryFile(const std::string& path, std::string& temporary);

// What a temporary file's name tells: the name of the file it was to replace and its writer.
struct TemporaryFileName {
  std::string target;
  pid_t writer = 0;
};
// Nothing when name is not a temporary file's name of the form above.
std::optional<TemporaryFileName> ParseTemporaryFileName(std::string_view name);

}  // namespace platform
