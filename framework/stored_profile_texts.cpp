/*
 * Read remembers, for each entry whose stored form does not read back whole, its read text and
 * stored form. Write then puts that stored form back under whichever entry now holds the read
 * text.
 */
#include "framework/stored_profile_texts.h"

#include <algorithm>

#include "framework/win_app.h"
#include "platform/ansi_text.h"

namespace framework {

std::string StoredProfileTexts::Read(const CWinApp& app, const std::string& section, const std::string& entry) {
  std::string text = app.GetProfileString(section, entry);
  if (std::optional<std::string> stored = app.GetProfileStoredString(section, entry); stored && !platform::StoredTextReadsWhole(*stored))
    m_remembered.push_back({text, *stored});
  return text;
}

void StoredProfileTexts::Write(CWinApp& app, const std::string& section,
                               const std::vector<std::pair<std::string, std::string>>& entries) const {
  std::vector<bool> used(m_remembered.size(), false);
  for (const auto& [entry, text] : entries) {
    size_t i = 0;
    while (i < m_remembered.size() && (used[i] || m_remembered[i].read != text)) ++i;
    if (i < m_remembered.size()) {
      used[i] = true;
      app.WriteProfileStoredString(section, entry, m_remembered[i].stored);
    } else {
      app.WriteProfileString(section, entry, text);
    }
  }
}

bool StoredProfileTexts::Holds(const std::string& text) const {
  return std::ranges::any_of(m_remembered, [&](const Remembered& r) { return r.read == text; });
}

}  // namespace framework
