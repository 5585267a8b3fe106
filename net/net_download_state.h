#pragma once
// The download half's state of a network audio source: the download information of a stream,
// the track file being written (a song file in the first layout, or a download session's file
// in the second), the session's description and the watch that ends a silent download.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/message_window.h"
#include "net/qv_server_messages.h"
#include "net/session_download.h"
#include "net/song_file_download.h"

struct CNetDownloadState {
  // QVS_DOWNLOAD_INFO of a stream; none for a message with no entries.
  bool haveInfo = false;
  std::array<uint8_t, 24> streamInfo{};
  std::vector<QvsDownloadEntry> entries;

  // A download session: QVS_SESSION_INFO, and the values its partial file came with.
  bool haveSessionInfo = false;
  net::SessionDownloadPlan plan;
  uint32_t resume[3] = {};
  bool resuming = false;

  // The running download.
  enum class Kind { None, SongFile, Session } kind = Kind::None;
  std::string path;
  int chosenEntry = -1;
  net::CSongFileDownload songFile;
  net::CSessionDownload session;
  bool flushed = false;
  bool stopRequested = false;
  bool failed = false;
  // Fires when the server has sent nothing for the server wait.
  std::unique_ptr<net::CNetMessageWindow> watch;

  bool IsWriting() const {
    return (kind == Kind::SongFile && songFile.IsOpen()) || (kind == Kind::Session && session.IsOpen());
  }
  bool IsFinished() const {
    return (kind == Kind::SongFile && songFile.IsFinished()) || (kind == Kind::Session && session.IsFinished());
  }
};
