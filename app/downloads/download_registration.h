#pragma once
// Registration of a downloaded track with the Music Organizer: the track joins the pool
// (MASTER.QSI) through the catalogue's own add operation, and the main window hears of it by
// WM_ORGANIZER_ADD_TRACK (wParam 1, lParam the path). The catalogue is the one the organizer
// keeps open; without one, a catalogue over the program's SongList folder is opened for the
// call, so that the file never has two writers in the program.
//
// Threads: the user-interface thread; a track or list opened may be added from any thread.
#include <string>

#include "platform/window_types.h"

namespace organizer {
class COrganizerCatalogue;
}

namespace app {

// The catalogue the organizer keeps open (null when none); the organizer sets it while it lives.
// Setting one takes in the tracks and track lists opened before it was set.
void SetOpenCatalogue(organizer::COrganizerCatalogue* catalogue);
organizer::COrganizerCatalogue* GetOpenCatalogue();

// A track file, or a track list the user added, that the player opened joins the open catalogue:
// at once, or when the catalogue is set (the file a start opens comes before the organizer is
// made, after the first paint).
void AddOpenedTrack(const std::string& path);
void AddOpenedTrackList(const std::string& path);

// Adds path to the track pool; when it joined (or was queued for the pool's load), sends
// WM_ORGANIZER_ADD_TRACK to mainWindow. True when the pool holds or will hold the track.
bool RegisterDownloadedTrack(const std::string& path, platform::HWND mainWindow);

}  // namespace app
