#pragma once
// CPlayerEngine: the heart of the player window. It holds the current media object and the
// current track list, opens files, track lists and track-link files, drives play, pause, stop
// and seek under its 100 ms clock, steps through track lists (continuous and shuffle play) and
// keeps the status text. The display half builds the face from the selected faceplate (images,
// buttons, sliders, meter, the media panel's pages) and paints it on the player window; the
// window hands it the mouse.
//
// Threads: every operation runs on the user-interface thread (timer, window messages, menu
// commands); media objects' reports reach it only through messages the listener posts.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/engine/player_engine_host.h"
#include "engine/media_kinds.h"
#include "media/song_list_entry.h"

namespace engine {
class CMediaNode;
class CMediaObject;
class CServiceBase;
}  // namespace engine
namespace framework {
class CDC;
class CWnd;
struct CRect;
}
namespace media {
class CSongList;
}
class CPlayerSettings;

namespace app {

// The text items the engine shows or acts on.
using engine::kItemBuyDownloadLink;
using engine::kItemBuyLink;
using engine::kItemFaceplates;
using engine::kItemPromo;
using engine::kItemTitle;

class CDownloadManager;
class CPlayerListener;
struct PlayerFace;
class DownloadHost;

// How much of the face the window shows: the compact face, or with the media panel.
enum class ViewMode { kCompact, kExpanded };
// The pieces of the face's own bitmaps, drawn alone or all at once.
enum class FacePart { kWhole, kTop, kStrip, kTransport, kPanel };

class CPlayerEngine {
 public:
  static constexpr uint32_t kClockMs = 100;
  static constexpr int kTracksPanel = 5;

  // host may be null: an engine without one opens nothing.
  explicit CPlayerEngine(PlayerEngineHost* host);
  ~CPlayerEngine();
  CPlayerEngine(const CPlayerEngine&) = delete;
  CPlayerEngine& operator=(const CPlayerEngine&) = delete;

  // Lifetime and links.
  void Attach(framework::CWnd* window);
  framework::CWnd* GetWindow() const { return m_window; }
  // A document made while this engine lives links itself; one that goes before it unlinks (null).
  void SetHost(PlayerEngineHost* host) { m_host = host; }
  PlayerEngineHost* GetHost() const { return m_host; }
  // The host's listener, null while none is linked.
  CPlayerListener* GetListener() const { return m_host ? m_host->Listener() : nullptr; }
  // The owner of the media objects (the listener), null while none is linked.
  engine::CServiceBase* GetMediaOwner() const { return m_host ? m_host->MediaOwner() : nullptr; }
  void SetMode(ViewMode mode);
  ViewMode GetMode() const { return m_mode; }
  engine::CMediaNode* GetMedia() const { return m_media; }
  // The size of the face: its width, and its height in the current mode with the status strip.
  void GetFaceSize(int* width, int* height) const;
  void AddToRecentFiles(const std::string& path);

  // Faceplates. SelectFaceplate tries the names of a comma-separated list in order and keeps the
  // first that can be selected (1), rebuilding the face when it differs from the one before;
  // SelectTrackFaceplate does the same with the current track's list (text item 48), of which
  // only plain names are tried. 0 when no name could be selected. With offerDownload, when none
  // is installed and prompting is on, the user may fetch the first name ("Download Faceplate?").
  int SelectFaceplate(const std::string& list, bool offerDownload);
  int SelectTrackFaceplate(bool offerDownload);
  // The one faceplate chosen from the Faceplate menu, by its listed file name (the name is not
  // split or read as a folder); 1 when that took effect, rebuilding the face as above, else 0.
  int SelectListedFaceplate(const std::string& base);
  // After a faceplate change: the new face, built and shown whole.
  void ResetFace();

