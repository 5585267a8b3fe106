#include "app/launch/instance_start.h"

#include <cstdio>

#include "app/player_messages.h"
#include "app/test_trace.h"
#include "platform/ansi_text.h"
#include "platform/file_system.h"
#include "platform/instance_handover.h"
#include "platform/named_mutex.h"
#include "platform/registered_messages.h"
#include "platform/shell_open.h"
#include "platform/window_messages.h"
#include "resources/resource.h"

namespace app {

namespace {

bool IsWebAddress(const std::string& text) { return text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0; }

// A file named relative to the folder the user started in names it from there: the running
// player's own folder is another. The hand-over word and locators are no files. The word is
// the system's, and so is the result. One file has one spelling, so that its resume position and
// its place in the recent files are found whichever way it was typed.
std::string FileArgumentPath(const std::string& word) {
  if (word.empty() || word == kExitPlayerCommand || word.find("://") != std::string::npos) return word;
  const std::string absolute = platform::PlainAbsoluteSystemPath(word);
  return absolute.empty() ? word : absolute;
}

// A player runs: its file goes into the hand-over queue, and the broadcast wakes the player to
// take it. A failure of either is told to the user, but the start ends all the same.
void HandOver(InstanceStart& start) {
  if (!platform::WriteHandOver(kInstanceName, start.commandLine.m_strFileName))
    start.failures.push_back({IDS_COMMAND_LINE_FILE_FAILED, {}});
  if (!platform::PostMessage(platform::HWND_BROADCAST, start.message, 0, 0)) start.failures.push_back({IDS_BROADCAST_FAILED, {}});
  TraceForTests("instance handed-over");
}

// The words that name something become the player's texts. A file whose path (with the
// folder a relative name is taken from) has no form in the code page would reach another name,
// or none, and be reported as not found: it is dropped and the user told why. False when it was.
bool TakeSystemWords(InstanceStart& start) {
  CPlayerCommandLineInfo& commandLine = start.commandLine;
  commandLine.m_url = platform::PathFromFileSystem(commandLine.m_url);
  std::string& file = commandLine.m_strFileName;
  file = FileArgumentPath(file);
  if (platform::IsRepresentableFileName(file)) {
    file = platform::PathFromFileSystem(file);
    return true;
  }
  start.failures.push_back({IDS_FILE_NAME_NOT_HELD, platform::PathFromFileSystem(file)});
  file.clear();
  return false;
}

}  // namespace

InstanceStart::InstanceStart() = default;
InstanceStart::~InstanceStart() = default;
InstanceStart::InstanceStart(InstanceStart&&) noexcept = default;
InstanceStart& InstanceStart::operator=(InstanceStart&&) noexcept = default;

InstanceStart StartInstance(const std::vector<std::string>& systemWords) {
  InstanceStart start;
  start.message = platform::RegisterWindowMessage(kInstanceName);
  if (start.message == 0) {
    start.failures.push_back({IDS_REGISTER_MESSAGE_FAILED, {}});
    return start;
  }
  start.commandLine.ParseCommandLine(systemWords);
  const bool fileDropped = !TakeSystemWords(start);
  const CPlayerCommandLineInfo& commandLine = start.commandLine;
  if (commandLine.m_switch == "LaunchURL" && IsWebAddress(commandLine.m_url)) platform::ShellOpen(commandLine.m_url);

  // A start that becomes the first takes over the hand-over queue: what a player that ended
  // left unread there is dropped, not run by this start.
  std::unique_ptr<platform::NamedMutex> mutex;
  bool playerRuns = false;
  platform::ClaimHandOverQueue(kInstanceName, [&] {
    mutex = platform::NamedMutex::Create(kInstanceName);
    playerRuns = mutex && mutex->AlreadyExisted();
    return mutex && !playerRuns;
  });
  // Closing a player that is not running leaves nothing to do and nothing to say.
  if (commandLine.m_strFileName == kExitPlayerCommand && !playerRuns) {
    TraceForTests("instance none to close");
    return start;
  }
  if (playerRuns) {
    mutex.reset();
    // A start whose file was dropped has nothing for the running player.
    if (!fileDropped) HandOver(start);
    return start;
  }
  // No lock can be made (the runtime folder cannot be used): run as the first instance.
  if (!mutex) std::fprintf(stderr, "TavoroPlayer: the single-instance lock cannot be made; running without it\n");
  start.first = true;
  start.mutex = std::move(mutex);
  return start;
}

}  // namespace app
