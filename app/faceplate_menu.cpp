/*
 * Builds the Faceplate popup: ListFaceplates gathers the plain face and each openable faceplate
 * file, FillFaceplateMenu rewrites the popup's items in place from that list, and the two command
 * helpers translate between popup positions and command ids. The checked position is state the
 * caller keeps between calls; FillFaceplateMenu resets it and may swap entries, so popup position
 * i matches entries[i] only after the fill.
 */
#include "app/faceplate_menu.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "faceplate/faceplate_file.h"
#include "faceplate/faceplate_manager.h"
#include "foundation/file_walk.h"
#include "framework/menu.h"
#include "framework/resource/resource_module.h"
#include "resources/resource.h"

namespace app {

namespace {

// One past the last list position, so FaceplateMenuCommand maps it to ID_MORE_FACEPLATES.
constexpr uint32_t kMorePosition = kFaceplateMenuPositions;

}  // namespace

uint32_t FaceplateMenuCommand(int position) {
  if (position == 0) return ID_FACEPLATE_PLAIN;
  // Positions 1 to 9 are offsets from ID_FACEPLATE_1, e.g. 3 gives ID_FACEPLATE_1 + 2; 10,
  // negatives and larger values all fall through.
  if (position >= 1 && position < kFaceplateMenuPositions) return ID_FACEPLATE_1 + static_cast<uint32_t>(position) - 1;
  return ID_MORE_FACEPLATES;
}

int FaceplateMenuPosition(uint32_t command) {
  if (command == ID_FACEPLATE_PLAIN) return 0;
  // Inverse of FaceplateMenuCommand for positions 0 to 9: ID_FACEPLATE_1 + 2 gives 3.
  if (command >= ID_FACEPLATE_1 && command <= ID_FACEPLATE_9) return static_cast<int>(command - ID_FACEPLATE_1) + 1;
  return -1;
}

std::vector<FaceplateMenuEntry> ListFaceplates(const std::vector<std::string>& folders) {
  // The plain face is always entry 0, so file entries start at index 1.
  std::vector<FaceplateMenuEntry> entries{{"Plain", kBuiltInFaceName}};
  for (const std::string& folder : folders) {
    foundation::ForEachFile(
        folder + std::string(kFaceplateFilePattern),
        [&](const std::string& name) {
          FaceplateMenuEntry entry;
          entry.file = FaceplateFileBase(name);
          // Such a name selects the built-in face, already listed as "Plain": the file's own
          // entry would show one face and select another.
          if (IsBuiltInFaceName(entry.file)) return 1;
          // Compared with every entry so far, so the first folder holding a name keeps it.
          if (std::any_of(entries.begin(), entries.end(), [&](const FaceplateMenuEntry& e) { return e.file == entry.file; }))
            return 1;
          // The file the entry selects, which names its entry.
          const std::optional<std::string> path = FindFaceplateFile(folder, entry.file);
          CFaceplateFile file;
          // A file that is not found or does not open is left out without notice.
          if (!path || !file.Open(*path, false)) return 1;
          if (!file.GetName(entry.display)) entry.display = entry.file;
          entries.push_back(std::move(entry));
          return 1;
        },
        false);
  }
  return entries;
}

void CheckFaceplateMenuItem(framework::CMenu& popup, int position, int& checked) {
  if (checked >= 0) popup.CheckMenuItem(static_cast<uint32_t>(checked), framework::MF_BYPOSITION | framework::MF_UNCHECKED);
  popup.CheckMenuItem(static_cast<uint32_t>(position), framework::MF_BYPOSITION | framework::MF_CHECKED);
  checked = position;
}

void FillFaceplateMenu(framework::CMenu& popup, std::vector<FaceplateMenuEntry>& entries, const std::string& current,
                       int& checked) {
  const int count = static_cast<int>(entries.size());
  // Rewriting an item clears its check mark: nothing is checked until the current entry is.
  checked = -1;
  for (int i = 0; i < count; ++i) {
    // Existing items are rewritten in place and missing ones appended; entries past the tenth get
    // no item.
    if (i < popup.GetMenuItemCount()) {
      if (i < kFaceplateMenuPositions)
        popup.ModifyMenu(static_cast<uint32_t>(i), framework::MF_BYPOSITION | framework::MF_STRING, FaceplateMenuCommand(i),
                         framework::MenuTextOf(entries[i].display));
    } else if (i < kFaceplateMenuPositions) {
      popup.AppendMenu(framework::MF_STRING, FaceplateMenuCommand(i), framework::MenuTextOf(entries[i].display));
    }
    // Entries past the tenth are still scanned so that the current one is found.
    if (entries[i].file != current) continue;
    if (i < kFaceplateMenuPositions) {
      CheckFaceplateMenuItem(popup, i, checked);
    } else {
      // The current faceplate lies beyond the popup: it takes position 1.
      std::swap(entries[i], entries[1]);
      // With 14 entries and the current one at index 12, entries 12 and 1 swap and item 1 is
      // rewritten and checked.
      popup.ModifyMenu(1, framework::MF_BYPOSITION | framework::MF_STRING, FaceplateMenuCommand(1), framework::MenuTextOf(entries[1].display));
      CheckFaceplateMenuItem(popup, 1, checked);
    }
  }
  const int kept = std::min(count, kFaceplateMenuPositions);
  while (popup.GetMenuItemCount() > kept) popup.DeleteMenu(static_cast<uint32_t>(kept), framework::MF_BYPOSITION);
  if (count > kFaceplateMenuPositions) {
    std::string more;
    framework::LoadString(IDS_MORE_FACEPLATES, more);
    // Appended after the ten kept items, so it lands at position 10.
    popup.AppendMenu(framework::MF_STRING, FaceplateMenuCommand(kMorePosition), more);
  }
}

}  // namespace app
