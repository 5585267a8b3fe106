/*
 * Registers a maker with the organizer sheet that builds the Track Pool or Track Lists page for a
 * page number.
 */
#include "organizer/pages/organizer_pages.h"

#include "organizer/pages/track_lists_page.h"
#include "organizer/pages/track_pool_page.h"
#include "organizer/window/organizer_sheet.h"

namespace organizer {
namespace {

// Returns null for any page number other than the two handled here.
std::unique_ptr<CNSFlexPropertyPage> MakeOrganizerPage(COrganizerSheet& sheet, int page) {
  if (page == kTrackPoolPage) return std::make_unique<CTrackPoolPage>(&sheet);
  if (page == kTrackListsPage) return std::make_unique<CTrackListsPage>(&sheet);
  return nullptr;
}

}  // namespace

void InstallOrganizerPages() { SetOrganizerPageMaker(&MakeOrganizerPage); }

}  // namespace organizer
