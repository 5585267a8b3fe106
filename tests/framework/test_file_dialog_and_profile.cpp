#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "framework/command_ids.h"
#include "framework/file_dialog.h"
#include "framework/message_box.h"
#include "framework/test_answers.h"
#include "framework/win_app.h"
#include "platform/registry.h"
#include "support/file_size_limit.h"
#include "support/generated_locale.h"
#include "support/modal_answering.h"
#include "support/registry_sandbox.h"

using namespace framework;

TEST(FileDialog, HeadlessAnswersGiveThePathOrCancel) {
  testsupport::TempFolder folder;
  std::string script = folder.Path() + "answers";
  std::ofstream(script) << "open /music/my folder/a track.qv1\nsave /tmp/out.qsl\n";
  setenv("TAVORO_TEST_ANSWERS", script.c_str(), 1);
  TestAnswers::Reset();
  testing::internal::CaptureStderr();
  CFileDialog open(true, {}, {}, OFN_FILEMUSTEXIST, "Tracks (*.qv1;*.vqt)|*.qv1;*.vqt|All Files (*.*)|*.*||");
  ASSERT_EQ(open.DoModal(), IDOK);
  EXPECT_EQ(open.GetPathName(), "/music/my folder/a track.qv1");
  EXPECT_EQ(open.GetFileName(), "a track.qv1");
  EXPECT_EQ(open.GetFileExt(), "qv1");
  EXPECT_EQ(open.DoModal(), IDCANCEL);
  CFileDialog save(false);
  EXPECT_EQ(save.DoModal(), IDOK);
  EXPECT_EQ(save.GetPathName(), "/tmp/out.qsl");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "answer open /music/my folder/a track.qv1\nanswer open cancel\nanswer save /tmp/out.qsl\n");
  unsetenv("TAVORO_TEST_ANSWERS");
  TestAnswers::Reset();
}

// A file whose folder does not exist is refused only where the caller asks for an existing path:
// the user is told and chooses again, here the next answer of the script.
TEST(FileDialog, AFileInAMissingFolderIsRefusedWhereThePathMustExist) {
  testsupport::TempFolder folder;
  const std::string missing = folder.Path() + "missing/a.qsl", existing = folder.Path() + "b.qsl";
  const struct {
    unsigned flags;
    std::string chosen;
    std::string told;
  } cases[] = {
      {OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT, existing,
       "answer save " + missing + "\nanswer box:" + std::to_string(AFX_IDP_FOLDER_NOT_FOUND) + " 1\nanswer save " + existing + "\n"},
      {OFN_OVERWRITEPROMPT, missing, "answer save " + missing + "\n"},
  };
  const std::string script = folder.Path() + "answers";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    std::ofstream(script) << "save " << missing << "\nbox:" << AFX_IDP_FOLDER_NOT_FOUND << " 1\nsave " << existing << "\n";
    setenv("TAVORO_TEST_ANSWERS", script.c_str(), 1);
    TestAnswers::Reset();
    testing::internal::CaptureStderr();
    CFileDialog save(false, "qsl", {}, c.flags);
    EXPECT_EQ(save.DoModal(), IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.told);
    EXPECT_EQ(save.GetPathName(), c.chosen);
  }
  unsetenv("TAVORO_TEST_ANSWERS");
  TestAnswers::Reset();
}

// The same with the toolkit's own dialog, typed into and accepted as a user does: the box names
// the missing folder, and the dialog comes back for the next choice.
TEST(FileDialog, TheToolkitsDialogAsksAgainAfterAFileInAMissingFolder) {
  testsupport::TempFolder folder;
  const std::string missing = folder.Path() + "missing/a.qsl", existing = folder.Path() + "b.qsl";
  unsetenv("TAVORO_TEST_ANSWERS");
  TestAnswers::Reset();
  int dialogs = 0;
  testsupport::ModalAnswering answering([&](QWidget* open) {
    auto* dialog = qobject_cast<QFileDialog*>(open);
    auto* name = dialog ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
    if (!name || ++dialogs > 2) {
      if (auto* other = qobject_cast<QDialog*>(open)) other->reject();
      return;
    }
    name->setText(QString::fromStdString(dialogs == 1 ? missing : existing));
    // Save, with the dialog's own look at the name.
    QMetaObject::invokeMethod(dialog, "accept");
  });
  CFileDialog save(false, "qsl", {}, OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT);
  const int result = save.DoModal();
  answering.Stop();
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dialogs, 2);
  EXPECT_EQ(save.GetPathName(), existing);
  ASSERT_EQ(answering.Boxes().size(), 1u);
  EXPECT_NE(answering.Boxes()[0].find(folder.Path() + "missing"), std::string::npos) << answering.Boxes()[0];
}

