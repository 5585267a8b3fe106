#pragma once
// What trackinfo prints for one file: a JSON object with "path", "kind" and "result", and what
// the player read from the file. The kind follows the extension, in any case.
#include <string>

namespace tools {

// One line of JSON, without the line end.
std::string ReportFile(const std::string& path);
// The report of a name the code page cannot hold: no kind, result 1 (the file is not read).
std::string ReportUnheldName(const std::string& path);

}  // namespace tools
