// The "obsolete list" message of a load goes through the framework's message box by its string
// id: in a headless run it takes its answer from the TAVORO_TEST_ANSWERS script and reports it,
// and without windows its text reaches standard error; the load never waits for a window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "framework/test_answers.h"
#include "media/song_list.h"
#include "song_list_bytes.h"
#include "support/registry_sandbox.h"
#include "app/program_texts/program_message_boxes.h"
#include "app/program_texts/program_texts.h"

namespace {

TEST(SongListLoadMessage, ShownAsMessageBoxOfString130) {
  ASSERT_TRUE(app::InstallProgramTexts());
  app::ShowUserMessagesInMessageBoxes();
  testsupport::TempFolder folder;
  const std::string list = folder.Path() + "old.qsl";
  testsupport::WriteFile(list, testsupport::Header("old", "sls2", 1) + testsupport::Arrays({"t"}));

  const std::string answers = folder.Path() + "answers";
  std::ofstream(answers) << "box:130 1\n";
  setenv("TAVORO_TEST_ANSWERS", answers.c_str(), 1);
  framework::TestAnswers::Reset();
  testing::internal::CaptureStderr();
  media::CSongList songs;
  EXPECT_EQ(songs.Load(list), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "answer box:130 1\n");

  unsetenv("TAVORO_TEST_ANSWERS");
  framework::TestAnswers::Reset();
  testing::internal::CaptureStderr();
  EXPECT_EQ(songs.Load(list), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "This Track List file is obsolete and cannot be opened.\n");
}

}  // namespace
