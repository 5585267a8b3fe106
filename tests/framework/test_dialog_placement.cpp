// Where a dialog opens, from the owner's rectangle, the screen and the corners of the dialogs
// already shown.
#include <gtest/gtest.h>

#include <vector>

#include "framework/dialog_placement.h"

namespace {

using framework::CPoint;
using framework::CRect;
using framework::CSize;
using framework::DialogRectOverOwner;
using framework::kDialogCascadeStep;

// One placement to check: the dialog's size, the owner's rectangle (read only when hasOwner is
// set), the top-left corners of dialogs already open, and the rectangle expected back.
struct PlacementCase {
  const char* name;
  CSize size;
  bool hasOwner;
  CRect owner;
  std::vector<CPoint> others;
  CRect want;
};

TEST(DialogPlacement, CentresOverTheOwnerOnTheScreenAndNeverOnAnotherDialogsCorner) {
  const CRect screen{0, 0, 800, 600};
  // The cascade offset: a dialog whose centred spot is a corner another dialog already holds moves
  // by one step, and by a second step when the next corner is taken as well.
  const int s = kDialogCascadeStep;
  // The dialog is centred on the owner, then kept on the screen: an owner of 700,500,1000,700 has
  // centre 850,600, so a 300x200 dialog starts at 700,500 and is pulled back to 500,400, where its
  // far corner meets 800,600.
  const PlacementCase cases[] = {
      {"over its owner", {200, 100}, true, {100, 100, 500, 400}, {}, {200, 200, 400, 300}},
      {"over the screen without an owner", {200, 100}, false, {}, {}, {300, 250, 500, 350}},
      {"an owner in the corner: kept on the screen", {300, 200}, true, {0, 0, 100, 80}, {}, {0, 0, 300, 200}},
      {"an owner off the right edge", {300, 200}, true, {700, 500, 1000, 700}, {}, {500, 400, 800, 600}},
      {"larger than its owner", {400, 300}, true, {300, 200, 400, 300}, {}, {150, 100, 550, 400}},
      {"a dialog on its spot already", {200, 100}, true, {100, 100, 500, 400}, {{200, 200}}, {200 + s, 200 + s, 400 + s, 300 + s}},
      {"two on its spot and the next", {200, 100}, true, {100, 100, 500, 400}, {{200, 200}, {200 + s, 200 + s}},
       {200 + 2 * s, 200 + 2 * s, 400 + 2 * s, 300 + 2 * s}},
      {"at the screen's corner: moves up and left", {300, 200}, true, {600, 450, 900, 700}, {{500, 400}},
       {500 - s, 400 - s, 800 - s, 600 - s}},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Without an owner a null owner is passed and the screen's centre is used: 400,300 gives
    // 300,250,500,350 for a 200x100 dialog.
    EXPECT_EQ(DialogRectOverOwner(c.size, c.hasOwner ? &c.owner : nullptr, screen, c.others), c.want);
  }
}

}  // namespace
