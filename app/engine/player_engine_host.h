#pragma once
// PlayerEngineHost: what the player engine asks of the program around it. The player's document
// is the host: it keeps the open path and the window title, owns the listener (the owner of the
// media objects and the sink of their reports) and reaches the application. The engine is given
// its host when it is made; a host that goes before the engine unlinks itself first.
//
// Threads: the user-interface thread only.
#include <memory>
#include <string>

namespace engine {
class CMediaNode;
class CMediaObject;
class CServiceBase;
}  // namespace engine
namespace media {
class CSongList;
}

namespace app {

class CPlayerEngine;
class CPlayerListener;

class PlayerEngineHost {
 public:
  virtual ~PlayerEngineHost() = default;

  // The owner of the media objects: it makes and removes them, keeps the settings and the resume
  // hooks, and takes their reports. Null while none is linked.
  virtual engine::CServiceBase* MediaOwner() = 0;
  // The same owner as the windows above the engine work with it (they deliver its posted reports).
  virtual CPlayerListener* Listener() = 0;
  // Whether the listener's own download manager runs a download.
  virtual bool IsListenerDownloading() = 0;
  // media is about to be closed and freed: the listener's download manager lets go of it when
  // it downloads through it (its progress window shut, a session's partial file kept for later).
  virtual void ForgetListenerDownloadOf(const engine::CMediaNode* media) = 0;
  // A download of several list entries begins: the list of what is still to come is kept. When
  // it goes on from a list saved earlier (a player that ended during it), that list, whose
  // finished tracks and partial file the download must go on from; else null.
  virtual std::unique_ptr<media::CSongList> BeginListDownload(media::CSongList* list) = 0;
  // Offers a newer player when media announces one.
  virtual void CheckNewerVersion(engine::CMediaObject* media) = 0;
  // Shows what an error a media object reported means, on the user-interface thread; reason is
  // what the object said with a refused open, empty when nothing.
  virtual void ShowMediaError(engine::CMediaObject* media, int code, const std::string& reason) = 0;
  // Shows now the errors media reported that still wait to be delivered (a refused open's).
  virtual void ShowWaitingErrors(engine::CMediaObject* media) = 0;
  // The engine goes: nothing may reach it afterwards.
  virtual void ForgetEngine(CPlayerEngine* engine) = 0;

  // The path open now ("" when none).
  virtual std::string CurrentPath() = 0;
  // A track opened from path: it becomes the current path; the document stays without a file.
  virtual void PathOpened(const std::string& path) = 0;
  // The document's path name is blank again (it is never file-backed).
  virtual void BlankPathName() = 0;
  // The window title shows title.
  virtual void ShowTitle(const std::string& title) = 0;

  // Whether the program's command line named a file to open.
  virtual bool HasCommandLineFile() = 0;
  // The demo mode's timed download dialog, modal.
  virtual void ShowDemoProgress() = 0;
};

}  // namespace app
