/*
 * Each double exposes public fields that a test sets before a run and reads afterwards.
 * ScriptedDownload answers from its fields and counts its starts and stops. RecordingHooks and
 * RecordingHost append one text line per call to their calls vectors, in the order the code under
 * test makes them. RecordingHost hands out its own RecordingHooks member, so one host gives access
 * to both records. An AddTrackWindow can be set as the host's main window to collect added paths.
 */
#pragma once
// Doubles for the download manager's tests: a scripted download (a media object whose
// download operations answer from its fields and which writes the bytes it is told of into the
// target), the resume hooks that record what they are told, and a player around the manager
// that records every call.
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/downloads/download_entry_text.h"
#include "app/downloads/download_host.h"
#include "engine/media_format.h"
#include "engine/media_node.h"
#include "engine/service_base.h"
#include "framework/wnd.h"
#include "media/song_list.h"

namespace downloadtest {

class ScriptedDownload : public engine::CMediaNode {
 public:
  explicit ScriptedDownload(engine::CServiceBase* owner) : CMediaNode(owner) {}

  int GetContentType(int* value) override {
    *value = content;
    return 0;
  }
  int GetDownloadEntryCount() override { return static_cast<int>(entries.size()); }
  int GetDownloadEntryFormat(int index, engine::CMediaFormat* format) override {
    // An index outside entries gives -16 and leaves format untouched.
    if (index < 0 || index >= static_cast<int>(entries.size())) return -16;
    const app::DownloadEntry& entry = entries[static_cast<size_t>(index)];
    format->SetEntryFlag(entry.clip ? 1 : 0);
    format->SetBytesPerSample(entry.channels);
    format->SetEncodedSampleRate(entry.sampleRate);
    format->SetCodecType(entry.size);
    format->SetEffectiveRate(entry.chunkType);
    format->SetChannels(entry.codec);
    return 0;
  }
  int StartDownload(int index, const std::string& path, int) override {
    ++starts;
    startedIndex = index;
    startedPath = path;
    // The start is counted and its index and path recorded before a nonzero startResult is
    // returned, so failed starts show up too.
    if (startResult != 0) return startResult;
    // Opens in append mode rather than truncating, so a start on an existing partial file adds to
    // it.
    std::ofstream(path, std::ios::binary | std::ios::app) << (contents.empty() ? std::string(initialBytes, 'x') : contents);
    return 0;
  }
  int StopDownload() override {
    ++stops;
    return 0;
  }
  int Stop() override {
    ++mediaStops;
    return 0;
  }
  int GetResumeFilePath(std::string* path) override {
    *path = partial;
    // An empty partial reports engine::kErrNoResumeFile together with the empty path.
    return partial.empty() ? engine::kErrNoResumeFile : 0;
  }
  int GetDownloadProgress() override { return progress; }
  int GetDownloadSpaceNeeded(int) override { return spaceNeeded; }
  int GetDownloadBytesWritten() override { return written; }
  int GetDownloadTotal() override { return total; }
  int GetTextItem(int key, char* buffer, size_t length) override {
    // Only key 5 with a nonempty title answers. A null buffer asks for the length, and a real
    // buffer must also hold the terminator, so "Song" needs length 5 and length 4 gives -10.
    if (key != 5 || title.empty()) return -16;
    if (!buffer) return static_cast<int>(title.size());
    if (length <= title.size()) return -10;
    title.copy(buffer, title.size());
    buffer[title.size()] = '\0';
    return static_cast<int>(title.size());
  }