  // Opening (0 or an engine error code).
  // While a download runs nothing else opens: true, and the refusal told, when one runs.
  bool RefusedWhileDownloading();
  int OpenItem(const std::string& path);
  int OpenFile(const std::string& path, int skipChoice);
  void CloseMedia();
  int ApplySettings();
  void UpdateForMedia();
  void OnPlaybackStarted();
  int TryAlternateProtocol();
  // The HTTP locator of a play-list entry for the rollover; empty when it offers none.
  static std::string AlternateLocator(const media::songlist_entry& entry);
  // What an entry opens: over the HTTP path ("Use Proxy" 1) its HTTP locator when it has one,
  // else its own path or locator.
  static std::string EntryLocator(const media::songlist_entry& entry, bool overHttp);
  void RestoreProtocol();
  int OfferPendingDownload();
  // Asks "Resume Download?" with string stringId (the pending-download text for 0), unless the
  // user chose Resume Now once in this run: 1 Resume Now, the Cancel Download id, or another.
  int AskResumeDownload(unsigned stringId);
  // Reopens a partial download as a server track that goes on downloading it.
  int OpenServerTrack(const std::string& path);

  // Transport and status.
  int Play();
  void Pause();
  void Stop();
  int OnSpaceKey(unsigned key);
  void SetPlaybackEnabled(int enabled);
  int IsDownloading() const;
  // The engine's download manager (made by Free Download; null before) and the view of the
  // player that download managers work through.
  CDownloadManager* GetDownloadManager() const { return m_downloadManager.get(); }
  DownloadHost* GetDownloadHost();
  // Shows a status text; a busy one blinks the status indicator, a settled one keeps it still.
  void SetStatusText(const std::string& text, engine::StatusKind kind);
  void OnTimer();
  // After a tick: whether no later tick can change the face until the user or the media acts
  // (nothing plays, blinks, waits or falls due, and the meter and time show what they will).
  // The window stops its clock then; the engine calls the waker when something starts.
  bool ClockCanSleep() const;
  void SetClockWaker(std::function<void()> waker) { m_wakeClock = std::move(waker); }
  // Seeks the media to ms and shows the new position.
  void SeekTo(uint32_t ms);
  // The media object's reports, on the user-interface thread.
  void ShowPlaying();
  void ShowStopped();
  void UpdatePosition();
  // reason: what the media object said with a refused open (CPlayerListener::TakeOpenRefusal).
  void OnMediaError(engine::CMediaObject* media, int code, const std::string& reason = {});
  void OnMediaFinished(engine::CMediaObject* media);

  // Links of the current track.
  int HasBuyLink() const { return HasTextItem(kItemBuyLink); }
  int HasBuyDownloadLink() const { return HasTextItem(kItemBuyDownloadLink); }
  int HasFreeDownload() const;
  void OpenBuyLink() { OpenTextItem(kItemBuyLink); }
  void OpenBuyDownloadLink() { OpenTextItem(kItemBuyDownloadLink); }
  void OpenPromo();
  void OnFreeDownload();

  // Track lists.
  int OpenTrackListFile(const std::string& path);
  // Takes the list over; it is deleted when the engine does not keep it.
  int PlayTrackList(std::unique_ptr<media::CSongList> list);
  int PlayListEntry(media::CSongList* list, int index);
  int NextTrack();
  int PreviousTrack();
  int PlayEntry(int index);
  int RemoveEntryAndPlayNext();
  void ClearTrackList();
  void ResetTrackList();
  bool IsListDownload() const { return m_listDownload; }
  void SetListDownloadMode(bool on) { m_listDownload = on; }
  int GetDownloadListCount() const;
  // When the play list's current entry asks to be downloaded: true, and from now on the entry
  // asks to be streamed (the download starts once).
  bool TakeCurrentDownloadEntry();
  void InvalidateFace() { Invalidate(); }
  void PrepareTrackList();
  int ShuffleTrackList(media::CSongList* list);
  void ScrollTrackList(int value);
  media::CSongList* GetPlayList() const { return m_playList.get(); }
  int GetCurrentIndex() const { return m_currentIndex; }
  int64_t GetTotalDuration() const { return m_totalDuration; }
  // Seeds the shuffle (from the clock by default).
  void SeedShuffle(uint32_t seed) { m_random.seed(seed); }

  // The volume, 0 to 10000 on both channels: set on the current output, else on the device
  // (where every later output opens at it); and the level of the device now.
  void SetVolumeLevel(int level);
  static int DeviceVolumeLevel();

