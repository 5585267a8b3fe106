// The demo mode's download dialog run modally on an offscreen window: it ends by itself after 50
// ticks of its timer, and a run cancelled after 20 leaves the count for the next run, which ends
// after the 30 ticks left. Ticks are counted as the dialog's timer messages arrive.
#include <gtest/gtest.h>

#include "cdrecord/demo_progress_dlg.h"
#include "framework/message_box.h"
#include "framework/progress_ctrl.h"
#include "resources/cd_recording_ids.h"

namespace {

using cdrecord::CDemoProgressDlg;

// The dialog with its timer messages counted; at tick cancelAt of a run it presses Cancel.
class CountedDemoDialog : public CDemoProgressDlg {
 public:
  explicit CountedDemoDialog(int cancelAt) : m_cancelAt(cancelAt) {}
  const framework::MessageMap* GetMessageMap() const override {
    static const framework::MessageMap map(CDemoProgressDlg::GetMessageMap(), {
        framework::MapMessage<CountedDemoDialog>(platform::WM_TIMER, &CountedDemoDialog::OnTick),
    });
    return &map;
  }
  int ticks = 0;
  std::vector<int> barPositions;

 private:
  platform::LRESULT OnTick(platform::WPARAM wParam, platform::LPARAM lParam) {
    if (wParam != kStepTimer) return 0;
    ++ticks;
    OnTimer(wParam, lParam);
    barPositions.push_back(framework::CProgressCtrl(GetDlgItem(IDC_DEMO_PROGRESS_BAR)).GetPos());
    if (ticks == m_cancelAt) SendMessage(platform::WM_COMMAND, framework::IDCANCEL, 0);
    return 0;
  }
  const int m_cancelAt;
};

TEST(DemoProgressDialog, ARunEndsByItselfAfterFiftyTicks) {
  CDemoProgressDlg::ResetStepCount();
  CountedDemoDialog dialog(-1);
  EXPECT_EQ(dialog.DoModal(), framework::IDOK);
  EXPECT_EQ(dialog.ticks, 50);
  EXPECT_EQ(dialog.barPositions.front(), 1);
  EXPECT_EQ(dialog.barPositions[24], 25);
  EXPECT_EQ(CDemoProgressDlg::StepCount(), 0);
}

TEST(DemoProgressDialog, ACancelledRunLeavesTheRestForTheNext) {
  CDemoProgressDlg::ResetStepCount();
  CountedDemoDialog cancelled(20);
  EXPECT_EQ(cancelled.DoModal(), framework::IDCANCEL);
  EXPECT_EQ(cancelled.ticks, 20);
  EXPECT_EQ(CDemoProgressDlg::StepCount(), 20);

  CountedDemoDialog next(-1);
  EXPECT_EQ(next.DoModal(), framework::IDOK);
  EXPECT_EQ(next.ticks, 30);
  // The bar starts empty and continues from the count kept.
  EXPECT_EQ(next.barPositions.front(), 21);
  EXPECT_EQ(next.barPositions.back(), 50);
  EXPECT_EQ(CDemoProgressDlg::StepCount(), 0);
}

}  // namespace
