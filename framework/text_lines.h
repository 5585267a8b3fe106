#pragma once
// Breaking text into the lines that DrawText draws.
#include <functional>
#include <string>
#include <vector>

namespace framework {

// The lines of text: "\n" (or "\r\n") ends a line unless singleLine; with wordBreak a line ends
// before a word that would pass width, and a word wider than width on its own is cut at the
// last character that fits (at least one character per line). measure gives a text's width.
std::vector<std::string> BreakTextLines(const std::string& text, int width, bool singleLine, bool wordBreak,
                                        const std::function<int(const std::string&)>& measure);

}  // namespace framework