  // The face: building (player_engine_face.cpp).
  void LoadFaceResources();
  void BuildFace();
  void FitWindowToFace();
  void LoadArtImage();
  void LoadPromoImage();
  // Painting (player_engine_paint.cpp). Parts: 0 all, 1 top, 2 strip, 3 transport, 4 panel.
  void DrawFaceBitmap(framework::CDC* dc, FacePart part);
  void ComposeFace(framework::CDC* dc);
  void RedrawFacePart(FacePart part);
  void RedrawStatusStrip();
  void RedrawMediaPanel();
  void DrawStatusStrip(framework::CDC* dc);
  void DrawStatusText(framework::CDC* dc);
  void DrawTime(framework::CDC* dc, int seconds);
  void DrawTimeNow(int seconds);
  void DrawTrackInfo(framework::CDC* dc);
  void DrawLevelMeter(framework::CDC* dc);
  void UpdateLevelMeter();
  void UpdateTransportButtons();
  void UpdatePanelButtons();
  void UpdateLinkButtons();
  // The media panel (player_engine_panels.cpp).
  void DrawMediaPanel(framework::CDC* dc);
  void RedrawPanel(bool rowsOnly);
  // After a step through the list: the rows of the previous and the current entry, or all rows
  // when the visible rows moved.
  void RedrawStepRows();
  void UpdateScrollRange();
  void UpdatePanel();
  void SelectPanel(int panel);
  int GetPanel() const { return m_panel; }
  // Invalidates the transport, then the rows that changed (list) or the whole panel screen,
  // and the status strip.
  void Invalidate(bool list, bool allRows);
  // Input (player_engine_input.cpp): client coordinates; non-zero when something took it.
  int OnLButtonDown(int x, int y);
  int OnLButtonUp(int x, int y);
  int OnMouseMove(int x, int y);
  // Position updates are held while the seek thumb is dragged.
  void SetSeeking(bool seeking) {
    m_seeking = seeking;
    WakeClock();
  }
  bool IsSeeking() const { return m_seeking; }
  bool IsExpanded() const { return m_mode == ViewMode::kExpanded; }
  // True once when the face must be composed again at the next paint (the engine invalidated it);
  // other paints only show what the window's image holds.
  bool TakeComposeNeeded() { return std::exchange(m_composeNeeded, false); }
  // The face as built, for the window and for tests; null before Attach.
  PlayerFace* GetFace() const { return m_face.get(); }

  // What the face shows.
  const std::string& GetTitle() const { return m_title; }
  const std::string& GetStatusText() const { return m_statusText; }
  bool IsStatusBlinking() const { return m_blink; }
  int GetShownSecond() const { return m_lastSecond; }
  bool IsPlaying() const;
  bool IsPaused() const;

