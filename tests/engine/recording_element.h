/*
 * Test doubles that observe a chain from both ends. RecordingElement counts each notification a
 * buffer gives it in atomic counters and can run a hook that a test installs. RecordingOwner
 * appends every element report, together with the reporting element, to a mutex-guarded list.
 */
#pragma once
// Test doubles: an element that counts the notifications its buffers give it, and an owner
// that records what elements report.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/media_element.h"
#include "engine/media_object.h"

namespace engine::testing {

class RecordingElement : public CMediaElement {
 public:
  explicit RecordingElement(CMediaObject* owner = nullptr) : CMediaElement(owner) {}

  // The count is raised before the hook runs, so a hook sees its own notification already counted.
  void OnSpaceAvailable() override {
    ++spaceAvailable;
    if (onSpaceAvailable) onSpaceAvailable();
  }
  void OnDataAvailable() override {
    ++dataAvailable;
    if (onDataAvailable) onDataAvailable();
  }
  void OnBufferFull() override { ++bufferFull; }
  // After counting and running the hook, the base handling still runs, so the element keeps the
  // normal drained behaviour.
  void OnDrained() override {
    ++drained;
    if (onDrained) onDrained();
    CMediaElement::OnDrained();
  }

  // The counters are atomic because buffers may notify from the threads that feed them.
  std::atomic<int> spaceAvailable{0};
  std::atomic<int> dataAvailable{0};
  std::atomic<int> bufferFull{0};
  std::atomic<int> drained{0};
  // The hooks are empty by default and are called only when set. A hook may call back into the
  // buffer, as the nested TakeBlock test does.
  std::function<void()> onSpaceAvailable;
  std::function<void()> onDataAvailable;
  std::function<void()> onDrained;
};

// Reports may come from any thread of the chain; the record is read once the chain is quiet.
class RecordingOwner : public CMediaObject {
 public:
  void OnElementRunState(CMediaElement* element) override { Record("runstate", element); }
  void OnElementDrained(CMediaElement* element) override { Record("drained", element); }
  void OnElementError(CMediaElement* element, int code) override { Record("error " + std::to_string(code), element); }
  void OnElementStatus(CMediaElement* element, int status, int value) override {
    Record("status " + std::to_string(status) + " " + std::to_string(value), element);
  }
  void OnElementText(CMediaElement* element, const std::string& text, StatusKind) override { Record("text " + text, element); }

  // Counts exact string matches, for example "drained" or "error -6".
  int Count(const std::string& event) {
    std::lock_guard<std::mutex> lock(m_mutex);
    int n = 0;
    for (const auto& e : events) n += e.first == event;
    return n;
  }

  std::vector<std::pair<std::string, CMediaElement*>> events;

 private:
  void Record(std::string what, CMediaElement* element) {
    std::lock_guard<std::mutex> lock(m_mutex);
    events.emplace_back(std::move(what), element);
  }
  std::mutex m_mutex;
};

}  // namespace engine::testing
