/*
 * Runs the catalogue tool's commands on a loaded COrganizerCatalogue: listing and sorting the
 * track pool, adding, removing and pruning pool tracks, and listing, adding, creating, renaming
 * and deleting track lists. Commands that take a number N look it up in a fresh SnapshotPool or
 * SnapshotTrackLists, so the numbers printed by list and lists hold only until the catalogue
 * changes. The add and remove edits run between BeginPoolBatch and EndPoolBatch, and
 * EndPoolBatch's result decides their exit status. Every path or title printed passes through
 * Escaped, so a tab or line feed inside it cannot split a tab-separated line.
 */
#include "tools/catalogue/catalogue_commands.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numeric>

#include "foundation/file_tests.h"
#include "foundation/url_scheme.h"
#include "media/text_field.h"
#include "organizer/track_paths.h"
#include "organizer/track_state.h"
#include "organizer/track_title.h"
#include "tools/common/command_line_path.h"
#include "platform/collation.h"
#include "platform/file_system.h"

namespace catalogue_tool {
namespace {

using organizer::PoolRecordPtr;
using organizer::TrackListPtr;

std::string PathOf(const organizer::PoolRecord& record) { return record.entry.path; }

// What the path names, before any probe.
const char* KindOf(const std::string& path) {
  // A path with a URL scheme is called a stream before the file system is asked, so a stream is
  // never reported as missing.
  if (foundation::GetUrlScheme(path) != foundation::kSchemeNone) return "stream";
  // Existence is tested before the extension, so a missing file ending in .mp3 reads "missing",
  // not "mp3".
  if (!platform::FileExists(path)) return "missing";
  const std::string extension = foundation::UpperExtension(path);
  if (extension == "MP3") return "mp3";
  if (extension == "WAV") return "wav";
  // Any other existing local file gets the generic kind.
  return "track";
}

// From the file system alone: a listing reads no track file.
int StateOf(organizer::PoolRecord& record) { return organizer::CurrentTrackState(record); }

// Parses a non-negative index; false for anything else.
bool ParseIndex(const std::string& text, size_t* index) {
  // Refuses an empty text, more than nine characters, or any character that is not a digit,
  // including signs and spaces. Nine digits keep the value under one billion, so strtoul cannot
  // overflow and the value fits a 32-bit size_t. For example, "007" gives 7, while "-1" and "1e3"
  // return false.
  if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  *index = static_cast<size_t>(std::strtoul(text.c_str(), nullptr, 10));
  return true;
}

// Maps an add result to its output word; any code other than added or known prints as "refused".
const char* AddWord(int result) {
  switch (result) {
    case organizer::kAddAdded:
      return "added";
    case organizer::kAddKnown:
      return "known";
    default:
      return "refused";
  }
}

// Sort orders of the list command: a key per row, made once.
std::vector<size_t> SortedOrder(const std::vector<PoolRecordPtr>& records, const std::string& column) {
  std::vector<size_t> order(records.size());
  // The order starts as 0..n-1, so an empty column (no --sort) leaves the pool's own order.
  std::iota(order.begin(), order.end(), 0);
  // Each key is computed once into a vector indexed like records, and the sort compares indices
  // through it. stable_sort keeps rows with equal keys in pool order.
  auto byNumber = [&](const std::function<int64_t(const organizer::PoolEntry&)>& number) {
    std::vector<int64_t> keys;
    keys.reserve(records.size());
    for (const PoolRecordPtr& record : records) keys.push_back(number(record->entry));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
  };
  // A collation key is built once per record, so the sort never collates the raw strings on each
  // comparison.
  auto byText = [&](const std::function<std::string(const organizer::PoolRecord&)>& text) {
    std::vector<platform::CollationKey> keys;
    keys.reserve(records.size());
    for (const PoolRecordPtr& record : records) keys.push_back(platform::MakeCollationKey(text(*record)));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
  };
  if (column == "title") {
    byText([](const organizer::PoolRecord& r) { return organizer::MakeTrackTitleFromRecord(r); });
  } else if (column == "artist") {
    byText([](const organizer::PoolRecord& r) { return r.entry.artist; });
  } else if (column == "album") {
    byText([](const organizer::PoolRecord& r) { return r.entry.album; });
  } else if (column == "genre") {
    byText([](const organizer::PoolRecord& r) { return r.entry.genre; });
  } else if (column == "time") {
    byNumber([](const organizer::PoolEntry& e) { return static_cast<int64_t>(e.duration); });
  } else if (column == "date") {
    // The download date: seconds in hexadecimal, 0 when it does not read.
    byNumber([](const organizer::PoolEntry& e) { return static_cast<int64_t>(std::strtoull(e.extra.c_str(), nullptr, 16)); });
  }
  // Returns positions in records rather than the records themselves. ListPool prints these
  // positions as row numbers, so a sorted listing still shows the N that remove accepts.
  return order;
}

}  // namespace

// The backslash is doubled as well as tab and line feed being escaped. A title holding a backslash
// followed by "t" therefore comes out as three characters, while a real tab comes out as the two
// characters backslash and t, and the two cannot be confused. All other bytes are copied as they
// are.
std::string Escaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::string Absolute(const std::string& path) {
  // Empty paths, paths starting with '/' and URLs are returned unchanged.
  if (path.empty() || path.front() == '/' || foundation::GetUrlScheme(path) != foundation::kSchemeNone) return path;
  // The tool never changes its folder: asked once, not for each of thousands of paths.
  static const std::string folder = platform::GetCurrentFolder();
  // The folder text is joined directly in front of the path, with no separator added between them.
  return folder + path;
}

// Accepts either no arguments or exactly "--sort COLUMN", with the column checked against the six
// names before the pool is read. Each row gives the index, track state, kind, duration, escaped
// title and escaped path.
int ListPool(organizer::COrganizerCatalogue& catalogue, const Args& args) {
  std::string column;
  if (args.size() == 2 && args[0] == "--sort") {
    column = args[1];
    static const char* const kColumns[] = {"title", "artist", "album", "genre", "time", "date"};
    if (std::none_of(std::begin(kColumns), std::end(kColumns), [&](const char* c) { return column == c; })) {
      std::fprintf(stderr, "catalogue: unknown sort column %s\n", column.c_str());
      return 1;
    }
  } else if (!args.empty()) {
    std::fprintf(stderr, "catalogue: list takes only --sort COLUMN\n");
    return 1;
  }
  // One snapshot serves both the sort and the printing, so an index and its record always come
  // from the same view of the pool.
  const std::vector<PoolRecordPtr> records = catalogue.SnapshotPool();
  for (size_t index : SortedOrder(records, column)) {
    organizer::PoolRecord& record = *records[index];
    const std::string path = PathOf(record);
    std::printf("%zu\t%d\t%s\t%d\t%s\t%s\n", index, StateOf(record), KindOf(path), record.entry.duration,
                Escaped(organizer::MakeTrackTitleFromRecord(record)).c_str(), Escaped(path).c_str());
  }
  return 0;
}

int AddTracks(organizer::COrganizerCatalogue& catalogue, const Args& args) {
  catalogue.BeginPoolBatch();
  for (const std::string& arg : args) {
    const std::string path = Absolute(arg);
    PoolRecordPtr record;
    // IsHeldFileName is checked on the raw argument. When it fails, AddTrackFile is not called and
    // record stays null, so the line reads "refused". When AddTrackFile returns false but sets
    // record, the track was already in the pool, so the line reads "known". Refused arguments do
    // not change the exit status.
    const bool added = tools::IsHeldFileName("catalogue", arg) && catalogue.AddTrackFile(path, &record);
    std::printf("%s\t%s\n", added ? "added" : record ? "known" : "refused", Escaped(path).c_str());
  }
  return catalogue.EndPoolBatch() ? 0 : 1;
}

int RemoveTracks(organizer::COrganizerCatalogue& catalogue, const Args& args) {
  // The snapshot is taken before any removal, so "remove 3 4" removes the records that were 3 and
  // 4 in the listing, not the records that shift into those places.
  const std::vector<PoolRecordPtr> before = catalogue.SnapshotPool();
  catalogue.BeginPoolBatch();
  for (const std::string& arg : args) {
    size_t index = 0;
    // An all-digit argument is always read as an index, never as a file name. An index out of
    // range, or a name that IsHeldFileName refuses, yields null and prints "absent".
    PoolRecordPtr record = ParseIndex(arg, &index) ? (index < before.size() ? before[index] : nullptr)
                          : tools::IsHeldFileName("catalogue", arg) ? catalogue.FindPoolTrack(Absolute(arg))
                                                                    : nullptr;
    if (record && catalogue.RemovePoolTrack(record) == 1) {
      std::printf("removed\t%s\n", Escaped(PathOf(*record)).c_str());
    } else {
      // The absent line echoes the argument as given, not its absolute path.
      std::printf("absent\t%s\n", Escaped(arg).c_str());
    }
  }
  return catalogue.EndPoolBatch() ? 0 : 1;
}

int PrunePool(organizer::COrganizerCatalogue& catalogue, const Args& args) {
  if (!args.empty()) {
    std::fprintf(stderr, "catalogue: prune takes no arguments\n");
    return 1;
  }
  // The pool is compared before and after RemoveMissingPoolTracks. The walk assumes the surviving
  // records keep their relative order. For example, with A B C before and A C after, A matches and
  // kept becomes 1, B does not equal C and is printed, and then C matches.
  const std::vector<PoolRecordPtr> before = catalogue.SnapshotPool();
  catalogue.RemoveMissingPoolTracks();
  const std::vector<PoolRecordPtr> after = catalogue.SnapshotPool();
  size_t kept = 0;
  for (const PoolRecordPtr& record : before) {
    if (kept < after.size() && after[kept] == record) {
      ++kept;
    } else {
      std::printf("removed\t%s\n", Escaped(PathOf(*record)).c_str());
    }
  }
  // Succeeds even when nothing was removed; no batch wraps the prune.
  return 0;
}

int ListTrackLists(organizer::COrganizerCatalogue& catalogue, const Args& args) {
  if (!args.empty()) {
    std::fprintf(stderr, "catalogue: lists takes no arguments\n");
    return 1;
  }
  const std::vector<TrackListPtr> lists = catalogue.SnapshotTrackLists();
  for (size_t i = 0; i < lists.size(); ++i) {
    // Count, total time, name and path are read from a copy of each list, not from the shared list
    // itself.
    const std::unique_ptr<organizer::CatalogueList> copy = catalogue.CopyTrackList(lists[i]);
    // The printed i is the number that ListAt accepts for rename-list and delete-list.
    std::printf("%zu\t%d\t%lld\t%s\t%s\n", i, copy->GetCount(), static_cast<long long>(copy->GetTotalTime()),
                Escaped(copy->GetName()).c_str(), Escaped(copy->FilePath()).c_str());
  }
  return 0;
}

int AddTrackLists(organizer::COrganizerCatalogue& catalogue, const Args& args) {
  for (const std::string& arg : args) {
    const std::string path = Absolute(arg);
    // Any refused argument is reported, but the command still returns 0.
    const char* word = tools::IsHeldFileName("catalogue", arg) ? AddWord(catalogue.AddTrackListFile(path, false)) : "refused";
    std::printf("%s\t%s\n", word, Escaped(path).c_str());
  }
  return 0;
}

namespace {

// Takes its own snapshot, so N matches the numbering of the lists command only while no list has
// been added or removed in between. It prints an error and returns null for a non-number or an
// index out of range.
TrackListPtr ListAt(organizer::COrganizerCatalogue& catalogue, const std::string& arg) {
  size_t index = 0;
  const std::vector<TrackListPtr> lists = catalogue.SnapshotTrackLists();
  if (!ParseIndex(arg, &index) || index >= lists.size()) {
    std::fprintf(stderr, "catalogue: no track list %s\n", arg.c_str());
    return nullptr;
  }
  return lists[index];
}

}  // namespace

int NewTrackList(organizer::COrganizerCatalogue& catalogue, const Args& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "catalogue: new-list takes one NAME\n");
    return 1;
  }
  TrackListPtr list;
  // NAME is passed as given, without being made absolute. Any result other than 1 counts as
  // failure.
  if (catalogue.LoadTrackListFile(args[0], &list) != 1) {
    std::fprintf(stderr, "catalogue: the track list %s could not be created\n", args[0].c_str());
    return 1;
  }
  // The page that creates a list tells the others, as the catalogue does not.
  catalogue.NotifyListAdded(list);
  std::printf("created\t%s\t%s\n", Escaped(list->GetName()).c_str(), Escaped(list->FilePath()).c_str());
  return 0;
}