 private:
  void WakeClock() {
    if (m_wakeClock) m_wakeClock();
  }
  int SelectFaceplateNames(const std::vector<std::string>& names, bool offerDownload);
  // After a selection that took effect: rebuilds the face when the selected name is no longer
  // before (the one selected earlier). Returns 1.
  int FaceplateTookEffect(const std::optional<std::string>& before);
  // Where a missing faceplate is fetched from: the track's address (text item 49) or the
  // program's; nothing when the track's cannot be used.
  std::optional<std::string> FaceplateDownloadAddress() const;
  CPlayerSettings* Settings() const;
  void DropMedia(engine::CMediaNode* media);
  void SetDocumentTitle(const std::string& title);
  std::string TrackTitle() const;
  int HasTextItem(int key) const;
  std::string TextItem(int key) const;
  void OpenTextItem(int key);
  void Invalidate();
  void CreateFonts();
  // Shows status icon pair 0 or 1 in the status strip when it changed.
  void SetStatusIcon(int icon);
  // Play lit and "Playing", or stop lit and "Ready".
  void ShowTransport(bool playing);
  void DeleteElements();
  // The picture of the Art (kind 1) or Promo (kind 2) panel, prepared for the window.
  void LoadPanelPicture(int kind);
  // Panel drawing (player_engine_panels.cpp).
  void DrawPanelContent(framework::CDC* dc, bool rowsOnly);
  int DrawTextPanel(framework::CDC* dc, bool measure);
  void DrawTrackList(framework::CDC* dc, bool rowsOnly);
  void DrawPicturePanel(framework::CDC* dc, int kind);
  // A rectangle of the face, filled with what the face shows there (colour or bitmap).
  void FillFaceBackground(framework::CDC* dc, const framework::CRect& rect, int part);
  bool PanelBackgroundCovers(const framework::CRect& rect) const;
  // Tells that path cannot be opened: "cannot be found" when nothing is there.
  void ReportMissing(const std::string& path);
  // Opens entry index of the play list as the stepping operations do: 0 or the open's code;
  // *download tells whether it is a download entry.
  int OpenListEntry(int index, bool* download);
  void KeepRowVisible(int index);
  // Stepping through the play list: true when entry index names something that exists, else
  // its missing-file message is shown; then the current entry opened and, unless it is a
  // download, played (1, or 0 when it did not open or is a download).
  bool EntryFoundAt(int index);
  int OpenAndPlayCurrent();
  // Next in a list of more than one entry: steps on until an entry opens; an entry that fails
  // to open is passed like a missing one, and a round in which nothing played ends in Stop.
  int StepToNextPlayable(bool continuous);
  // After an entry's refused open in a list: its report, waiting in the main window's queue, is
  // handled now, before the list looks at (and perhaps has a box say something about) the next.
  void TellRefusedOpen();
  // Whether entry index of the play list failed while it played earlier.
  bool EntryFailedBefore(int index) const;
  // The resume position (bookmark) of the document's current path: seek there when one is
  // kept, forget it, keep the position now.
  void SeekToBookmark(const std::string& path);
  void ForgetBookmark();
  void SaveBookmark();

  framework::CWnd* m_window = nullptr;
  PlayerEngineHost* m_host = nullptr;
  engine::CMediaNode* m_media = nullptr;
  engine::CMediaNode* m_parkedDownload = nullptr;
  std::unique_ptr<media::CSongList> m_playList;
  std::unique_ptr<media::CSongList> m_downloadList;
  std::unique_ptr<DownloadHost> m_downloadHost;
  std::unique_ptr<CDownloadManager> m_downloadManager;
  int m_currentIndex = 0;
  int m_previousIndex = 0;
  int m_downloadEntryCount = 0;
  bool m_listDownload = false;
  int64_t m_totalDuration = 0;
  int m_firstVisibleRow = 0;
  int m_visibleRows = 8;
  int m_savedUseProxy = 3;
  bool m_rolloverAllowed = true;
  // The current media object reported an error since it was opened: its end is a failure,
  // which continuous play never repeats.
  bool m_mediaFailed = false;
  // List entries passed one after another without anything playing (missing, not opening,
  // failing while playing).
  int m_failedInRow = 0;
  // The play list's entries that failed while playing: their failure was told once, and
  // stepping through the list passes them over while it plays.
  std::set<int> m_failedEntries;
  bool m_partialQuestionAsked = false;
  bool m_resumeAnswered = false;
  bool m_firstTickPending = true;
  std::function<void()> m_wakeClock;
  bool m_playbackEnabled = true;
  ViewMode m_mode = ViewMode::kExpanded;
  std::unique_ptr<PlayerFace> m_face;
  bool m_seeking = false;
  bool m_composeNeeded = true;
  uint32_t m_serverWaitDeadline = 0;
  uint32_t m_panelRestoreDeadline = 0;
  int m_savedPanel = 0;
  int m_panel = 0;
  int m_durationTenths = 300;
  // True while a missing faceplate is offered and fetched: a track start meanwhile offers none.
  bool m_offeringFaceplate = false;
  int m_lastSecond = -1;
  bool m_blink = false;
  int m_blinkCounter = 0;
  std::string m_statusText;
  std::string m_title;
  std::string m_mediaPath;  // what the media object was opened from
  std::string m_missingText;
  std::string m_playingText;
  std::string m_readyText;
  std::string m_downloadingText;
  std::mt19937 m_random;
};

// Addresses from faceplates and tracks are opened only when they are web addresses: the
// browser opener would start anything else.
bool IsWebAddress(const std::string& address);

// The program's one engine, or null.
CPlayerEngine* PlayerEngine();
void SetPlayerEngine(CPlayerEngine* engine);

}  // namespace app
