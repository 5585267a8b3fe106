// Controls touched from a worker thread: every call is carried to the control's own thread as
// a message and answered there, while that thread runs its message loop.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "control_host.h"
#include "framework/list_ctrl.h"
#include "framework/tree_ctrl.h"
#include "platform/qt_message_pump.h"
#include "platform/window_messages.h"

using namespace framework;
using frameworktest::ControlHost;

namespace {

// Runs the calling thread's messages until the worker says it is done (it posts WM_APP to the
// host as its last act, which wakes the wait).
void RunUntil(const std::atomic<bool>& done) {
  while (!done.load()) {
    platform::WaitMessage(1000);
    platform::PumpWaitingMessages();
  }
}

}  // namespace

TEST(ControlThreads, AWorkersCallsToAListAndATreeRunOnTheControlsThread) {
  ControlHost host;
  CListCtrl list;
  CTreeCtrl tree;
  ASSERT_TRUE(list.Create("", WS_CHILD | LVS_REPORT, CRect{0, 0, 200, 100}, &host, 1));
  ASSERT_TRUE(tree.Create("", WS_CHILD, CRect{0, 100, 200, 200}, &host, 2));
  list.InsertColumn(0, "Title", LVCFMT_LEFT, 100);
  list.InsertColumn(1, "Artist", LVCFMT_LEFT, 100);
  constexpr int kRows = 300;
  std::atomic<bool> done{false};
  std::string readBack;
  int count = 0;
  std::thread worker([&] {
    HTREEITEM parent = tree.InsertItem("list");
    for (int i = 0; i < kRows; ++i) {
      const int row = list.InsertItem(i, "title " + std::to_string(i));
      list.SetItemText(row, 1, "artist " + std::to_string(i));
      list.SetItemData(row, i);
      tree.InsertItem("track " + std::to_string(i), parent);
    }
    list.SortItemsByColumnText(1, true);
    readBack = list.GetItemText(0, 1) + "|" + tree.GetItemText(tree.GetChildItem(parent));
    count = static_cast<int>(tree.GetCount());
    done.store(true);
    host.PostMessage(platform::WM_APP);
  });
  RunUntil(done);
  worker.join();
  EXPECT_EQ(list.GetItemCount(), kRows);
  EXPECT_EQ(count, kRows + 1);
  EXPECT_EQ(readBack, "artist 99|track 0");
  EXPECT_EQ(host.Count(LVN_INSERTITEM), static_cast<size_t>(kRows)) << "told on the host's thread";
}

namespace {

// A shown window that writes down on which thread it was erased and painted.
class PaintRecorder final : public CWnd {
 public:
  std::thread::id eraseThread, paintThread;
  bool erased = false, painted = false;

  LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == platform::WM_ERASEBKGND) {
      erased = true;
      eraseThread = std::this_thread::get_id();
    } else if (message == platform::WM_PAINT) {
      painted = true;
      paintThread = std::this_thread::get_id();
    }
    return CWnd::WindowProc(hwnd, message, wParam, lParam);
  }
};

}  // namespace

// A worker that fills a control may ask for it to be drawn again, as the window system allows
// any thread to: the window is erased and painted on its own thread.
TEST(ControlThreads, AnInvalidationFromAWorkerIsDrawnOnTheWindowsThread) {
  for (const bool wholeWindow : {true, false}) {
    SCOPED_TRACE(wholeWindow ? "Invalidate" : "InvalidateRect");
    PaintRecorder window;
    ASSERT_TRUE(window.Create("painted", WS_VISIBLE, CRect{0, 0, 120, 80}, nullptr, 0));
    // Whatever the first showing paints is done before the worker asks.
    const auto settle = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!window.painted && std::chrono::steady_clock::now() < settle) {
      platform::WaitMessage(100);
      platform::PumpWaitingMessages();
    }
    // A drawing this thread asked for is pending when the worker asks, so the worker's request
    // finds nothing of its own to post. The worker's word that it asked is a relaxed store, no
    // synchronisation: whatever the request changed must reach the window's state through the
    // window's own thread, or the paint below reads it unordered.
    window.Invalidate(false);
    std::atomic<bool> asked{false};
    std::thread worker([&] {
      const CRect part{10, 10, 40, 40};
      if (wholeWindow) window.Invalidate(true);
      else window.InvalidateRect(&part, true);
      asked.store(true, std::memory_order_relaxed);
    });
    while (!asked.load(std::memory_order_relaxed)) std::this_thread::yield();
    window.erased = window.painted = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(window.erased && window.painted) && std::chrono::steady_clock::now() < deadline) {
      platform::WaitMessage(100);
      platform::PumpWaitingMessages();
    }
    worker.join();
    EXPECT_TRUE(window.erased);
    EXPECT_TRUE(window.painted);
    EXPECT_EQ(window.eraseThread, std::this_thread::get_id());
    EXPECT_EQ(window.paintThread, std::this_thread::get_id());
    window.DestroyWindow();
  }
}
