// The browser probe and the player's windows: a renamed program as the desktop's web browser,
// a DDE service standing in for a registry browser, window_holder and the player itself as the
// windows shutdownPlayer closes.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>

#include "platform/dde.h"
#include "platform/process_windows.h"
#include "platform/registry.h"
#include "porlan_run.h"
#include "setuphelper/browser_probe.h"
#include "support/child_process.h"

namespace {

using setuphelpertest::DesktopSandbox;
using setuphelpertest::RunPorlan;
using setuphelpertest::WriteFileText;

namespace fs = std::filesystem;

// The sandbox with the system's data and config folders of its own, so that only what a test
// writes names a browser.
class BrowserDesk {
 public:
  BrowserDesk() {
    setenv("XDG_DATA_DIRS", (sandbox.Root() + "system-data").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (sandbox.Root() + "system-config").c_str(), 1);
  }
  ~BrowserDesk() {
    unsetenv("XDG_DATA_DIRS");
    unsetenv("XDG_CONFIG_DIRS");
  }
  std::vector<std::string> Environment() const {
    return {"XDG_DATA_DIRS=" + sandbox.Root() + "system-data", "XDG_CONFIG_DIRS=" + sandbox.Root() + "system-config"};
  }
  // A copy of sleep under another name, made the default program for web addresses by its entry.
  std::string InstallBrowser(const std::string& name) {
    const std::string program = sandbox.Root() + "web apps/" + name;
    fs::create_directories(sandbox.Root() + "web apps");
    fs::copy_file("/bin/sleep", program);
    WriteFileText(sandbox.Data() + "/applications/webby.desktop",
                  "[Desktop Entry]\nType=Application\nName=Webby\nExec=\"" + program + "\" %u\nMimeType=x-scheme-handler/http;\n");
    WriteFileText(sandbox.Config() + "/mimeapps.list", "[Default Applications]\nx-scheme-handler/http=webby.desktop\n");
    return program;
  }
  // Runs a copy of sleep under that name.
  std::unique_ptr<testsupport::ChildProcess> RunAs(const std::string& name) {
    const std::string folder = sandbox.Root() + "running " + std::to_string(++m_copies) + "/";
    fs::create_directories(folder);
    fs::copy_file("/bin/sleep", folder + name);
    return std::make_unique<testsupport::ChildProcess>(folder + name, std::vector<std::string>{"600"});
  }
  // The registry's HTML class with this browser command.
  void RegisterHtmlBrowser(const std::string& command) {
    platform::RegistryKey::Create(platform::RegistryRoot::LocalMachine, "SOFTWARE\\Classes\\.htm")->SetString("", "WebDocument");
    auto key = platform::RegistryKey::Create(platform::RegistryRoot::LocalMachine, "SOFTWARE\\Classes\\WebDocument\\shell\\open\\command");
    key->SetString("", command);
    key->Flush();
  }
  setuphelpertest::PorlanRun Call(const std::vector<std::string>& answers) {
    return RunPorlan(sandbox, {"CheckBrowserRunning"}, answers, Environment());
  }

  DesktopSandbox sandbox;

 private:
  int m_copies = 0;
};

bool Alive(pid_t process) { return kill(process, 0) == 0; }

// Pokes a DDE service was sent, as "topic|item".
struct PokeLog {
  std::mutex mutex;
  std::vector<std::string> seen;
  platform::DdeService::Handlers Handlers() {
    platform::DdeService::Handlers handlers;
    handlers.connect = [](const std::string& topic) { return topic == "WWW_OpenURL" || topic == "WWW_Exit"; };
    handlers.poke = [this](const std::string& topic, const std::string& item, uint32_t, const std::vector<uint8_t>&) {
      std::lock_guard<std::mutex> guard(mutex);
      seen.push_back(topic + "|" + item);
      return true;
    };
    return handlers;
  }
  std::vector<std::string> Seen() {
    std::lock_guard<std::mutex> guard(mutex);
    return seen;
  }
};

TEST(CheckBrowserRunning, TheDesktopsBrowserIsFoundByItsProgramsName) {
  BrowserDesk desk;
  desk.InstallBrowser("Webby");
  // The desktop's own tool agrees on the default.
  auto environment = desk.sandbox.Environment();
  for (const std::string& entry : desk.Environment()) environment.push_back(entry);
  testsupport::ChildProcess query("xdg-mime", {"query", "default", "x-scheme-handler/http"}, environment);
  std::string answer;
  EXPECT_TRUE(query.ReadLine(answer, 30000));
  EXPECT_EQ(answer, "webby.desktop");
  query.Wait();

  auto notRunning = desk.Call({"dlg:102 1"});
  EXPECT_EQ(notRunning.result, "0");
  EXPECT_TRUE(notRunning.asked.empty());

  auto browser = desk.RunAs("Webby");
  const auto exit = desk.Call({"dlg:102 2"});
  EXPECT_EQ(exit.result, "1");
  EXPECT_EQ(exit.asked, std::vector<std::string>{"dlg:102 2"});
  EXPECT_TRUE(Alive(browser->Pid()));
  browser->Kill();
  browser->Wait();

  // The name is matched in any case; Continue asks the browser to end.
  browser = desk.RunAs("wEBBY");
  const auto go = desk.Call({"dlg:102 1"});
  EXPECT_EQ(go.result, "0");
  EXPECT_EQ(go.asked, std::vector<std::string>{"dlg:102 1"});
  const int status = browser->Wait();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);

