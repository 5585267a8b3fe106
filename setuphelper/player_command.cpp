#include "setuphelper/player_command.h"

#include <algorithm>
#include <cctype>

namespace setuphelper {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

}  // namespace

std::string CommandProgram(std::string_view command) {
  size_t start = 0;
  while (start < command.size() && IsBlank(command[start])) ++start;
  if (start < command.size() && command[start] == '"') {
    for (size_t at = start + 1; at < command.size(); ++at) {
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

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

bool IsPlayerCommand(std::string_view command) {
  const std::string program = CommandProgram(command);
  const size_t slash = program.find_last_of("/\\");
  const std::string name = Lower(slash == std::string::npos ? program : program.substr(slash + 1));
  return name == "tavoroplayer" || name == "tavoroplayer.exe";
}

}  // namespace setuphelper