TEST(FileDialog, FiltersBecomeQtFilters) {
  // Each entry reads "Name (patterns)" once: a name that lists its patterns does not show them
  // twice, and patterns given only in the name are kept.
  const struct {
    const char* filter;
    const char* qt;
  } cases[] = {
      {"MP3 Track Lists(*.m3u)|*.m3u||", "MP3 Track Lists (*.m3u)"},
      {"A|*.a;*.b|All Files (*.*)|*.*||", "A (*.a *.b);;All Files (*.*)"},
      {"Supported Tracks(*.vqt;*.qv1;*.mp3;*.wav)|*.vqt;*.qv1;*.mp3;*.wav|Track Lists (*.qsl, *.m3u)|*.qsl;*.m3u||",
       "Supported Tracks (*.vqt *.qv1 *.mp3 *.wav);;Track Lists (*.qsl *.m3u)"},
      {"Tavoro Track (*.vqt)||", "Tavoro Track (*.vqt)"},
      {"Tavoro Track (*.vqt)|*.vqt", "Tavoro Track (*.vqt)"},
      {"Everything||", "Everything (*)"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CFileDialog::QtFilter(c.filter), c.qt) << c.filter;
}

TEST(ApplicationProfile, RecentFilesKeepFourNewestFirstAndSurviveARestart) {
  testsupport::RegistrySandbox sandbox;
  {
    CWinApp app("Tavoro MusicPlayer");
    app.SetRegistryKey("Tavoro Audio");
    app.LoadStdProfileSettings(4);
    for (const char* path : {"/a.qv1", "/b.vqt", "/c.wav", "/A.QV1", "/d.mp3", "/e.qsl"}) app.AddToRecentFileList(path);
    EXPECT_EQ(app.RecentFiles(), (std::vector<std::string>{"/e.qsl", "/d.mp3", "/A.QV1", "/c.wav"}));
    EXPECT_TRUE(app.WriteProfileInt("Settings", "viewMode", 2));
    EXPECT_TRUE(app.WriteProfileString("Settings", "lastFileOpenPath", "/music"));
    app.ExitInstance();
  }
  platform::CloseRegistryStore();
  CWinApp again("Tavoro MusicPlayer");
  again.SetRegistryKey("Tavoro Audio");
  again.LoadStdProfileSettings(4);
  EXPECT_EQ(again.RecentFiles(), (std::vector<std::string>{"/e.qsl", "/d.mp3", "/A.QV1", "/c.wav"}));
  EXPECT_EQ(again.GetProfileInt("Settings", "viewMode", 0), 2);
  EXPECT_EQ(again.GetProfileString("Settings", "lastFileOpenPath"), "/music");
  EXPECT_EQ(again.GetProfileInt("Settings", "absent", 7), 7);
  auto key = platform::RegistryKey::Open(platform::RegistryRoot::CurrentUser, "Software\\Tavoro Audio\\Tavoro MusicPlayer\\Recent File List");
  ASSERT_TRUE(key);
  EXPECT_EQ(key->QueryString("File1"), "/e.qsl");
}

// A recent file whose letters the user's code page lacks shows with '?' for them: a start and
// exit under that locale keep it as stored, and so does a file opened meanwhile, which moves it
// down the list.
TEST(ApplicationProfile, RecentFilesTheCodePageCannotHoldSurviveAStartUnderIt) {
  const testsupport::GeneratedLocale legacyLocale("de_DE", "ISO-8859-1");
  if (!legacyLocale.Missing().empty()) GTEST_SKIP() << legacyLocale.Missing();
  testsupport::RegistrySandbox sandbox;
  const std::string cyrillic = "/tmp/x/\xD0\x9A\xD0\xB8\xD1\x80\xD0\xB8\xD0\xBB\xD0\xBB\xD0\xB8\xD1\x86\xD0\xB0/\xD0\x9F\xD0\xB5\xD1\x81\xD0\xBD\xD1\x8F.mp3";
  const std::string greek = "/tmp/x/\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1.mp3";
  const auto run = [](const std::function<void(CWinApp&)>& use) {
    CWinApp app("Tavoro MusicPlayer");
    app.SetRegistryKey("Tavoro Audio");
    app.LoadStdProfileSettings(4);
    use(app);
    app.ExitInstance();
    platform::CloseRegistryStore();
  };
  const auto recentUnderUtf8 = [&] {
    testsupport::ScopedLocale utf8("C.UTF-8");
    std::vector<std::string> files;
    run([&](CWinApp& app) { files = app.RecentFiles(); });
    return files;
  };
  {
    testsupport::ScopedLocale utf8("C.UTF-8");
    run([&](CWinApp& app) {
      app.AddToRecentFileList(greek);
      app.AddToRecentFileList(cyrillic);
    });
  }
  const struct {
    const char* what;
    std::function<void(CWinApp&)> use;
    std::vector<std::string> after;
  } cases[] = {
      {"a start and exit", [](CWinApp&) {}, {cyrillic, greek}},
      {"a file opened", [](CWinApp& app) { app.AddToRecentFileList("/tmp/x/new.mp3"); }, {"/tmp/x/new.mp3", cyrillic, greek}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      testsupport::ScopedCLocale legacy(legacyLocale);
      ASSERT_TRUE(legacy.Set());
      run(c.use);
    }
    EXPECT_EQ(recentUnderUtf8(), c.after);
  }
}

namespace {

// Reads the settings file as it is on the disk now.
std::string SettingsFileText(const testsupport::RegistrySandbox& sandbox) {
  std::ifstream in(sandbox.Folder() + "HKEY_CURRENT_USER.ini");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the application's events until done holds; false after 10 s.
bool RunEventsUntil(const std::function<bool()>& done) {
  const QDeadlineTimer deadline(10000);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
  }
  return true;
}

// Runs the application's events until the settings file holds text; false after 10 s.
bool AwaitSettingsFileHolding(const testsupport::RegistrySandbox& sandbox, const std::string& text) {
  return RunEventsUntil([&] { return SettingsFileText(sandbox).find(text) != std::string::npos; });
}

}  // namespace

// A value the program writes reaches the disk soon after, with no flush asked for and while the
// program runs on, so that a program that is killed keeps it; each later burst of writes does
// too, from the application's thread and from any other.
TEST(ApplicationProfile, WrittenSettingsReachTheDiskSoonWithoutAFlushOrTheProgramsEnd) {
  testsupport::RegistrySandbox sandbox;
  CWinApp app("Tavoro MusicPlayer");
  app.SetRegistryKey("Tavoro Audio");
  ASSERT_TRUE(app.WriteProfileString("Settings", "V5 Default Faceplate", "Ωραίο πρόσωπο"));
  ASSERT_TRUE(app.WriteProfileInt("Settings", "viewMode", 1));
  EXPECT_TRUE(AwaitSettingsFileHolding(sandbox, "V5 Default Faceplate=sz:Ωραίο πρόσωπο")) << SettingsFileText(sandbox);
  EXPECT_TRUE(AwaitSettingsFileHolding(sandbox, "viewMode=dword:00000001")) << SettingsFileText(sandbox);

  ASSERT_TRUE(app.WriteProfileInt("Settings", "viewMode", 2));
  EXPECT_TRUE(AwaitSettingsFileHolding(sandbox, "viewMode=dword:00000002")) << SettingsFileText(sandbox);

  std::thread writer([] {
    auto key = platform::RegistryKey::Create(platform::RegistryRoot::CurrentUser, "Software\\Tavoro Audio\\Resumable Files");
    ASSERT_TRUE(key && key->SetString("1", "/music/partial.vqt"));
  });
  writer.join();
  EXPECT_TRUE(AwaitSettingsFileHolding(sandbox, "1=sz:/music/partial.vqt")) << SettingsFileText(sandbox);
}

namespace {

// Closes every message box as it shows, as a user pressing OK, and keeps its text.
class BoxCloser : public QObject {
 public:
  BoxCloser() { QCoreApplication::instance()->installEventFilter(this); }
  ~BoxCloser() override { QCoreApplication::instance()->removeEventFilter(this); }
  std::vector<std::string> texts;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* box = qobject_cast<QMessageBox*>(watched);
    if (box && event->type() == QEvent::Show) {
      texts.push_back(box->text().toStdString());
      QMetaObject::invokeMethod(box, [box] { box->button(QMessageBox::Ok)->click(); }, Qt::QueuedConnection);
    }
    return false;
  }
};

}  // namespace

