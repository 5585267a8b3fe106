#pragma once
// What a media object offers its elements: the callbacks through which an element reports to
// its owner. Every callback does nothing here; media objects override the ones they need. The
// media object's own operations (open, play, seek...) are declared with the media objects.
#include <string>

namespace engine {

class CMediaElement;

class CMediaObject {
 public:
  CMediaObject() = default;
  virtual ~CMediaObject() = default;
  CMediaObject(const CMediaObject&) = delete;
  CMediaObject& operator=(const CMediaObject&) = delete;

  // Each callback runs on the thread of the element event that raised it (see CMediaElement).
  virtual void OnSourceReady(CMediaElement* /*element*/) {}
  virtual void OnElementRunState(CMediaElement* /*element*/) {}
  virtual void OnElementSpare(CMediaElement* /*element*/) {}
  virtual void OnElementStarted(CMediaElement* /*element*/) {}
  virtual void OnElementFinished(CMediaElement* /*element*/) {}
  virtual void OnElementDrained(CMediaElement* /*element*/) {}
  virtual void OnElementError(CMediaElement* /*element*/, int /*code*/) {}
  virtual void OnElementStatus(CMediaElement* /*element*/, int /*status*/, int /*value*/) {}
  virtual void OnElementText(CMediaElement* /*element*/, const std::string& /*text*/) {}
};

}  // namespace engine
