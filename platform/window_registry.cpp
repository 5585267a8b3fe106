/*
 * Keeps one process-wide table that maps each window handle to its receiving procedure, its owning
 * thread's queue, and its title and class texts, all behind one mutex. Handles come from a counter
 * that only grows, so an erased handle is never handed out again. Each lookup copies what it needs
 * while holding the lock and returns the copy, so callers post messages, call procedures or start
 * listeners with the lock released. Entries leave the table either one at a time through
 * DestroyWindow or all together when a thread's queue closes.
 */
#include "platform/window_registry.h"

#include <map>

#include "platform/instance_broadcast.h"
#include "platform/message_queue.h"
#include "platform/mutex.h"

namespace platform {

namespace {

// The queue is held weakly so the table does not keep an ended thread's queue alive. queueIdentity
// keeps the bare address so ForgetWindowsOf can still match the entries after the weak pointer has
// expired.
struct WindowEntry {
  WindowProcedure* procedure = nullptr;
  std::weak_ptr<ThreadMessageQueue> queue;
  const ThreadMessageQueue* queueIdentity = nullptr;
  bool topLevel = false;
  std::string title;
  std::string className;
};

struct WindowTable {
  Mutex mutex;
  std::map<uintptr_t, WindowEntry> windows GUARDED_BY(mutex);
  uintptr_t nextHandle GUARDED_BY(mutex) = 0x10000;  // far from HWND_BROADCAST
};

WindowTable& Table() {
  static WindowTable* table = new WindowTable();  // outlives every thread's queue at exit
  return *table;
}

uintptr_t Key(HWND hwnd) { return reinterpret_cast<uintptr_t>(hwnd); }

}  // namespace

HWND CreateMessageWindow(WindowProcedure* procedure, bool topLevel) {
  // A null procedure gets no handle. Otherwise the calling thread's queue becomes the window's
  // owner.
  if (!procedure) return nullptr;
  auto queue = ThreadMessageQueue::ForCurrentThread();
  HWND hwnd;
  {
    WindowTable& table = Table();
    MutexLock guard(table.mutex);
    // The counter is post-incremented: the first window gets 0x10000, the next 0x10001, and so on.
    hwnd = reinterpret_cast<HWND>(table.nextHandle++);
    table.windows[Key(hwnd)] = WindowEntry{procedure, queue, queue.get(), topLevel, {}, {}};
  }
  // This is called after the table lock is released.
  if (topLevel) StartBroadcastListener();
  return hwnd;
}

bool DestroyWindow(HWND hwnd) {
  WindowProcedure* procedure = WindowProcedureOf(hwnd);
  auto queue = WindowQueue(hwnd);
  if (!procedure || !queue || !queue->IsCurrentThread()) return false;
  // WM_DESTROY reaches the procedure while the handle is still registered, so lookups by that
  // handle still succeed inside the procedure.
  procedure->WindowProc(hwnd, WM_DESTROY, 0, 0);
  {
    WindowTable& table = Table();
    MutexLock guard(table.mutex);
    table.windows.erase(Key(hwnd));
  }
  // Work queued for the handle is dropped only after the entry is gone, so nothing new can be
  // posted to the handle between the two steps.
  queue->ForgetWindow(hwnd);
  return true;
}

bool IsWindow(HWND hwnd) {
  WindowTable& table = Table();
  MutexLock guard(table.mutex);
  return table.windows.count(Key(hwnd)) != 0;
}

std::shared_ptr<ThreadMessageQueue> WindowQueue(HWND hwnd) {
  WindowTable& table = Table();
  MutexLock guard(table.mutex);
  auto found = table.windows.find(Key(hwnd));
  // Null both for an unknown handle and for a window whose thread's queue no longer exists.
  return found == table.windows.end() ? nullptr : found->second.queue.lock();
}

// The pointer is returned after the lock is released, so the caller must be on the window's
// thread, where the window can end.
WindowProcedure* WindowProcedureOf(HWND hwnd) {
  WindowTable& table = Table();
  MutexLock guard(table.mutex);
  auto found = table.windows.find(Key(hwnd));
  return found == table.windows.end() ? nullptr : found->second.procedure;
}

std::vector<HWND> TopLevelWindows() {
  WindowTable& table = Table();
  MutexLock guard(table.mutex);
  // Returns a copy of the handles, so callers can walk it without holding the lock.
  std::vector<HWND> result;
  for (auto& [key, entry] : table.windows)
    if (entry.topLevel) result.push_back(reinterpret_cast<HWND>(key));
  return result;
}

void SetWindowTitle(HWND hwnd, const std::string& title) {
  WindowTable& table = Table();
  MutexLock guard(table.mutex);
  auto found = table.windows.find(Key(hwnd));
  if (found != table.windows.end()) found->second.title = title;
}

std::string GetWindowTitle(HWND hwnd) {
  WindowTable& table = Table();
  MutexLock guard(table.mutex);
  auto found = table.windows.find(Key(hwnd));
  return found == table.windows.end() ? std::string() : found->second.title;
}

HWND FindWindowByTitle(const std::string& title) {
  WindowTable& table = Table();
  MutexLock guard(table.mutex);
  for (auto& [key, entry] : table.windows)
    if (entry.topLevel && entry.title == title) return reinterpret_cast<HWND>(key);
  return nullptr;
}

void SetWindowClassName(HWND hwnd, const std::string& className) {
  WindowTable& table = Table();
  MutexLock guard(table.mutex);
  auto found = table.windows.find(Key(hwnd));
  if (found != table.windows.end()) found->second.className = className;
}

std::string GetWindowClassName(HWND hwnd) {
  WindowTable& table = Table();
  MutexLock guard(table.mutex);
  auto found = table.windows.find(Key(hwnd));
  return found == table.windows.end() ? std::string() : found->second.className;
}

HWND FindWindow(const std::string& className, const std::string& title) {
  WindowTable& table = Table();
  MutexLock guard(table.mutex);
  for (auto& [key, entry] : table.windows)
    if ((className.empty() || entry.className == className) && (title.empty() || entry.title == title))
      return reinterpret_cast<HWND>(key);
  return nullptr;
}

void ForgetWindowsOf(const ThreadMessageQueue* queue) {
  WindowTable& table = Table();
  MutexLock guard(table.mutex);
  for (auto it = table.windows.begin(); it != table.windows.end();) {
    if (it->second.queueIdentity == queue)
      it = table.windows.erase(it);
    else
      ++it;
  }
}

}  // namespace platform
