#pragma once
// Test doubles: an element that counts the notifications its buffers give it, and an owner
// that records what elements report.
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "engine/media_element.h"
#include "engine/media_object.h"

namespace engine::testing {

class RecordingElement : public CMediaElement {
 public:
  explicit RecordingElement(CMediaObject* owner = nullptr) : CMediaElement(owner) {}

  void OnSpaceAvailable() override {
    ++spaceAvailable;
    if (onSpaceAvailable) onSpaceAvailable();
  }
  void OnDataAvailable() override {
    ++dataAvailable;
    if (onDataAvailable) onDataAvailable();
  }
  void OnBufferFull() override { ++bufferFull; }
  void OnDrained() override {
    ++drained;
    if (onDrained) onDrained();
    CMediaElement::OnDrained();
  }

  std::atomic<int> spaceAvailable{0};
  std::atomic<int> dataAvailable{0};
  std::atomic<int> bufferFull{0};
  std::atomic<int> drained{0};
  std::function<void()> onSpaceAvailable;
  std::function<void()> onDataAvailable;
  std::function<void()> onDrained;
};

class RecordingOwner : public CMediaObject {
 public:
  void OnElementRunState(CMediaElement* element) override { events.push_back(Name("runstate", element)); }
  void OnElementDrained(CMediaElement* element) override { events.push_back(Name("drained", element)); }
  void OnElementError(CMediaElement* element, int code) override {
    events.push_back(Name("error " + std::to_string(code), element));
  }
  void OnElementStatus(CMediaElement* element, int status, int value) override {
    events.push_back(Name("status " + std::to_string(status) + " " + std::to_string(value), element));
  }
  void OnElementText(CMediaElement* element, const std::string& text) override {
    events.push_back(Name("text " + text, element));
  }

  int Count(const std::string& event) const {
    int n = 0;
    for (const auto& e : events) n += e.first == event;
    return n;
  }

  std::vector<std::pair<std::string, CMediaElement*>> events;

 private:
  static std::pair<std::string, CMediaElement*> Name(std::string what, CMediaElement* element) {
    return {std::move(what), element};
  }
};

}  // namespace engine::testing
