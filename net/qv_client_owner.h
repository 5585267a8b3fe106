#pragma once
// What the delivery client tells its owner, the network audio source: one operation per event
// of the connection. The client calls them on the user-interface thread, from its connect,
// receive and timer handlers. An owner may release the client only after the handler that
// reported has returned (the client still touches itself afterwards).
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/media_kinds.h"
#include "net/qv_server_messages.h"

class CQVClientOwner {
 public:
  // The bytes of the stream from the current position on (QVS_READY, QVS_REPOSITION).
  virtual void OnStreamTotal(uint32_t bytes) = 0;
  // The first media frame after a start was taken.
  virtual void OnCollecting() = 0;
  // The prebuffer is full, or the stream ended before it was.
  virtual void OnPlaying() = 0;
  // The last byte of the stream arrived.
  virtual void OnStreamEnd() = 0;
  // The connection counts as lost: closed by the server, status 14 or 17. errorFollows: the
  // client reports an error for it next (a cut-off, a server status); otherwise it reports none.
  virtual void OnServerIdle(bool errorFollows) = 0;
  // After a server status (other than 17): the track stops.
  virtual void OnServerStatus() = 0;
  // The download information arrived: the session is ready for a start.
  virtual void OnReady() = 0;
  // QVS_REPOSITION was answered: media flows from now on.
  virtual void StartRtp() = 0;
  virtual void AddTextItem(const uint8_t* data, size_t length, int key, int encoding) = 0;
  virtual void SetImage(const uint8_t* data, size_t length, int number, int value) = 0;
  virtual void SetBlob(const uint8_t* data, size_t length) = 0;
  virtual void OnDownloadInfo(const uint8_t* payload, size_t length) = 0;
  virtual void OnDataChunk(const uint8_t* data, size_t length, uint32_t offset) = 0;
  // size as announced; only length bytes of data are present.
  virtual void OnPositionedChunk(int type, int subId, uint32_t size, const uint8_t* data, size_t length) = 0;
  virtual void SetWaitingForServer(int flag) = 0;
  // An engine error code.
  virtual void OnError(int code) = 0;
  virtual void ReportStatusText(const std::string& text, engine::StatusKind kind) = 0;
  // A server text for an unknown status, to be shown in a message box (later, not from inside
  // the handler).
  virtual void ShowServerMessage(const std::string& text) = 0;
  // Bytes of media that must arrive before playing starts.
  virtual uint32_t GetPrebufferBytes() = 0;
  // A download session: what its file will hold, a piece of a chunk, the end. The views are
  // valid during the call only.
  virtual void OnSessionInfo(const QvsSessionInfo& /*info*/) {}
  virtual void OnSessionChunk(const QvsSessionChunk& /*piece*/) {}
  virtual void OnSessionEnd(const QvsSessionEnd& /*end*/) {}

 protected:
  ~CQVClientOwner() = default;
};