  int content = 0;
  // Counted by GetDownloadEntryCount and read by index in GetDownloadEntryFormat.
  std::vector<app::DownloadEntry> entries;
  std::string title = "Song";
  // The partial file this download goes on with (none when empty).
  std::string partial;
  // Returned as set by the progress and space queries, whatever their arguments.
  int spaceNeeded = 4096;
  int progress = 0;
  int written = 0;
  int total = 100000;
  // Nonzero makes StartDownload fail with this value without writing anything.
  int startResult = 0;
  size_t initialBytes = 100;
  // What the download writes into its target (initialBytes of 'x' when empty).
  std::string contents;
  // startedIndex stays -1 until the first start; the other fields here count calls or hold the
  // last start's path.
  int starts = 0, stops = 0, mediaStops = 0, startedIndex = -1;
  std::string startedPath;
};

class RecordingHooks : public engine::CServiceBase {
 public:
  // Returns 0 when nothing is pending, otherwise the path length plus one for the terminator,
  // whether or not it copied. It copies only into a buffer longer than the path, so a null buffer
  // serves as a size query. For example, pending "a/b" returns 4.
  int GetResumeFile(char* buffer, size_t length) override {
    if (pending.empty()) return 0;
    if (buffer && pending.size() < length) {
      pending.copy(buffer, pending.size());
      buffer[pending.size()] = '\0';
    }
    return static_cast<int>(pending.size()) + 1;
  }
  int UpdateResumeList(const std::string& path, int finished) override {
    calls.push_back("update " + path + " " + std::to_string(finished));
    // Reporting the pending path clears it, so a later GetResumeFile returns 0.
    if (path == pending) pending.clear();
    return 0;
  }
  int SaveResumeListAs(char* path, size_t length) override {
    calls.push_back("save-as");
    // Returns 0 without writing when no name is scripted or the name and its terminator would not
    // fit. Returns 1 once path holds the name.
    if (savedList.empty() || savedList.size() >= length) return 0;
    savedList.copy(path, savedList.size());
    path[savedList.size()] = '\0';
    return 1;
  }
  int SaveResumeList(const std::string& path) override {
    calls.push_back("save " + path);
    return 0;
  }
  int FreeResumeList() override {
    calls.push_back("free");
    return 0;
  }
  void OnError(engine::CMediaObject*, int code) override { calls.push_back("error " + std::to_string(code)); }

  // The resume file GetResumeFile hands out; empty means there is none.
  std::string pending;
  std::string savedList;
  // One line per hook call, in call order, for example "update /x 1", "save-as" or "free".
  std::vector<std::string> calls;
};

// A window that keeps the paths WM_ORGANIZER_ADD_TRACK brings.
class AddTrackWindow : public framework::CWnd {
 public:
  const framework::MessageMap* GetMessageMap() const override;
  platform::LRESULT OnAddTrack(platform::WPARAM wParam, platform::LPARAM path);
  std::vector<std::string> added;
};

class RecordingHost : public app::DownloadHost {
 public:
  // Always returns its own hooks member, so tests script and read the hooks through the host.
  engine::CServiceBase* ResumeHooks() override { return &hooks; }
  std::string DownloadFolder() override { return folder; }
  framework::CWnd* MainWindow() override { return window; }
  bool IsListDownload() override { return listDownload; }
  int ListEntryCount() override { return listCount; }
  void ClearTrackList() override { calls.push_back("clear-list"); }
  int RemoveEntryAndPlayNext() override {
    calls.push_back("next");
    // While moreEntries is positive, counts it down and returns 1, then returns 0. For example,
    // moreEntries 2 gives 1, 1, 0.
    return moreEntries > 0 ? (--moreEntries, 1) : 0;
  }
  int PlayDownloadList(std::unique_ptr<media::CSongList> list) override {
    // Records the list's song count, or -1 for a null list.
    calls.push_back("play-list " + std::to_string(list ? list->GetCount() : -1));
    return 0;
  }
  void CloseMedia() override { calls.push_back("close"); }
  void Invalidate() override {}
  int OpenServerTrack(const std::string& path) override {
    calls.push_back("server-track " + path);
    return 0;
  }
  void AddToRecentFiles(const std::string& path) override { calls.push_back("recent " + path); }
  int OpenTrackListFile(const std::string& path) override {
    calls.push_back("open-list " + path);
    return 0;
  }
  int OpenItem(const std::string& path) override {
    calls.push_back("open " + path);
    return 0;
  }

  RecordingHooks hooks;
  std::string folder;
  // Null unless the test sets one, such as an AddTrackWindow.
  framework::CWnd* window = nullptr;
  bool listDownload = false;
  int listCount = 0;
  int moreEntries = 0;
  // Host calls in order, kept apart from hooks.calls.
  std::vector<std::string> calls;
};

}  // namespace downloadtest
