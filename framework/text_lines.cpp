/*
 * Splits text into paragraphs at each line feed, dropping a carriage return just before it. With
 * word breaking it then fills each paragraph's lines word by word, against widths from the
 * caller's measure. BreakParagraph hands any word too wide for a line of its own to CutLongWord.
 * Its cut pieces become lines, and its last piece starts the next line.
 */
#include "framework/text_lines.h"

#include "platform/ansi_text.h"

namespace framework {

namespace {

size_t CharLength(const std::string& text, size_t at) { return platform::AnsiCharLength(text, at); }

// Cuts word into pieces no wider than width, each at least one character long; the last piece
// is handed back in rest.
void CutLongWord(std::string word, int width, const std::function<int(const std::string&)>& measure,
                 std::vector<std::string>& lines, std::string& rest) {
  // With measure counting characters and width 3, "abcdefg" gives lines "abc" and "def", and "g"
  // comes back as rest.
  while (measure(word) > width) {
    size_t fit = CharLength(word, 0);
    while (fit < word.size()) {
      size_t next = fit + CharLength(word, fit);
      if (measure(word.substr(0, next)) > width) break;
      fit = next;
    }
    // A single character wider than width leaves fit at the word's end; it stays whole in rest
    // instead of looping for ever.
    if (fit >= word.size()) break;
    lines.push_back(word.substr(0, fit));
    word.erase(0, fit);
  }
  rest = std::move(word);
}

void BreakParagraph(const std::string& paragraph, int width, const std::function<int(const std::string&)>& measure,
                    std::vector<std::string>& lines) {
  std::string line;
  size_t at = 0;
  bool any = false;
  while (at <= paragraph.size()) {
    size_t space = paragraph.find(' ', at);
    if (space == std::string::npos) space = paragraph.size();
    std::string word = paragraph.substr(at, space - at);
    at = space + 1;
    // A second space in a row yields an empty word: it adds a space to a started line, so runs of
    // spaces survive.
    if (word.empty() && space < paragraph.size()) {
      if (!line.empty()) line += ' ';
      continue;
    }
    std::string candidate = line.empty() ? word : line + ' ' + word;
    if (measure(candidate) <= width || (line.empty() && word.empty())) {
      line = std::move(candidate);
    } else {
      if (!line.empty()) lines.push_back(line), any = true;
      CutLongWord(word, width, measure, lines, line);
    }
  }
  // An empty or all-space paragraph still gives one empty line.
  if (!line.empty() || !any) lines.push_back(line);
}

}  // namespace

std::vector<std::string> BreakTextLines(const std::string& text, int width, bool singleLine, bool wordBreak,
                                        const std::function<int(const std::string&)>& measure) {
  std::vector<std::string> paragraphs;
  if (singleLine) {
    paragraphs.push_back(text);
  } else {
    size_t start = 0;
    for (;;) {
      size_t end = text.find('\n', start);
      // Text ending in "\n" gives a last, empty paragraph.
      std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (!part.empty() && part.back() == '\r') part.pop_back();
      paragraphs.push_back(part);
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  if (!wordBreak || singleLine) return paragraphs;
  std::vector<std::string> lines;
  for (const std::string& paragraph : paragraphs) BreakParagraph(paragraph, width, measure, lines);
  return lines;
}

}  // namespace framework
