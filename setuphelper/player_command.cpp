/*
 * Takes the first token of a command line, quoted or not, and tells whether its file name,
 * lowercased, is one of two fixed names.
 */
#include "setuphelper/player_command.h"

#include "platform/ascii_case.h"

namespace setuphelper {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string CommandProgram(std::string_view command) {
  size_t start = 0;
  while (start < command.size() && IsBlank(command[start])) ++start;
  if (start < command.size() && command[start] == '"') {
    for (size_t at = start + 1; at < command.size(); ++at) {
      // A quote followed by anything other than a blank stays part of the path; "\"/opt/p q/run\"
      // -x" gives "/opt/p q/run".
      if (command[at] == '"' && (at + 1 == command.size() || IsBlank(command[at + 1]))) {
        return std::string(command.substr(start + 1, at - start - 1));
      }
    }
    // No closing quote: the rest of the line is the program.
    return std::string(command.substr(start + 1));
  }
  size_t end = start;
  while (end < command.size() && !IsBlank(command[end])) ++end;
  return std::string(command.substr(start, end - start));
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) { return platform::EqualsIgnoringAsciiCase(a, b); }

bool IsPlayerCommand(std::string_view command) {
  const std::string program = CommandProgram(command);
  // Both separators are searched, so "C:\\Apps\\X.EXE" and "/usr/bin/x.exe" both reduce to
  // "x.exe".
  const size_t slash = program.find_last_of("/\\");
  const std::string name = platform::LowerAscii(slash == std::string::npos ? program : program.substr(slash + 1));
  return name == "tavoroplayer" || name == "tavoroplayer.exe";
}

}  // namespace setuphelper