  // Without a display no one can be asked, and the browser is not closed unasked.
  browser = desk.RunAs("Webby");
  const auto headless = RunPorlan(desk.sandbox, {"CheckBrowserRunning"}, {},
                                  {"XDG_DATA_DIRS=" + desk.sandbox.Root() + "system-data",
                                   "XDG_CONFIG_DIRS=" + desk.sandbox.Root() + "system-config", "QT_QPA_PLATFORM=",
                                   "DISPLAY=", "WAYLAND_DISPLAY=", "TAVORO_TEST_ANSWERS="});
  EXPECT_EQ(headless.result, "1");
  EXPECT_TRUE(Alive(browser->Pid()));
  browser->Kill();
  browser->Wait();
}

TEST(CheckBrowserRunning, NoBrowserToNameStopsSetupWithoutAsking) {
  BrowserDesk desk;
  auto run = desk.Call({"dlg:102 1"});
  EXPECT_EQ(run.result, "1");
  EXPECT_TRUE(run.asked.empty());
  // An entry that the default names but that does not exist names none either.
  WriteFileText(desk.sandbox.Config() + "/mimeapps.list", "[Default Applications]\nx-scheme-handler/http=gone.desktop\n");
  run = desk.Call({"dlg:102 1"});
  EXPECT_EQ(run.result, "1");
  EXPECT_TRUE(run.asked.empty());
}

// A fifo in place of the user's list of defaults, or of the entry it names, is no file of the
// desktop's: setup stops as with no browser to name, without a question and without waiting
// for a writer that never comes.
TEST(CheckBrowserRunning, AFifoInPlaceOfTheListOrTheEntryNamesNoBrowser) {
  for (const bool theList : {true, false}) {
    SCOPED_TRACE(theList ? "the list" : "the entry");
    BrowserDesk desk;
    desk.InstallBrowser("Webby");
    const std::string fifo =
        theList ? desk.sandbox.Config() + "/mimeapps.list" : desk.sandbox.Data() + "/applications/webby.desktop";
    fs::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // RunPorlan kills a call that has not ended within its bound.
    const auto run = desk.Call({"dlg:102 1"});
    EXPECT_EQ(run.result, "1");
    EXPECT_TRUE(run.asked.empty());
  }
}

TEST(CheckBrowserRunning, ARegistryBrowserThatAnswersOverDdeIsAskedToExitThere) {
  BrowserDesk desk;
  desk.InstallBrowser("Webby");  // the registry's class comes first
  desk.RegisterHtmlBrowser("C:\\Program Files\\Netscape\\Communicator\\Program\\NETSCAPE.EXE -h \"%1\"");
  PokeLog pokes;
  auto service = platform::DdeService::Register("NETSCAPE", pokes.Handlers());
  ASSERT_TRUE(service);

  auto run = desk.Call({"dlg:102 2"});
  EXPECT_EQ(run.result, "1");
  EXPECT_EQ(run.asked, std::vector<std::string>{"dlg:102 2"});
  EXPECT_TRUE(pokes.Seen().empty());

  run = desk.Call({"dlg:102 1"});
  EXPECT_EQ(run.result, "0");
  EXPECT_EQ(pokes.Seen(), std::vector<std::string>{"WWW_Exit|,,0xFFFFFFFF,0,,,"});
}

