// A kept window place brought back onto the screens there are.
#include <gtest/gtest.h>

#include <string>

#include "framework/screen_placement.h"

namespace {

using framework::CRect;

// One window rectangle and where PlaceOnAreas should put it; the name labels the failure through
// SCOPED_TRACE.
struct PlaceCase {
  const char* name;
  CRect window;
  CRect expected;
};

TEST(ScreenPlacement, APlaceOffEveryScreenComesOntoTheOneItOverlapsMostOrTheFirst) {
  // Two screens side by side: 800x600 at the origin, then 1000x700 from x=800.
  const CRect areas[] = {{0, 0, 800, 600}, {800, 0, 1800, 700}};
  // Example: 1600..1920 is 320 wide, so ending at the second screen's right edge 1800 puts its
  // left at 1480. Its bottom 900 pulled up to 700 puts its top at 400. A window on no screen lands
  // against the first screen's bottom-right corner.
  const PlaceCase cases[] = {
      {"wholly on the first screen", {100, 50, 420, 350}, {100, 50, 420, 350}},
      {"wholly on the second screen", {1200, 300, 1520, 600}, {1200, 300, 1520, 600}},
      {"past the second screen's right and bottom edges", {1600, 600, 1920, 900}, {1480, 400, 1800, 700}},
      {"where no screen is (a larger screen's place)", {2500, 1200, 2820, 1500}, {480, 300, 800, 600}},
      {"left of and above the first screen", {-400, -300, -80, 0}, {0, 0, 320, 300}},
      {"mostly on the second, reaching back onto the first", {700, 100, 1020, 400}, {800, 100, 1120, 400}},
      {"larger than the screen", {50, 50, 1050, 850}, {0, 0, 1000, 800}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(framework::PlaceOnAreas(c.window, areas, 2), c.expected);
  }
  // A window the user can resize shrinks to the screen it is moved onto, and only then.
  const PlaceCase shrinking[] = {
      {"larger than the screen", {50, 50, 1050, 850}, {0, 0, 800, 600}},
      {"wider than the second screen, mostly on it", {900, 100, 2100, 500}, {800, 100, 1800, 500}},
      {"fitting, past an edge", {1600, 600, 1920, 900}, {1480, 400, 1800, 700}},
      {"wholly on a screen", {100, 50, 420, 350}, {100, 50, 420, 350}},
  };
  for (const auto& c : shrinking) {
    SCOPED_TRACE(std::string("resizable, ") + c.name);
    EXPECT_EQ(framework::PlaceOnAreas(c.window, areas, 2, framework::SizeOnScreen::kShrinkToFit), c.expected);
  }
  // With zero areas to place on, the rectangle comes back unchanged.
  EXPECT_EQ(framework::PlaceOnAreas(CRect{5000, 5000, 5100, 5100}, areas, 0), (CRect{5000, 5000, 5100, 5100}));
}

}  // namespace
