// catalogue [--events] DIR [--events] COMMAND [ARG...]: loads the organizer's catalogue from the
// SongList folder DIR ("-": the player's own) as the first-run thread does, runs one command on
// it and prints the result. With --events, the change messages that a stand-in page window
// receives are printed too, as "event" lines, when they arrive.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tools/common/command_line_path.h"
#include "media/text_field.h"
#include "organizer/organizer_catalogue.h"
#include "organizer/organizer_messages.h"
#include "platform/window_messages.h"
#include "platform/window_registry.h"
#include "tools/catalogue/catalogue_commands.h"
#include "tools/common/standard_output.h"

namespace {

using catalogue_tool::Args;
using catalogue_tool::Escaped;

// Gives null for any message other than the eight organizer messages, and WindowProc uses that
// null to ignore those messages.
const char* MessageName(platform::UINT message) {
  switch (message) {
    case organizer::WM_ORGANIZER_TRACK_ADDED: return "TRACK_ADDED";
    case organizer::WM_ORGANIZER_LIST_ADDED: return "LIST_ADDED";
    case organizer::WM_ORGANIZER_TRACK_UPDATED: return "TRACK_UPDATED";
    case organizer::WM_ORGANIZER_LIST_CHANGED: return "LIST_CHANGED";
    case organizer::WM_ORGANIZER_SHOW_LIST: return "SHOW_LIST";
    case organizer::WM_ORGANIZER_SHOW_POOL: return "SHOW_POOL";
    case organizer::WM_ORGANIZER_TRACK_REMOVED: return "TRACK_REMOVED";
    case organizer::WM_ORGANIZER_LIST_REMOVED: return "LIST_REMOVED";
    default: return nullptr;
  }
}

// A page window that prints what it is told: the message, its wParam, and the path of the
// record or list it names (looked up by serial number; "-" once gone).
class StandInPage final : public platform::WindowProcedure {
 public:
  // The message window is made here, and main hands its handle to the catalogue through
  // SetPageWindows.
  explicit StandInPage(organizer::COrganizerCatalogue& catalogue)
      : m_catalogue(catalogue), m_hwnd(platform::CreateMessageWindow(this, false)) {}
  platform::HWND Handle() const { return m_hwnd; }

  // For most messages, lParam is read as a serial number and looked up in the catalogue, giving
  // "-" when nothing matches. For TRACK_REMOVED, it is read directly as a record pointer instead.
  // SHOW_POOL names no subject, so it keeps "-". Only the eight named messages return 1.
  platform::LRESULT WindowProc(platform::HWND, platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) override {
    const char* name = MessageName(message);
    if (!name) return 0;
    std::string subject = "-";
    const auto serial = static_cast<uint64_t>(lParam);
    switch (message) {
      case organizer::WM_ORGANIZER_TRACK_REMOVED: {
        const auto* record = reinterpret_cast<const organizer::PoolRecord*>(lParam);
        if (record) subject = record->entry.path;
        break;
      }
      case organizer::WM_ORGANIZER_TRACK_ADDED:
      case organizer::WM_ORGANIZER_TRACK_UPDATED:
        if (organizer::PoolRecordPtr record = m_catalogue.FindPoolTrackBySerial(serial)) {
          subject = record->entry.path;
        }
        break;
      case organizer::WM_ORGANIZER_SHOW_POOL:
        break;
      default:
        // This covers the list messages; a list no longer found, as after delete-list, prints "-".
        if (organizer::TrackListPtr list = m_catalogue.FindTrackListBySerial(serial)) subject = list->FilePath();
        break;
    }
    std::printf("event\t%s\t%llu\t%s\n", name, static_cast<unsigned long long>(wParam), Escaped(subject).c_str());
    return 1;
  }

 private:
  organizer::COrganizerCatalogue& m_catalogue;
  platform::HWND m_hwnd;
};

int Usage() {
  std::fprintf(stderr,
               "usage: catalogue [--events] DIR COMMAND [ARG...]\n"
               "  list [--sort title|artist|album|genre|time|date]\n"
               "  add PATH...      remove N|PATH...      prune\n"
               "  lists      add-list PATH...      new-list NAME      rename-list N NAME      delete-list N\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  bool events = false;
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    // "--events" is recognised only while fewer than two words are collected, so it may come
    // before or after DIR. For example, "catalogue D --events list" turns events on, while
    // "catalogue D list --events" passes the flag to list, which rejects it.
    if (words.size() < 2 && std::strcmp(argv[i], "--events") == 0) {
      events = true;
    } else {
      words.emplace_back(argv[i]);
    }
  }
  if (words.size() < 2) return Usage();
  if (words[0] != "-" && !tools::IsHeldFileName("catalogue", words[0])) return 1;
  // "-" becomes an empty folder, which selects the player's own SongList folder.
  const std::string folder = words[0] == "-" ? std::string() : catalogue_tool::Absolute(words[0]);
  const std::string command = words[1];
  const Args args(words.begin() + 2, words.end());

  using Command = int (*)(organizer::COrganizerCatalogue&, const Args&);
  static const std::map<std::string, Command> kCommands = {
      {"list", catalogue_tool::ListPool},          {"add", catalogue_tool::AddTracks},
      {"remove", catalogue_tool::RemoveTracks},    {"prune", catalogue_tool::PrunePool},
      {"lists", catalogue_tool::ListTrackLists},   {"add-list", catalogue_tool::AddTrackLists},
      {"new-list", catalogue_tool::NewTrackList},  {"rename-list", catalogue_tool::RenameTrackList},
      {"delete-list", catalogue_tool::DeleteTrackList},
  };
  const auto found = kCommands.find(command);
  if (found == kCommands.end()) return Usage();

  organizer::COrganizerCatalogue catalogue(folder);
  // An empty pool file path means no SongList folder was found.
  if (catalogue.GetPoolFilePath().empty()) {
    std::fprintf(stderr, "catalogue: no SongList folder\n");
    return 1;
  }
  std::unique_ptr<StandInPage> page;
  if (events) {
    page = std::make_unique<StandInPage>(catalogue);
    catalogue.SetPageWindows(page->Handle(), nullptr, nullptr);
  }
  catalogue.LoadTrackPool();
  catalogue.LoadTrackLists();
  // The pool and the lists are both loaded before the command runs, since commands can look up
  // either.
  int status = found->second(catalogue, args);
  std::fflush(stdout);
  platform::MSG message;
  while (platform::PeekMessage(message, nullptr, true)) platform::DispatchMessage(message);
  // A write failure anywhere overrides a successful command status.
  if (catalogue.HadWriteFailure()) {
    std::fprintf(stderr, "catalogue: a catalogue file could not be written\n");
    status = 1;
  }
  return tools::FinishStandardOutput("catalogue", status);
}
