#pragma once
// The four lines that describe a track under a track view: the title bold, the artist italic,
// the album plain, each cut at its end with an ellipsis when it does not fit, and the path cut
// in its middle, all in the window text colour.
#include "app/dialogs/label_wnd.h"

struct TrackDetailLabels {
  TrackDetailLabels();
  CLabelWnd title;
  CLabelWnd artist;
  CLabelWnd album;
  CLabelWnd path;
};
