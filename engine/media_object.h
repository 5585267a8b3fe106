#pragma once
// What the player plays: the operations the player engine calls (open, prepare, play, pause,
// stop...) and the callbacks through which the object's elements report to it. Every operation
// has a default here; media objects override what they have.
//
// Reports reach the owner (CServiceBase) on the thread of the element event behind them: the
// decode thread, the wave device's callback thread, or the caller's own. From inside a report
// the owner may call Stop, Pause, Unprepare and Close of the media object that reported: these
// never wait for the thread they are called on (the decoder stage only asks its loop to end, the
// wave device does not join its callback thread from that thread), and the threads end when the
// report returns. Open, Prepare and Play from inside a report are refused by a decoder stage
// whose thread is the caller (kErrDecoderSetup); the owner posts them to its own thread
// instead. The owner never deletes the media object from inside one of its reports, and, as
// everywhere, serialises its own calls: a report that comes while the owner's thread is still
// inside Play (a short track can end that fast) waits for Play to return before it calls.
#include <cstdint>
#include <string>

#include "engine/engine_errors.h"
#include "engine/media_kinds.h"

namespace engine {

class CMediaElement;

class CMediaObject {
 public:
  CMediaObject() = default;
  virtual ~CMediaObject() = default;
  CMediaObject(const CMediaObject&) = delete;
  CMediaObject& operator=(const CMediaObject&) = delete;

  // Called by the player engine on the user-interface thread; 0 or an engine error code.
  virtual int SetStartPosition(uint32_t /*position*/) { return 0; }
  virtual int SetEndPosition(uint32_t /*position*/) { return 0; }
  virtual int Open(const std::string& /*path*/) { return 0; }
  virtual int Close() { return 0; }
  virtual int Prepare() { return 0; }
  virtual int Unprepare() { return 0; }
  virtual int Play() { return 0; }
  virtual int Stop() { return 0; }
  virtual int Pause() { return 0; }
  virtual uint32_t GetBytePosition() { return 0; }
  virtual int Reconnect() { return kErrNotSupported; }
  virtual int Restart() { return kErrNotSupported; }

  // Each callback runs on the thread of the element event that raised it (see CMediaElement).
  virtual void OnSourceReady(CMediaElement* /*element*/) {}
  virtual void OnElementRunState(CMediaElement* /*element*/) {}
  virtual void OnElementSpare(CMediaElement* /*element*/) {}
  virtual void OnElementStarted(CMediaElement* /*element*/) {}
  virtual void OnElementFinished(CMediaElement* /*element*/) {}
  virtual void OnElementDrained(CMediaElement* /*element*/) {}
  virtual void OnElementError(CMediaElement* /*element*/, int /*code*/) {}
  virtual void OnElementStatus(CMediaElement* /*element*/, int /*status*/, int /*value*/) {}
  virtual void OnElementText(CMediaElement* /*element*/, const std::string& /*text*/, StatusKind /*kind*/) {}
};

}  // namespace engine
