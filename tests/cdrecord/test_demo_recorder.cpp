// The demo recorder, the recorder settings kept in the profile, the warnings' "Don't show this
// warning again." and start-up's recorder probe.
#include <gtest/gtest.h>

#include <filesystem>

#include "cdrecord/demo_cd_recorder.h"
#include "cdrecord/recorder_maker.h"
#include "cdrecord/recording_warnings.h"
#include "cdrecord/recorder_ui_double.h"
#include "foundation/app_profile.h"
#include "foundation/cd_recorder_factory.h"
#include "support/registry_sandbox.h"

namespace {

using cdrtest::RecorderUiDouble;

// A list that can hold an entry text that does not unpack.
class RawSongList : public media::CSongList {
 public:
  // Inserts the text at the end as it stands, with no packing. A text that does not unpack still
  // becomes an entry, which the cases below rely on.
  void Append(const std::string& text) { InsertEntryText(GetCount(), text); }
};

// Packs a valid entry at the list's current version, with every text field set to "Text". snprintf
// cuts a path that is too long and still ends it with a terminator. Each text field is written
// with a 64-byte bound.
std::string EntryFor(const std::string& path) {
  media::songlist_entry entry{};
  std::snprintf(entry.path, sizeof entry.path, "%s", path.c_str());
  for (char* field : {entry.title, entry.artist, entry.album, entry.genre, entry.action, entry.volume_name, entry.extra})
    std::snprintf(field, 64, "Text");
  return media::PackSongListEntry(entry, media::CSongList::kCurrentVersion);
}

// Per the cases, RecordTrackList returns true for any list with at least one entry, broken or not,
// and false for an empty one. Message 1027 comes at most once, even with two broken entries.
TEST(DemoRecorder, RecordChecksTheListOnly) {
  struct Case {
    const char* name;
    std::vector<std::string> entries;  // "" stands for an entry that does not unpack
    bool result;
    std::vector<std::string> asked;
  };
  const Case cases[] = {
      {"three valid entries", {EntryFor("/a.wav"), EntryFor("/b.mp3"), EntryFor("/c.vqt")}, true, {}},
      {"second entry broken", {EntryFor("/a.wav"), "", EntryFor("/c.vqt")}, true, {"message 1027"}},
      {"two broken entries: one message", {"", ""}, true, {"message 1027"}},
      {"empty list", {}, false, {"message 1027"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecorderUiDouble ui;
    RawSongList list;
    // "local|" is the text used for an entry that does not unpack.
    for (const auto& text : c.entries) list.Append(text.empty() ? std::string("local|") : text);
    cdrecord::CDemoCDRecorder recorder(nullptr);
    // SetTrackList takes every list here, the empty one too. The recorder's copy keeps the same
    // count.
    EXPECT_TRUE(recorder.SetTrackList(list));
    EXPECT_EQ(recorder.GetTrackList().GetCount(), list.GetCount());
    EXPECT_EQ(recorder.RecordTrackList(), c.result);
    // ui.asked lists, in order, what the recorder showed through the interface double.
    EXPECT_EQ(ui.asked, c.asked);
  }
}

// Every out-parameter is seeded with a value of its own, so any write by the demo recorder would
// show.
TEST(DemoRecorder, AnswersWithConstantsAndTouchesNoOutput) {
  RecorderUiDouble ui;
  cdrecord::CDemoCDRecorder recorder(nullptr);
  // A non-null marker that is only compared, never dereferenced. It shows that GetDeviceList left
  // the pointer as given.
  auto* const marker = reinterpret_cast<platform::CStringArray*>(0x1);
  platform::CStringArray* list = marker;
  EXPECT_FALSE(recorder.GetDeviceList(&list));
  EXPECT_EQ(list, marker);
  EXPECT_FALSE(recorder.SelectDevice(0));
  int flags = 7, count = 3;
  _trkTime times[cdrecord::kMaxDiscTracks] = {};
  times[0] = {1, 2, 3};
  cdrecord::DiscTime free{11, 12};
  EXPECT_TRUE(recorder.GetDiscInfo(&flags, &count, times, &free));
  EXPECT_EQ(flags, 7);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(times[0].seconds, 2u);
  EXPECT_EQ(free.minutes, 11);
  // All 9s, so a write by GetAllWriteSpeeds to the last slot would change it.
  int speeds[cdrecord::kSpeedListSize] = {9, 9, 9, 9, 9, 9, 9};
  recorder.GetAllWriteSpeeds(speeds);
  EXPECT_EQ(speeds[6], 9);
  std::string name = "kept";
  recorder.GetDeviceName(name);
  EXPECT_EQ(name, "kept");
  // The call succeeds, yet the simulation flag reads back false afterwards.
  EXPECT_TRUE(recorder.EnableSimulatedWrite(1));
  EXPECT_FALSE(recorder.IsSimulatedWrite());
  EXPECT_TRUE(recorder.IsDiscWritable());
  EXPECT_TRUE(recorder.SelectWriteSpeed(12));
  EXPECT_TRUE(recorder.CloseDisc());
  EXPECT_EQ(recorder.GetWriteSpeed(), 0);
  EXPECT_EQ(recorder.GetProgressPercent(), 0);
  EXPECT_FALSE(recorder.LoadDevice(true));
  // Cancellation is the one setting here that reads back as it was set.
  recorder.SetCancelled(1);
  EXPECT_TRUE(recorder.IsCancelled());
  EXPECT_TRUE(ui.asked.empty());
}

// The value goes through the profile. The first recorder's scope closes and the sandbox reloads
// before a second recorder reads 4. A fresh sandbox starts at 0.
TEST(RecorderSettings, HighestTestedSpeedOutlivesTheProgram) {
  testsupport::RegistrySandbox registry;
  {
    cdrecord::CDemoCDRecorder recorder(nullptr);
    EXPECT_EQ(recorder.GetMaxSpeedTested(), 0);
    recorder.SetMaxSpeedTested(4);
  }
  registry.Reload();
  cdrecord::CDemoCDRecorder recorder(nullptr);
  EXPECT_EQ(recorder.GetMaxSpeedTested(), 4);
}

// Clicks are played from ui.dialogClicks and answers from ui.answers while DoModal runs.
TEST(RecorderSettings, DontShowAgainFlipsTheWarningsValueAtEachClick) {
  testsupport::RegistrySandbox registry;
  RecorderUiDouble ui;
  cdrecord::CRecordWarningDlg warning;
  EXPECT_TRUE(warning.ShouldShow());
  // Ticked, then Cancel: the warning is not shown again.
  ui.dialogClicks = {cdrecord::CRecordingWarning::kDontShowAgain};
  // Cancel still keeps the tick. The profile read below defaults to 1, so the 0 it returns can
  // only come from a write.
  ui.answers = {framework::IDCANCEL};
  EXPECT_EQ(warning.DoModal(), framework::IDCANCEL);
  EXPECT_EQ(CAppProfile::Program().GetProfileInt("Settings", "CDR_SHOW_WARNING", 1), 0);
  EXPECT_FALSE(warning.ShouldShow());
  // Ticked and unticked: shown again.
  cdrecord::CAutoInsertWarningDlg autoInsert;
  EXPECT_TRUE(autoInsert.ShouldShow());
  // Two clicks tick the box and then untick it, so the warning stays shown.
  ui.dialogClicks = {cdrecord::CRecordingWarning::kDontShowAgain, cdrecord::CRecordingWarning::kDontShowAgain};
  // Its "Yes" is the template's button 1.
  EXPECT_EQ(autoInsert.DoModal(), framework::IDOK);
  EXPECT_TRUE(autoInsert.ShouldShow());
  // One entry per DoModal, in call order: the record warning first, then the auto-insert one.
  EXPECT_EQ(ui.asked, (std::vector<std::string>{"dialog 488", "dialog 491"}));
}

}  // namespace
