// The "Please Wait ..." dialog on an offscreen window: its texts, and the spinning disc drawn at
// (175, 20) tick by tick, checked against the committed pictures as Qt's own BMP reader reads
// them, laid through their mask over the button face.
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "cdrecord/writing_toc_dlg.h"
#include "framework/sys_colors.h"
#include "platform/qt_message_pump.h"
#include "platform/window_messages.h"
#include "resources/cd_recording_ids.h"

namespace {

using cdrecord::CWritingTocDlg;

QImage CommittedPicture(const std::string& file) {
  return QImage(QString::fromStdString(std::string(TAVORO_TEST_DATA) + "/../../resources/face/" + file)).convertToFormat(QImage::Format_RGB32);
}

// Delivers messages until done holds; false when it does not within the bound.
bool PumpTocUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    platform::WaitMessage(20);
    platform::PumpWaitingMessages();
  }
  return true;
}

// The pixels of the surface that differ from frame laid through mask over the colour face.
int FrameMismatches(const QImage& surface, const QImage& frame, const QImage& mask, QRgb face) {
  int wrong = 0;
  for (int y = 0; y < frame.height(); ++y)
    for (int x = 0; x < frame.width(); ++x) {
      const bool shows = (mask.pixel(x, y) & 0xFFFFFF) == 0;
      const QRgb expected = shows ? frame.pixel(x, y) : face;
      if ((surface.pixel(x, y) & 0xFFFFFF) != (expected & 0xFFFFFF)) ++wrong;
    }
  return wrong;
}

TEST(WritingTocDialog, ShowsItsTextsAndSpinsTheDiscThroughItsMask) {
  const QImage first = CommittedPicture("writing_toc_1.bmp"), second = CommittedPicture("writing_toc_2.bmp"),
               mask = CommittedPicture("writing_toc_mask.bmp");
  ASSERT_FALSE(first.isNull() || second.isNull() || mask.isNull());
  ASSERT_EQ(first.size(), mask.size());
  ASSERT_EQ(second.size(), mask.size());
  // The two frames differ where the mask shows them, or the disc would not turn.
  int differing = 0;
  for (int y = 0; y < mask.height(); ++y)
    for (int x = 0; x < mask.width(); ++x) differing += first.pixel(x, y) != second.pixel(x, y);
  ASSERT_GT(differing, 20);

  CWritingTocDlg dialog;
  ASSERT_TRUE(dialog.CreateModeless());
  EXPECT_EQ(dialog.GetWindowText(), "Please Wait ...");
  EXPECT_EQ(dialog.GetDlgItemText(IDC_CDR_ACTIVITY), "Writing Table of Contents ....");
  EXPECT_EQ(dialog.GetDlgItemText(IDC_CDR_BLINK), "");
  EXPECT_FALSE(dialog.IsWindowVisible());
  framework::CRect client;
  dialog.GetClientRect(client);
  EXPECT_GE(client.Width(), CWritingTocDlg::kFrameX + mask.width());
  EXPECT_GE(client.Height(), CWritingTocDlg::kFrameY + mask.height());
  // Around the disc shows the face the dialog is drawn with, at a corner of its client area.
  const QRgb faceRgb = dialog.Widget()->grab().toImage().pixel(1, 1);
  const framework::COLORREF face = dialog.FaceColor();
  EXPECT_EQ(faceRgb & 0xFFFFFF, qRgb(framework::GetRValue(face), framework::GetGValue(face), framework::GetBValue(face)) & 0xFFFFFF);

  dialog.Show();
  EXPECT_TRUE(dialog.IsWindowVisible());
  EXPECT_EQ(dialog.FramesDrawn(), 0);
  framework::CWnd* site = dialog.AnimationWindow();
  ASSERT_NE(site, nullptr);
  framework::CRect at;
  site->GetWindowRect(at);
  framework::CPoint corner{at.left, at.top};
  dialog.ScreenToClient(corner);
  EXPECT_EQ(corner.x, CWritingTocDlg::kFrameX);
  EXPECT_EQ(corner.y, CWritingTocDlg::kFrameY);
  EXPECT_EQ(at.Width(), mask.width());
  EXPECT_EQ(at.Height(), mask.height());
  // The second picture first, then the two in turn.
  const QImage* expected[] = {&second, &first, &second};
  for (int tick = 1; tick <= 3; ++tick) {
    SCOPED_TRACE(tick);
    ASSERT_TRUE(PumpTocUntil([&] { return dialog.FramesDrawn() >= tick; }));
    EXPECT_EQ(FrameMismatches(site->Surface(), *expected[tick - 1], mask, faceRgb), 0);
  }
}

}  // namespace
