/*
 * Typed characters become a collation-key prefix, and labels are searched for it. Type gathers
 * units until a pause, and FindItemByPrefix scans labels from a start index, wrapping around.
 */
#include "framework/type_ahead.h"

#include <QApplication>
#include <QChar>
#include <algorithm>

#include "platform/code_page.h"

namespace framework {
namespace {

bool IsControlCharacter(char16_t unit) { return QChar(unit).category() == QChar::Other_Control; }

}  // namespace

std::optional<TypeAhead::Search> TypeAhead::Type(char16_t unit, Clock::time_point at, std::chrono::milliseconds pause) {
  if (IsControlCharacter(unit)) return std::nullopt;
  // Control characters are ignored, a pause restarts the text, and a high surrogate waits for its
  // pair.
  if (!m_typed.empty() && at - m_last >= pause) m_typed.clear();
  m_last = at;
  m_typed.push_back(unit);
  if (QChar::isHighSurrogate(unit)) return std::nullopt;
  Search search;
  search.prefix = platform::MakeCollationKey(platform::WideToUtf8(m_typed));
  if (search.prefix.empty()) return std::nullopt;
  // One letter, or the same letter typed again and again: the next item with that letter.
  const char32_t first = search.prefix.front();
  // Repeats of one letter shrink to that letter and set fromNext.
  search.fromNext = std::all_of(search.prefix.begin(), search.prefix.end(), [first](char32_t c) { return c == first; });
  if (search.fromNext) search.prefix.resize(1);
  return search;
}

std::chrono::milliseconds TypeAheadPause() { return std::chrono::milliseconds(QApplication::keyboardInputInterval()); }

int FindItemByPrefix(int count, int start, const platform::CollationKey& prefix, const std::function<const std::string&(int)>& label) {
  // Index (start + step) % count wraps past the end; -1 when nothing matches.
  for (int step = 0; step < count; ++step) {
    const int index = (start + step) % count;
    if (platform::MakeCollationKey(label(index)).starts_with(prefix)) return index;
  }
  return -1;
}

}  // namespace framework
