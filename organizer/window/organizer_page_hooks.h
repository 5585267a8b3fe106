#pragma once
// What the organizer window asks of its pages beyond a flexible page's, and how the program
// gives the window its pages. The pages live above the window in the program (they use the
// player's dialogs); the program installs their maker once at start, and a window made without
// one shows plain flexible pages.
#include <memory>

#include "organizer/window/flex_property_page.h"

class COrganizerSheet;

class COrganizerPageHooks {
 public:
  virtual ~COrganizerPageHooks() = default;
  // Stops the page's worker threads; the window calls it before its pages' windows go.
  virtual void StopThread() = 0;
  // The buttons that need the catalogue idle follow the busy count (user-interface thread).
  virtual void EnableScanButtons(bool enable) = 0;
  // A key pressed anywhere in the window while this page shows, before any control sees it.
  // True when the page took it.
  virtual bool TranslatePageKey(unsigned virtualKey, bool control, bool shift, bool alt) = 0;
};

// Makes page (0 Track Pool, 1 Track Lists, 2 Record Tracks) of sheet; null leaves that page a
// plain flexible page.
using OrganizerPageMaker = std::unique_ptr<CNSFlexPropertyPage> (*)(COrganizerSheet& sheet, int page);
void SetOrganizerPageMaker(OrganizerPageMaker maker);
OrganizerPageMaker GetOrganizerPageMaker();
