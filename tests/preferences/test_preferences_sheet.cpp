// The sheet as the application opens it: its pages and start page, and what OK with a changed
// setting does to the track that plays.
#include "framework/slider_ctrl.h"
#include "resources/preferences_ids.h"
#include "tests/preferences/preferences_fixture.h"
// Last: its command ids are macros.
#include "resources/resource.h"

namespace {

using preferencestest::PreferencesTest;

TEST_F(PreferencesTest, TheSheetHoldsFivePagesAndOpensOnTheAskedOneOrTheFirst) {
  const struct {
    int asked;
    int shown;
  } cases[] = {{0, 0}, {3, 3}, {4, 4}, {5, 0}, {-1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    Open(c.asked);
    EXPECT_EQ(m_sheet->GetPageCount(), 5);
    EXPECT_EQ(m_sheet->GetActiveIndex(), c.shown);
    EXPECT_EQ(m_sheet->GetDlgItem(framework::ID_APPLY_NOW), nullptr) << "no Apply button";
    std::vector<std::string> captions;
    for (int i = 0; i < m_sheet->GetPageCount(); ++i) captions.push_back(m_sheet->GetPage(i)->GetCaption());
    EXPECT_EQ(captions, (std::vector<std::string>{"General", "Connection", "Firewall", "Performance", "Music File Types"}));
    m_sheet.reset();
  }
  // The command opens it modally; the headless answer cancels it.
  WriteAnswers("sheet:Preferences 2\n");
  testing::internal::CaptureStderr();
  m_app->OnCmdMsg(ID_PREFERENCES, 0, nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("answer sheet:Preferences 2"), std::string::npos);
}

TEST_F(PreferencesTest, OkWithAChangeReopensThePlayingTrackAndPlaysOn) {
  const std::string track = std::string(TAVORO_TEST_DATA) + "/wav/sine_s16_mono_11025.wav";
  for (bool change : {false, true}) {
    SCOPED_TRACE(change);
    Store({{"Buffer MS", 2000}});
    m_app->OpenDocumentFile(track);
    ASSERT_NE(Engine().GetMedia(), nullptr);
    ASSERT_TRUE(PumpUntil([this] { return Engine().GetMedia()->IsPlaying(); }));
    Open(3);
    if (change) framework::CSliderCtrl(Field(IDC_BUFFER_SIZE)).SetPos(4000);
    // The engine names the document again when it opens the track.
    testing::internal::CaptureStdout();
    const bool ended = PressOkAndApply();
    const std::string traced = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ended);
    EXPECT_EQ(StoredInt("Buffer MS"), change ? 4000 : 2000);
    EXPECT_EQ(traced.find("title ") != std::string::npos, change) << traced;
    ASSERT_NE(Engine().GetMedia(), nullptr);
    EXPECT_TRUE(PumpUntil([this] { return Engine().GetMedia()->IsPlaying(); }));
  }
}

}  // namespace
