#pragma once
// CCongestionDlg: the modeless "Network Congestion" dialog (template 509) the listener shows
// when a stream loses too many packets or the output keeps running dry. It offers to keep
// playing, to stop, to restart the stream at a lower rate or over TCP; its changes to the
// settings last for that one restart. It ends by asking its owner (the listener) to close it,
// from a button or from its 250 ms timer once the media object no longer plays.
//
// Threads: the user-interface thread.
#include <functional>

#include "framework/dialog.h"

namespace engine {
class CMediaNode;
class CServiceBase;
}  // namespace engine

class CPlayerSettings;

namespace app {

class CCongestionDlg : public framework::CDialog {
 public:
  static constexpr uintptr_t kTimer = 1;
  static constexpr platform::UINT kTimerMs = 250;

  // Neither the media objects' owner (whose settings the dialog changes) nor media is owned;
  // media may be null. stop ends playback as the player's own Stop does, so that the face shows
  // it; end closes the dialog.
  CCongestionDlg(engine::CServiceBase* owner, engine::CMediaNode* media, std::function<void()> stop,
                 std::function<void()> end, framework::CWnd* parent = nullptr);
  const framework::MessageMap* GetMessageMap() const override;

  bool OnInitDialog() override;
  platform::LRESULT OnTimer(platform::WPARAM id, platform::LPARAM);
  void OnKeepPlaying();
  void OnStopPlayback();
  void OnLowerStreamingRate();
  void OnSwitchToTcp();
  void OnCancel() override { OnKeepPlaying(); }
  // Escape keeps playing, as Cancel would: the dialog has no Cancel button of its own, and a
  // modeless dialog without one is not cancelled by the framework's keys.
  bool PreTranslateKey(platform::UINT virtualKey, bool control, bool shift, bool alt) override;

  engine::CMediaNode* GetMedia() const { return m_media; }

 private:
  // The media object's stream rate in kbit/s, 0 when unknown.
  int StreamRate() const;
  void End();

  // The settings of the media objects' owner, null when it keeps none.
  CPlayerSettings* Settings() const;

  engine::CServiceBase* const m_owner;
  engine::CMediaNode* const m_media;
  const std::function<void()> m_stop;
  const std::function<void()> m_end;
};

}  // namespace app
