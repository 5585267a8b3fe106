#pragma once
// Test helper: the lines a shell command prints on its standard output, without their line
// ends, for comparing the product with a system tool.
#include <cstdio>
#include <string>
#include <vector>

namespace testsupport {

inline std::vector<std::string> CommandOutputLines(const std::string& command) {
  std::vector<std::string> lines;
  FILE* pipe = popen(command.c_str(), "r");
  char line[4096];
  while (pipe && std::fgets(line, sizeof line, pipe)) {
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    lines.push_back(text);
  }
  if (pipe) pclose(pipe);
  return lines;
}

}  // namespace testsupport
