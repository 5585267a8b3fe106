#pragma once
// The Record Tracks page's two worker threads. The device-list thread makes the page's recorder
// (loading the device library and finding the drives takes its time) and touches no window;
// the track-tree thread fills the page's track tree through the organizer, whose every call on
// the tree is a message the user-interface thread answers. Each thread posts its end to the
// page, and neither is ever killed: a stop asks the thread to end, then waits for it while
// dispatching this thread's messages, for a bounded time.
//
// Threads: Start, Stop, Take and the destructors on the user-interface thread; the work runs on
// the thread each starts.
#include <atomic>
#include <functional>
#include <memory>

#include "cdrecord/cd_recorder.h"
#include "platform/event.h"
#include "platform/mutex.h"
#include "platform/thread.h"
#include "platform/window_types.h"

namespace cdrecord {

// Posted to the page when a thread has ended (wParam the start it ended, counted by the thread
// object, so that the page knows an end another start has replaced since).
inline constexpr platform::UINT WM_RECORD_DEVICES_MADE = platform::WM_APP + 0x34;
inline constexpr platform::UINT WM_RECORD_TREE_FILLED = platform::WM_APP + 0x35;

// How long a stop waits for a thread, dispatching meanwhile.
inline constexpr int64_t kRecordThreadStopWaitMs = 10000;
// The event the track-tree thread sets when it ends (process-wide, manual reset).
inline constexpr const char* kRecordTreeEventName = "RecordPhilThread";

// Waits until event is set or timeoutMs passed, dispatching the calling thread's messages; a
// thread that sets the event ends the wait early by posting to the waiting thread. True when
// the event was set.
bool WaitDispatching(platform::Event& event, int64_t timeoutMs);

class CDeviceListThread {
 public:
  CDeviceListThread();
  ~CDeviceListThread();
  CDeviceListThread(const CDeviceListThread&) = delete;
  CDeviceListThread& operator=(const CDeviceListThread&) = delete;

  // Makes the recorder for owner on a thread of normal priority (quietly: a failure is the
  // caller's to explain); posts WM_RECORD_DEVICES_MADE to page when done. False when the thread
  // could not be made.
  bool Start(platform::HWND page, platform::HWND owner, bool demoMode);
  bool IsRunning() const;
  uint32_t Generation() const { return m_generation; }
  // What the thread made: null when no recorder could be made. Once, after the message.
  std::unique_ptr<CCDRecorder> Take();
  // Waits for the thread (bounded). One still inside the device library after the bound is let
  // go: it deletes what it makes itself, and nothing of the page is left for it to touch. It
  // holds the device library's gate meanwhile, so that no other recorder uses the library
  // under it.
  void Stop();

 private:
  struct Job {
    platform::Event done{true, false};
    platform::Mutex lock;
    std::unique_ptr<CCDRecorder> recorder GUARDED_BY(lock);
    bool abandoned GUARDED_BY(lock) = false;
  };
  std::shared_ptr<Job> m_job;
  platform::Thread m_thread;
  uint32_t m_generation = 0;
};

class CTrackTreeThread {
 public:
  CTrackTreeThread();
  ~CTrackTreeThread();
  CTrackTreeThread(const CTrackTreeThread&) = delete;
  CTrackTreeThread& operator=(const CTrackTreeThread&) = delete;

  // Runs fill on a thread below normal priority; fill reads running between its steps and
  // entries. A fill before is stopped first. The event is reset before and set when fill
  // returns; WM_RECORD_TREE_FILLED goes to page then, stopped or not. False when the thread
  // could not be made.
  bool Start(platform::HWND page, std::function<void(const std::atomic<bool>& running)> fill);
  bool IsRunning() const;
  uint32_t Generation() const { return m_generation; }
  // Clears the running flag and waits for the fill to return, dispatching: it stops at its next
  // entry, and each of its calls on the tree is answered while this thread dispatches. A fill
  // that outlasts the bound is waited for to the end: it uses the page's tree.
  void Stop();

 private:
  // The process-wide event others may watch, and the one this object waits on.
  std::shared_ptr<platform::Event> m_event;
  platform::Event m_done{true, true};
  std::atomic<bool> m_running{false};
  platform::Thread m_thread;
  uint32_t m_generation = 0;
};

}  // namespace cdrecord
