#pragma once
// The player's main frame: sized to the face, it receives the single-instance hand-over, carries
// the menus (shuffle and continuous play, links, sample) and relays the reports that the player
// listener posts to the engine on the user-interface thread.
#include <memory>
#include <string>
#include <vector>

#include "app/faceplate_menu.h"
#include "framework/frame_wnd.h"

class COrganizerSheet;

namespace app {

class CPlayerEngine;

class CMainFrame : public framework::CFrameWnd {
 public:
  // The one-shot timer that starts the organizer's first-run scan.
  static constexpr uintptr_t kOrganizerStartTimer = 10;
  // The one-shot timer that closes the frame again once the questions a close ended are gone.
  static constexpr uintptr_t kCloseAgainTimer = 11;
  // The timer that opens the files handed over once no question is open.
  static constexpr uintptr_t kHandOverTimer = 12;

  CMainFrame();
  ~CMainFrame() override;
  const framework::MessageMap* GetMessageMap() const override;

  bool PreCreateWindow(framework::CREATESTRUCT& cs) override;
  bool LoadFrame(platform::UINT resourceId, uint32_t style, framework::CWnd* parent) override;
  void RecalcLayout(bool notify = true) override;
  // Maximised is the player's expanded view (engine mode 1), restored the collapsed one.
  bool ShowWindow(int command) override;

  platform::LRESULT OnMediaError(platform::WPARAM code, platform::LPARAM serial);
  platform::LRESULT OnMediaFinished(platform::WPARAM, platform::LPARAM serial);
  platform::LRESULT OnMediaStopped(platform::WPARAM, platform::LPARAM serial);
  platform::LRESULT OnMediaStarted(platform::WPARAM, platform::LPARAM serial);
  platform::LRESULT OnMediaPlaying(platform::WPARAM, platform::LPARAM serial);
  platform::LRESULT OnMediaStatus(platform::WPARAM state, platform::LPARAM);
  platform::LRESULT OnDesktopOpenFailed(platform::WPARAM, platform::LPARAM);
  platform::LRESULT OnCommandLineMessage(platform::WPARAM, platform::LPARAM);
  // From now on hand-overs are taken. Until the start that made the frame has ended they wait in
  // their queue: a close asked for while the frame is still being made would delete it under
  // its maker.
  void TakeHandOvers() { m_takesHandOvers = true; }
  // Opens the files handed over, in order, once no question is open (until then timer 12
  // comes back to them), and shows the frame in its view.
  void OpenWaitingHandOvers();
  platform::LRESULT OnGetMinMaxInfo(platform::WPARAM, platform::LPARAM info);
  // WM_MOVE: a move in the expanded view becomes the frame's normal place.
  platform::LRESULT OnMove(platform::WPARAM, platform::LPARAM);
  // A downloaded track joined the track pool (wParam 1, lParam the path, valid while sent).
  platform::LRESULT OnOrganizerAddTrack(platform::WPARAM, platform::LPARAM path);
  // The organizer's requests to play: a track's entry; a track-list file name (wParam 0) or a
  // song list (wParam 1).
  platform::LRESULT OnPlayTrackRecord(platform::WPARAM, platform::LPARAM record);
  platform::LRESULT OnPlayTrackList(platform::WPARAM kind, platform::LPARAM list);
  // Timer 10: the organizer's first-run scan starts once, 100 ms after the frame was made or
  // later, once no other question is open; timers 11 and 12 as above.
  platform::LRESULT OnTimer(platform::WPARAM id, platform::LPARAM);
  // Starts the organizer's first-run scan (its questions first) unless it has started: from
  // timer 10, or earlier when the organizer is shown before the timer came.
  void StartOrganizerFirstRun();

  // The Music Organizer window on page 0 (Track Pool), 1 (Track Lists) or 2 (Record Tracks).
  void ShowOrganizer(int page);
  void OnTrackPool() { ShowOrganizer(0); }
  void OnTrackLists() { ShowOrganizer(1); }
  void OnRecordTracks() { ShowOrganizer(2); }
  // File > Import Track List: an M3U file chosen in the open-file dialog is imported.
  void OnImportTrackList();
  // The organizer object: made with the frame (at a first start, once the face is painted and the
  // file opened), null once the frame closed.
  COrganizerSheet* GetOrganizer() const { return m_organizer.get(); }
  // Makes the organizer and joins its catalogue to the program, once.
  void CreateOrganizer();

  void OnFreeDownload();
  void OnBuyCd();
  void OnBuyDownload();
  void OnSample();
  void OnShufflePlay();
  void OnContinuousPlay();
  void OnUpdateFreeDownload(framework::CCmdUI* ui);
  void OnUpdateBuyCd(framework::CCmdUI* ui);
  void OnUpdateBuyDownload(framework::CCmdUI* ui);
  void OnUpdateShufflePlay(framework::CCmdUI* ui);
  void OnUpdateContinuousPlay(framework::CCmdUI* ui);
  void OnUpdateProperties(framework::CCmdUI* ui);
  // Song Properties over the current item (main_frame_song_properties.cpp).
  platform::LRESULT OnShowSongProperties(platform::WPARAM startPage, platform::LPARAM);
  void OnSongProperties();
  // The organizer's Properties of a track: lParam its songlist_entry (null: nothing shown).
  platform::LRESULT OnShowTrackProperties(platform::WPARAM, platform::LPARAM record);
  void OnMakerPage(platform::UINT id);
  void OnHomePage();

  // The Faceplate menu: rebuilt from the faceplate folder whenever it opens; choosing an entry
  // selects that faceplate and stores it as the one to start with.
  platform::LRESULT OnInitMenuPopup(platform::WPARAM popup, platform::LPARAM);
  void BuildFaceplateMenu(framework::CMenu* popup);
  void CheckFaceplateItem(int index);
  void SelectFaceplate(int index);
  // "&More faceplates": every installed faceplate in "Available Faceplates".
  void OnMoreFaceplates();
  void OnFaceplateCommand(platform::UINT id);
  void OnOpenGenericFaceplate();
  const std::vector<FaceplateMenuEntry>& GetFaceplateList() const { return m_faceplates; }

 protected:
  void OnClose() override;

 private:
  std::string m_appTitle;
  int m_extraHeight = 64;
  int m_extraWidth = 16;
  std::vector<FaceplateMenuEntry> m_faceplates;
  int m_checkedFaceplate = 0;
  std::unique_ptr<COrganizerSheet> m_organizer;
  bool m_organizerFirstRunStarted = false;
  // Files handed over and not opened yet, oldest first.
  std::vector<std::string> m_waitingHandOvers;
  bool m_takesHandOvers = false;

  void DeleteOrganizer();

  framework::CMenu* FaceplatePopup();
};

}  // namespace app
