#pragma once
// Window messages of the player: what the player listener posts to the main frame from any
// thread, what the Music Organizer sends to it, and the name that identifies the single player
// instance (its registered hand-over message, its run-once mutex and its hand-over file).
#include "organizer/organizer_messages.h"
#include "platform/window_types.h"

namespace app {

inline constexpr platform::UINT WM_MEDIA_ERROR = 0x404;     // wParam the code, lParam the media's serial
inline constexpr platform::UINT WM_MEDIA_FINISHED = 0x405;  // a media object played to its end
using organizer::WM_PLAY_TRACK_RECORD;
using organizer::WM_PLAY_TRACK_LIST;
inline constexpr platform::UINT WM_ORGANIZER_ADD_TRACK = 0x8013;
inline constexpr platform::UINT WM_SHOW_SONG_PROPERTIES = 0x8020;

inline constexpr const char* kInstanceName = "Tavoro MusicPlayer2";
// The hand-over text that closes the running player.
inline constexpr const char* kExitPlayerCommand = "exitPlayer";

// The registered number of the hand-over message (0 until the application registered it).
extern platform::UINT WM_PLAYER_COMMAND_LINE;

}  // namespace app

namespace app {

// Reports of media objects that the listener hands from their threads to the main frame.
inline constexpr platform::UINT WM_MEDIA_STARTED = 0x8040;  // lParam the media's serial
inline constexpr platform::UINT WM_MEDIA_PLAYING = 0x8041;  // lParam the media's serial
inline constexpr platform::UINT WM_MEDIA_STATUS = 0x8042;   // wParam the state, or kStatusTextKept
// A desktop program's opener failed after the player had gone on (see desktop_open.h).
inline constexpr platform::UINT WM_DESKTOP_OPEN_FAILED = 0x8043;
// A media object stopped before its end (a server's status ended the track); lParam its serial.
inline constexpr platform::UINT WM_MEDIA_STOPPED = 0x8044;

// WM_MEDIA_STATUS: the text the listener kept from OnStatusText.
inline constexpr platform::WPARAM kStatusTextKept = 0xFFFF;
// WM_MEDIA_STATUS: a server's own text waits in the listener to be shown in a message box.
inline constexpr platform::WPARAM kServerMessageKept = 0xFFFE;

}  // namespace app
