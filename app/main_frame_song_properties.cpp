// The main frame's Song Properties: over the current document's file, or over the engine's
// media object for a "qvv:" address or an item without a path; and over a track the organizer
// names.
#include <algorithm>

#include "app/dialogs/media_dialog_guard.h"
#include "app/dialogs/song_properties_dlg.h"
#include "app/main_frame.h"
#include "app/player_doc.h"
#include "app/engine/player_engine.h"
#include "app/engine/player_face.h"
#include "app/player_listener.h"
#include "engine/media_node.h"
#include "organizer/pages/page_messages.h"
#include "platform/ascii_case.h"

namespace app {

namespace {

constexpr char kCaption[] = "Song Properties";

// The palette the player's face was built with; the organizer's windows share it.
framework::CPalette* FacePalette(CPlayerEngine* engine) {
  PlayerFace* face = engine ? engine->GetFace() : nullptr;
  return face ? face->palette.get() : nullptr;
}

bool IsLinkAddress(const std::string& path) { return platform::StartsWithIgnoringAsciiCase(path, "qvv:"); }

}  // namespace

platform::LRESULT CMainFrame::OnShowSongProperties(platform::WPARAM startPage, platform::LPARAM) {
  const int page = startPage == 1 ? CSongPropertiesDlg::kSealtonePage : CSongPropertiesDlg::kSongPage;
  auto* document = dynamic_cast<CTavoroMusicPlayerDoc*>(GetActiveDocument());
  const std::string path = document ? document->GetCurrentPath() : std::string();
  CPlayerEngine* engine = PlayerEngine();
  if (!path.empty() && !IsLinkAddress(path)) {
    CSongPropertiesDlg sheet(kCaption, path, FacePalette(engine), this, page);
    sheet.DoModal();
    return 0;
  }
  CPlayerListener* listener = engine ? engine->GetListener() : nullptr;
  engine::CMediaNode* media = engine ? engine->GetMedia() : nullptr;
  if (!media || !listener) return 0;
  MediaDialogGuard holding;
  CSongPropertiesDlg sheet(kCaption, listener, listener->SerialOfMedia(media), FacePalette(engine), this, page);
  sheet.DoModal();
  return 0;
}

void CMainFrame::OnSongProperties() { OnShowSongProperties(0, 0); }

platform::LRESULT CMainFrame::OnShowTrackProperties(platform::WPARAM page, platform::LPARAM record) {
  // The organizer's record lives while its send lasts: the sheet is modal within it, over the
  // page that asked, with the palette the organizer was made with.
  auto* parent = reinterpret_cast<framework::CWnd*>(page);
  ShowSongPropertiesForRecord(reinterpret_cast<const media::songlist_entry*>(record), FacePalette(PlayerEngine()),
                              parent && parent->GetSafeHwnd() ? parent : this);
  return 0;
}

}  // namespace app
