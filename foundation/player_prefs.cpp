/*
 * Stores and copies the optional text settings for CPlayerPrefs.
 */
#include "foundation/player_prefs.h"

#include <cstring>
#include <new>

bool CPlayerPrefs::StoreText(Text& slot, const char* text) {
  // Cleared first, so a null text or a failed allocation leaves the value unset.
  slot.reset();
  if (!text) return true;
  try {
    slot.emplace(text);
  } catch (const std::bad_alloc&) {
    slot.reset();
    return false;
  }
  return true;
}

bool CPlayerPrefs::CopyText(const Text& slot, char* buffer, size_t length) {
  // Example: "abc" needs length 4.
  if (!slot || !buffer || length < slot->size() + 1) return false;
  std::memcpy(buffer, slot->c_str(), slot->size() + 1);
  return true;
}