int RenameTrackList(organizer::COrganizerCatalogue& catalogue, const Args& args) {
  if (args.size() != 2) {
    std::fprintf(stderr, "catalogue: rename-list takes N and NAME\n");
    return 1;
  }
  const TrackListPtr list = ListAt(catalogue, args[0]);
  if (!list) return 1;
  // The old path is copied first because, after the rename, list->FilePath() gives the new path,
  // which the output line prints.
  const std::string oldPath = list->FilePath();
  if (!catalogue.RenameTrackListFile(list, args[1])) {
    std::fprintf(stderr, "catalogue: the track list %s could not be renamed\n", oldPath.c_str());
    return 1;
  }
  std::printf("renamed\t%s\t%s\n", Escaped(oldPath).c_str(), Escaped(list->FilePath()).c_str());
  return 0;
}

int DeleteTrackList(organizer::COrganizerCatalogue& catalogue, const Args& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "catalogue: delete-list takes one N\n");
    return 1;
  }
  const TrackListPtr list = ListAt(catalogue, args[0]);
  if (!list) return 1;
  // The list pointer stays held after the delete, so its path can still be printed. The other
  // pages are told only when the delete succeeds.
  if (!catalogue.DeleteTrackList(list)) {
    std::fprintf(stderr, "catalogue: the track list %s could not be deleted\n", list->FilePath().c_str());
    return 1;
  }
  catalogue.NotifyListRemoved(list);
  std::printf("deleted\t%s\n", Escaped(list->FilePath()).c_str());
  return 0;
}

}  // namespace catalogue_tool
