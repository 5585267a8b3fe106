/*
 * Sets each label's colour, cut style and weight once, at construction. Only the path differs in
 * how it is cut, and only the title differs in weight.
 */
#include "app/dialogs/track_detail_labels.h"

#include "framework/dc.h"
#include "framework/sys_colors.h"

namespace {

// Single line, and DT_NOPREFIX shows an ampersand in a title as itself.
constexpr unsigned kEndCut = framework::DT_END_ELLIPSIS | framework::DT_SINGLELINE | framework::DT_NOPREFIX;
constexpr unsigned kPathCut = framework::DT_PATH_ELLIPSIS | framework::DT_SINGLELINE | framework::DT_NOPREFIX;
constexpr int kBold = 700;
constexpr int kRegular = 400;

}  // namespace

TrackDetailLabels::TrackDetailLabels()
    : title(framework::GetSysColor(framework::COLOR_WINDOWTEXT), kEndCut, kBold, false, false),
      artist(framework::GetSysColor(framework::COLOR_WINDOWTEXT), kEndCut, kRegular, true, false),
      album(framework::GetSysColor(framework::COLOR_WINDOWTEXT), kEndCut, kRegular, false, false),
      path(framework::GetSysColor(framework::COLOR_WINDOWTEXT), kPathCut, kRegular, false, false) {}
