// The input is split into three files of a SongList folder: MASTER.QSI, MASTERTRACKS.QSI and
// "List.qsl" (two little-endian 16-bit lengths, then the three parts). The catalogue loads them
// as the first run does and every pool record and track list is read as the pages would: titles,
// sort keys, paths, totals. The folder is emptied for each input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/support/scratch_folder.h"
#include "media/text_field.h"
#include "organizer/organizer_catalogue.h"
#include "organizer/track_title.h"
#include "platform/collation.h"

namespace {

class FuzzCatalogue : public organizer::COrganizerCatalogue {
 public:
  using COrganizerCatalogue::COrganizerCatalogue;
  std::string ReadFilterName() override { return "List"; }
  void WriteFilterName(const std::string&) override {}
};

std::string Folder() { return fuzzsupport::ScratchPath("SongList/"); }

void Write(const std::string& path, const uint8_t* data, size_t size) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  size_t first = data[0] | (data[1] << 8);
  size_t second = data[2] | (data[3] << 8);
  data += 4;
  size -= 4;
  first = std::min(first, size);
  second = std::min(second, size - first);
  std::error_code ignored;
  std::filesystem::remove_all(Folder(), ignored);
  std::filesystem::create_directories(Folder());
  Write(Folder() + "MASTER.QSI", data, first);
  Write(Folder() + "MASTERTRACKS.QSI", data + first, second);
  Write(Folder() + "List.qsl", data + first + second, size - first - second);

  FuzzCatalogue catalogue(Folder());
  catalogue.LoadTrackPool();
  catalogue.LoadTrackLists();
  // The track list joins through an addition when the list of lists does not name it.
  catalogue.AddTrackListFile(Folder() + "List.qsl", false);
  for (const organizer::PoolRecordPtr& record : catalogue.SnapshotPool()) {
    if (record->entry.path.size() >= sizeof media::songlist_entry::path) std::abort();
    platform::MakeCollationKey(organizer::MakeTrackTitleFromRecord(*record));
    catalogue.FindPoolTrack(record->entry.path);
  }
  for (const organizer::TrackListPtr& list : catalogue.SnapshotTrackLists()) {
    const auto copy = catalogue.CopyTrackList(list);
    int64_t total = 0;
    for (int i = 0; i < copy->GetCount(); ++i) {
      total += copy->EntryDuration(i);
      platform::MakeCollationKey(copy->EntryPath(i));
    }
    if (total != copy->GetTotalTime()) std::abort();
  }
  catalogue.GetPoolTotalTime();
  return 0;
}
