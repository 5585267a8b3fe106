/*
 * CreateFont with height 8, the caller's weight and style, and every other parameter zero.
 */
#include "framework/label_font.h"

namespace framework {

void CreateLabelFont(CFont& font, int weight, bool italic, bool underline) {
  constexpr int kCellHeight = 8;
  font.CreateFont(kCellHeight, 0, 0, 0, weight, italic, underline, false, 0, 0, 0, 0, 0, "MS Sans Serif");
}

}  // namespace framework