TEST(CheckBrowserRunning, ThePlayersProbeAsksNothing) {
  BrowserDesk desk;
  PokeLog pokes;
  struct Case {
    const char* command;  // nothing: no registry class
    const char* service;  // a DDE service that runs, or none
    int result;
  };
  const Case cases[] = {
      {"C:\\Program Files\\Netscape\\Communicator\\Program\\NETSCAPE.EXE -h \"%1\"", "NETSCAPE", 1},
      {"C:\\Program Files\\Netscape\\Communicator\\Program\\NETSCAPE.EXE -h \"%1\"", nullptr, 0},
      {"\"C:\\Program Files\\Internet Explorer\\IEXPLORE.EXE\" -nohome", "IExplore", 1},
      {"\"C:\\Program Files\\Internet Explorer\\IEXPLORE.EXE\" -nohome", "IEXPLORE", 1},
      {"C:\\Programs\\Browser.Exe %1", "Browser", 1},
      {"C:\\Programs\\Quiet.exe %1", nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    desk.RegisterHtmlBrowser(c.command);
    std::unique_ptr<platform::DdeService> service;
    if (c.service) service = platform::DdeService::Register(c.service, pokes.Handlers());
    EXPECT_EQ(setuphelper::CheckBrowserRunning(), c.result);
  }
  EXPECT_TRUE(pokes.Seen().empty());
}

TEST(ShutdownPlayer, ClosesEveryPlayerWindowAndNoOther) {
  DesktopSandbox sandbox;
  testsupport::ChildProcess holder("window_holder",
                                   {"Tavoro Player - song.qv1", "Tavoro Player", "Tavoro Express Player - x", "Notes"},
                                   sandbox.Environment());
  std::string line;
  ASSERT_TRUE(holder.ReadLine(line, 30000));
  ASSERT_EQ(line, "ready");
  EXPECT_EQ(RunPorlan(sandbox, {"shutdownPlayer"}).result, "1");

  // A mark behind the closes: the windows that were to stay receive it after anything the call sent.
  for (const auto& window : platform::EnumOtherProcessWindows(10000)) {
    if (window.title == "Tavoro Player" || window.title == "Notes") platform::PostMessageToOtherProcess(window, 0xC123, 0, 0);
  }
  std::multiset<std::string> messages;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (int marks = 0; marks < 2 && holder.ReadLineBefore(line, deadline);) {
    messages.insert(line);
    marks += line.find(" c123") != std::string::npos;
  }
  EXPECT_EQ(messages, (std::multiset<std::string>{"message Tavoro Player - song.qv1 10", "message Tavoro Express Player - x 10",
                                                  "message Tavoro Player c123", "message Notes c123"}));
  holder.Kill();
  holder.Wait();
}

TEST(ShutdownPlayer, ThePlayerClosesAndSavesItsSettings) {
  DesktopSandbox sandbox;
  WriteFileText(sandbox.Root() + "player answers", "");
  std::vector<std::string> environment = sandbox.Environment();
  for (const char* entry : {"QT_QPA_PLATFORM=offscreen", "TAVORO_AUDIO=null"}) environment.push_back(entry);
  environment.push_back("TAVORO_TEST_ANSWERS=" + sandbox.Root() + "player answers");
  environment.push_back("TAVORO_PROGRAM_DIR=" + sandbox.Root());
  testsupport::ChildProcess player("/bin/sh", {"-c", "exec \"$0\" 2>&1", platform::GetProgramFolder() + "TavoroPlayer"}, environment);
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (player.ReadLineBefore(line, deadline) && line != "instance first") {
  }
  ASSERT_EQ(line, "instance first");

  EXPECT_EQ(RunPorlan(sandbox, {"playerRunning"}).result, "1");
  EXPECT_EQ(RunPorlan(sandbox, {"shutdownPlayer"}).result, "1");
  const int status = player.Wait();
  EXPECT_EQ(testsupport::ExitCode(status), 0);
  EXPECT_EQ(RunPorlan(sandbox, {"playerRunning"}).result, "0");
  sandbox.Registry().Reload();
  auto settings = platform::RegistryKey::Open(platform::RegistryRoot::CurrentUser, "Software\\Tavoro Audio\\Tavoro MusicPlayer\\Settings");
  ASSERT_TRUE(settings);
  EXPECT_TRUE(settings->QueryString("Player Window"));
}

}  // namespace