// What only the end of the program writes (the recent files) and cannot save is told at the end,
// naming the file and the reason, as a save while the program runs is; it reaches the file once
// there is room.
TEST(ApplicationProfile, AnEndWhoseSettingsCannotBeSavedSaysSo) {
  testsupport::RegistrySandbox sandbox;
  CWinApp app("Tavoro MusicPlayer");
  app.SetRegistryKey("Tavoro Audio");
  app.LoadStdProfileSettings();
  BoxCloser boxes;
  const std::string track = sandbox.Folder() + "one.wav";
  std::ofstream(track) << "RIFF";
  app.AddToRecentFileList(track);
  {
    testsupport::FileSizeLimit full;
    EXPECT_EQ(app.ExitInstance(), 0);
    ASSERT_EQ(boxes.texts.size(), 1u) << "the lost recent files were not told";
    EXPECT_NE(boxes.texts[0].find(sandbox.UserFile()), std::string::npos) << boxes.texts[0];
    EXPECT_NE(boxes.texts[0].find(std::strerror(EFBIG)), std::string::npos) << boxes.texts[0];
    // No later save is promised: the program ends.
    EXPECT_NE(boxes.texts[0].find("are lost"), std::string::npos) << boxes.texts[0];
    EXPECT_EQ(boxes.texts[0].find("tried again"), std::string::npos) << boxes.texts[0];
  }
  // The next change's save, which succeeds, takes the recent files with it.
  ASSERT_TRUE(app.WriteProfileInt("Settings", "viewMode", 5));
  EXPECT_TRUE(AwaitSettingsFileHolding(sandbox, track)) << SettingsFileText(sandbox);
}

