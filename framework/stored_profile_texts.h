#pragma once
// The entries of a list setting (the recent files, the scan folders) as they were read, for a
// list that is written back moved or extended. A stored text whose letters the code page lacks
// reads with '?' in their place; wherever the list puts that text, it is written in the form it
// was stored in, so that no entry is lost by being moved, nor by a run that could not show it.
#include <string>
#include <utility>
#include <vector>

namespace framework {

class CWinApp;

class StoredProfileTexts {
 public:
  // The text of section's entry (empty when there is none), remembering its stored form when
  // the code page cannot hold it.
  std::string Read(const CWinApp& app, const std::string& section, const std::string& entry);
  // Writes each (entry, text) of section in order. A text that reads as a remembered one takes
  // that one's stored form, each remembered form used once, in the order they were read.
  void Write(CWinApp& app, const std::string& section, const std::vector<std::pair<std::string, std::string>>& entries) const;
  // True when text stands for a stored text the code page cannot hold: a path no file call
  // reaches in this run, which is not missing for that.
  bool Holds(const std::string& text) const;

 private:
  struct Remembered {
    std::string read;    // the text as the program holds it
    std::string stored;  // the text as the profile keeps it
  };
  std::vector<Remembered> m_remembered;
};

}  // namespace framework
