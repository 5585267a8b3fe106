#pragma once
// The Faceplate menu: the installed faceplates as (display name, file name) pairs, the plain
// face first, and the popup that offers the first ten of them (the current one always among
// them) and "&More faceplates" beyond.
#include <string>
#include <vector>

namespace framework {
class CMenu;
}

namespace app {

struct FaceplateMenuEntry {
  std::string display;
  std::string file;  // the name to select: "Generic", or a file name without ".fpt" (any case)
};

// ("Plain", "Generic"), then each "*.fpt" of the folders, folder by folder (each in name order),
// that opens as a faceplate file, named by its own name or, without one, by its file name. A
// file name met earlier (whatever the case of its ".fpt") is not listed again: the earlier
// file, or of one folder's the one ending in ".fpt" itself, is the one selected.
std::vector<FaceplateMenuEntry> ListFaceplates(const std::vector<std::string>& folders);

// Command ids of the popup's positions 0 to 9, and of "&More faceplates".
inline constexpr int kFaceplateMenuPositions = 10;
uint32_t FaceplateMenuCommand(int position);
int FaceplateMenuPosition(uint32_t command);  // -1 for a command not of the list

// Rewrites popup from entries: an item per entry up to ten, the entry whose file name equals
// current checked (an entry beyond the tenth is first swapped with entry 1), the rest of the
// items removed, "&More faceplates" appended for more than ten entries. checked is the position
// checked before and afterwards.
void FillFaceplateMenu(framework::CMenu& popup, std::vector<FaceplateMenuEntry>& entries, const std::string& current,
                       int& checked);

// Unchecks the item at position checked and checks the one at position; checked becomes it.
void CheckFaceplateMenuItem(framework::CMenu& popup, int position, int& checked);

}  // namespace app