// Settings that cannot be saved are told to the user once, naming the file and the system's
// reason, and not again at every later change; once a save succeeded, a new failure is told again.
// The changes stay pending and reach the file when it can be written.
TEST(ApplicationProfile, ASaveThatFailsIsToldOnceUntilASaveSucceeds) {
  testsupport::RegistrySandbox sandbox;
  CWinApp app("Tavoro MusicPlayer");
  app.SetRegistryKey("Tavoro Audio");
  BoxCloser boxes;
  const std::string reason = std::strerror(EFBIG);
  {
    testsupport::FileSizeLimit full;
    ASSERT_TRUE(app.WriteProfileInt("Settings", "viewMode", 1));
    ASSERT_TRUE(RunEventsUntil([&] { return boxes.texts.size() == 1; })) << "no message";
    EXPECT_NE(boxes.texts[0].find(sandbox.UserFile()), std::string::npos) << boxes.texts[0];
    EXPECT_NE(boxes.texts[0].find(reason), std::string::npos) << boxes.texts[0];

    const int failed = testsupport::FileSizeLimit::failedWrites.load();
    ASSERT_TRUE(app.WriteProfileInt("Settings", "viewMode", 2));
    ASSERT_TRUE(RunEventsUntil([&] { return testsupport::FileSizeLimit::failedWrites.load() > failed; })) << "no second save";
    EXPECT_EQ(boxes.texts.size(), 1u) << "told again at the next change";
  }
  ASSERT_TRUE(app.WriteProfileString("Settings", "lastFileOpenPath", "/music"));
  EXPECT_TRUE(AwaitSettingsFileHolding(sandbox, "lastFileOpenPath=sz:/music")) << SettingsFileText(sandbox);
  EXPECT_NE(SettingsFileText(sandbox).find("viewMode=dword:00000002"), std::string::npos) << "the failed change is lost";
  EXPECT_EQ(boxes.texts.size(), 1u);
  {
    testsupport::FileSizeLimit full;
    ASSERT_TRUE(app.WriteProfileInt("Settings", "viewMode", 3));
    EXPECT_TRUE(RunEventsUntil([&] { return boxes.texts.size() == 2; })) << "a failure after a save is not told";
  }
  // Nothing left pending for the tests after this one.
  ASSERT_TRUE(app.WriteProfileInt("Settings", "viewMode", 4));
  EXPECT_TRUE(AwaitSettingsFileHolding(sandbox, "viewMode=dword:00000004")) << SettingsFileText(sandbox);
}
