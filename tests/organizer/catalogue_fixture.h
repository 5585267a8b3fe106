#pragma once
// Helpers of the catalogue tests: a sandbox with a SongList folder and a registry of its own,
// song-list files written directly, fixture tracks copied under chosen names, and a page window
// that records the change messages it receives.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "media/song_list.h"
#include "media/text_field.h"
#include "organizer/organizer_catalogue.h"
#include "organizer/organizer_messages.h"
#include "platform/file_system.h"
#include "platform/window_messages.h"
#include "platform/window_registry.h"
#include "support/registry_sandbox.h"
#include "support/test_data_dir.h"

namespace catalogue_test {

inline std::string FixtureWav() { return std::string(TAVORO_TEST_DATA) + "/wav/sine_s16_stereo_44100.wav"; }
inline std::string FixtureTrack() { return std::string(TAVORO_TEST_DATA) + "/../../resources/Welcome.qv1"; }

inline std::string Copy(const std::string& from, const std::string& to) {
  std::filesystem::create_directories(std::filesystem::path(to).parent_path());
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
  return to;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline media::songlist_entry Entry(const std::string& path, const std::string& title = "Title Unknown", int32_t ms = 1000) {
  media::songlist_entry entry{};
  entry.kind = media::kEntryLocal;
  media::SetFieldText(entry.path, path);
  media::SetFieldText(entry.title, title);
  media::SetFieldText(entry.artist, "Artist Unknown");
  media::SetFieldText(entry.album, "Album Unknown");
  entry.duration = ms;
  media::SetFieldText(entry.genre, "Genre Unknown");
  media::SetFieldText(entry.action, "stream");
  media::SetFieldText(entry.extra, "0");
  return entry;
}

// Writes a song-list file of the entries (local entries by record, bare paths for lists).
inline void WriteList(const std::string& file, const std::vector<media::songlist_entry>& entries, const std::string& name = {}) {
  media::CSongList list;
  for (const media::songlist_entry& entry : entries) list.InsertEntry(list.GetCount(), &entry);
  const std::string listName = name;
  ASSERT_EQ(list.Save(&file, &listName), 0) << file;
}

// The paths of a song-list file's entries as the catalogue reads them.
inline std::vector<std::string> ListPaths(const std::string& file) {
  organizer::CatalogueList list;
  list.LoadFile(file, organizer::ListFileOwner::kUser);
  std::vector<std::string> paths;
  for (int i = 0; i < list.GetCount(); ++i) paths.push_back(list.EntryPath(i));
  return paths;
}

struct Received {
  platform::UINT message;
  platform::WPARAM wParam;
  platform::LPARAM lParam;
  std::string subject;  // the path of what the message named when it arrived; "-" when gone
};

// A page window on the test thread.
class RecordingPage final : public platform::WindowProcedure {
 public:
  explicit RecordingPage(const organizer::COrganizerCatalogue& catalogue)
      : m_catalogue(catalogue), m_hwnd(platform::CreateMessageWindow(this, false)) {}
  ~RecordingPage() { platform::DestroyWindow(m_hwnd); }
  platform::HWND Handle() const { return m_hwnd; }

  platform::LRESULT WindowProc(platform::HWND, platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) override {
    if (message < organizer::WM_ORGANIZER_TRACK_ADDED || message > organizer::WM_ORGANIZER_LIST_REMOVED) return 0;
    std::string subject = "-";
    const auto serial = static_cast<uint64_t>(lParam);
    if (message == organizer::WM_ORGANIZER_TRACK_REMOVED) {
      const auto* record = reinterpret_cast<const organizer::PoolRecord*>(lParam);
      subject = record->entry.path;
      stillInPool = m_catalogue.FindPoolTrack(subject) != nullptr;
    } else if (message == organizer::WM_ORGANIZER_TRACK_ADDED || message == organizer::WM_ORGANIZER_TRACK_UPDATED) {
      if (auto record = m_catalogue.FindPoolTrackBySerial(serial)) subject = record->entry.path;
    } else if (auto list = m_catalogue.FindTrackListBySerial(serial)) {
      subject = list->FilePath();
    }
    received.push_back({message, wParam, lParam, subject});
    return 1;
  }

  // Delivers what was posted to the test thread so far.
  void Pump() {
    platform::MSG message;
    while (platform::PeekMessage(message, nullptr, true)) platform::DispatchMessage(message);
  }

  std::vector<Received> received;
  bool stillInPool = false;

 private:
  const organizer::COrganizerCatalogue& m_catalogue;
  platform::HWND m_hwnd;
};

// A catalogue whose filter name lives in the test.
class TestCatalogue : public organizer::COrganizerCatalogue {
 public:
  using COrganizerCatalogue::COrganizerCatalogue;
  std::string ReadFilterName() override { return filter; }
  void WriteFilterName(const std::string& name) override { filter = name; }
  std::string filter;
};

}  // namespace catalogue_test
