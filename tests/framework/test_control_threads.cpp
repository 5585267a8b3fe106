// Controls touched from a worker thread: every call is carried to the control's own thread as
// a message and answered there, while that thread runs its message loop.
#include <gtest/gtest.h>

#include <atomic>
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
