// Started by the crash tests: loads a catalogue and changes it without end (adds and removes
// tracks, creates, renames and deletes track lists), printing "begin OP ARG..." before each
// call and "end 1" or "end 0" once it returned, until it is killed.
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>

#include "media/text_field.h"
#include "organizer/organizer_catalogue.h"

namespace {

// The filter name is never stored: reading it gives an empty name and writing it is dropped.
class ChurnCatalogue : public organizer::COrganizerCatalogue {
 public:
  using COrganizerCatalogue::COrganizerCatalogue;
  std::string ReadFilterName() override { return {}; }
  void WriteFilterName(const std::string&) override {}
};

// Writes straight to the descriptor, not through stdio buffers, so each line is already in the
// pipe when the next call starts and a kill cannot lose it; a failed write ends the process with
// 2.
void Say(const std::string& line) {
  const std::string text = line + "\n";
  if (write(STDOUT_FILENO, text.data(), text.size()) < 0) _exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 1;
  const std::string songLists = argv[1];
  const std::string music = argv[2];
  const int trackCount = std::atoi(argv[3]);
  ChurnCatalogue catalogue(songLists);
  catalogue.LoadTrackPool();
  catalogue.LoadTrackLists();
  Say("ready");
  // Seeded by the process id, so each started child takes a different sequence of operations.
  std::mt19937 random(static_cast<unsigned>(getpid()));
  for (int step = 0; step < 100000; ++step) {
    // Snapshots are taken anew each step, so the chosen record or list is one the catalogue holds
    // now.
    const auto pool = catalogue.SnapshotPool();
    const auto lists = catalogue.SnapshotTrackLists();
    // 0 adds; 1 removes, or adds when the pool is empty; 2, or any later choice while no list
    // exists, creates a list; 3 renames; 4 deletes.
    const unsigned choice = random() % 5;
    if (choice == 0 || (choice == 1 && pool.empty())) {
      const std::string path = music + "t" + std::to_string(random() % static_cast<unsigned>(trackCount)) + ".wav";
      Say("begin add " + path);
      Say(std::string("end ") + (catalogue.AddTrackFile(path) ? "1" : "0"));
    } else if (choice == 1) {
      const auto& record = pool[random() % pool.size()];
      Say("begin remove " + record->entry.path);
      // The count removed is printed as a number, so only a count of 1 reads as "end 1".
      Say("end " + std::to_string(catalogue.RemovePoolTrack(record)));
    } else if (choice == 2 || lists.empty()) {
      const std::string name = "L" + std::to_string(random() % 1000000);
      Say("begin new " + name);
      organizer::TrackListPtr list;
      Say("end " + std::to_string(catalogue.LoadTrackListFile(name, &list)));
    } else if (choice == 3) {
      const auto& list = lists[random() % lists.size()];
      const std::string name = "R" + std::to_string(random() % 1000000);
      Say("begin rename " + list->FilePath() + " " + name);
      Say(std::string("end ") + (catalogue.RenameTrackListFile(list, name) ? "1" : "0"));
    } else {
      const auto& list = lists[random() % lists.size()];
      Say("begin delete " + list->FilePath());
      // The result of the deletion is not checked; "end 1" is always printed.
      catalogue.DeleteTrackList(list);
      Say("end 1");
    }
  }
  return 0;
}
