#pragma once
// Type-ahead among a control's items, as the desktop's tree and list controls have it: characters
// typed in quick succession build a prefix, a pause starts a new one, and the same letter typed
// again steps on to the next item that starts with it. Items match without regard to case, width
// and accents, as the controls' sorts compare them (platform/collation.h).
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "platform/collation.h"

namespace framework {

class TypeAhead {
 public:
  using Clock = std::chrono::steady_clock;

  // Items whose key starts with prefix are looked for: from the item after the current one for
  // a new prefix (or the same letter again), else from the current item itself, which may still
  // match the longer prefix.
  struct Search {
    platform::CollationKey prefix;
    bool fromNext = true;
  };

  // One UTF-16 unit of typed text (WM_CHAR) at `at`; a pause of `pause` or more since the
  // previous one starts a new prefix. Nothing to look for after a control character or the first
  // half of a surrogate pair, or when the prefix folds to nothing.
  std::optional<Search> Type(char16_t unit, Clock::time_point at, std::chrono::milliseconds pause);
  // The next character starts a new prefix.
  void Reset() { m_typed.clear(); }

 private:
  std::u16string m_typed;
  Clock::time_point m_last;
};

// The pause after which typing starts a new search: the toolkit's keyboard input interval.
std::chrono::milliseconds TypeAheadPause();

// The first of count items, from start on and round past the end, whose label's key starts with
// prefix; -1 when none does.
int FindItemByPrefix(int count, int start, const platform::CollationKey& prefix, const std::function<const std::string&(int)>& label);

}  // namespace framework
