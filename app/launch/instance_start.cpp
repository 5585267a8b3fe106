#include "app/launch/instance_start.h"

#include <cstdio>

#include "app/player_messages.h"
#include "app/test_trace.h"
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
// player's own folder is another. The hand-over word and locators are no files.
std::string FileArgumentPath(const std::string& word) {
  if (word.empty() || word == kExitPlayerCommand || word.find("://") != std::string::npos) return word;
  const std::string absolute = platform::AbsolutePath(word);
  return absolute.empty() ? word : absolute;
}

// A player runs: its file goes into the hand-over queue, and the broadcast wakes the player to
// take it. A failure of either is told to the user, but the start ends all the same.
void HandOver(InstanceStart& start) {
  if (!platform::WriteHandOver(kInstanceName, start.commandLine.m_strFileName))
    start.failures.push_back(IDS_COMMAND_LINE_FILE_FAILED);
  if (!platform::PostMessage(platform::HWND_BROADCAST, start.message, 0, 0)) start.failures.push_back(IDS_BROADCAST_FAILED);
  TraceForTests("instance handed-over");
}

}  // namespace

InstanceStart::InstanceStart() = default;
InstanceStart::~InstanceStart() = default;
InstanceStart::InstanceStart(InstanceStart&&) noexcept = default;
InstanceStart& InstanceStart::operator=(InstanceStart&&) noexcept = default;

InstanceStart StartInstance(const std::vector<std::string>& arguments) {
  InstanceStart start;
  start.message = platform::RegisterWindowMessage(kInstanceName);
  if (start.message == 0) {
    start.failures.push_back(IDS_REGISTER_MESSAGE_FAILED);
    return start;
  }
  start.commandLine.ParseCommandLine(arguments);
  start.commandLine.m_strFileName = FileArgumentPath(start.commandLine.m_strFileName);
  const CPlayerCommandLineInfo& commandLine = start.commandLine;
  if (commandLine.m_switch == "LaunchURL" && IsWebAddress(commandLine.m_url)) platform::ShellOpen(commandLine.m_url);

  std::unique_ptr<platform::NamedMutex> mutex = platform::NamedMutex::Create(kInstanceName);
  const bool playerRuns = mutex && mutex->AlreadyExisted();
  // Closing a player that is not running leaves nothing to do and nothing to say.
  if (commandLine.m_strFileName == kExitPlayerCommand && !playerRuns) {
    TraceForTests("instance none to close");
    return start;
  }
  if (playerRuns) {
    mutex.reset();
    HandOver(start);
    return start;
  }
  // No lock can be made (the runtime folder cannot be used): run as the first instance.
  if (!mutex) std::fprintf(stderr, "TavoroPlayer: the single-instance lock cannot be made; running without it\n");
  start.first = true;
  start.mutex = std::move(mutex);
  return start;
}

}  // namespace app
