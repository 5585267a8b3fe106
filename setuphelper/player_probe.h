#pragma once
// Whether an edition of the player runs now, judged by the run-once locks the editions take,
// and closing every player window of the user's other processes.
#include <string_view>

namespace setuphelper {

// The editions' single-instance names, in the order they are tested.
inline constexpr const char* kPlayerEditionNames[] = {"Tavoro MusicPlayer2", "TavoroExpressPlayer",
                                                      "TavoroMusicPlayerKestra"};

// The main-window title prefixes of the editions; "Tavoro Player -" is this player's.
inline constexpr const char* kPlayerTitlePrefixes[] = {"Tavoro Music Player -", "Tavoro MusicPlayer -",
                                                       "Tavoro MusicPlayer CD -", "Tavoro Express Player -",
                                                       "Tavoro Player -"};

// True when another process holds one of the editions' locks; the probe keeps none.
bool IsPlayerRunning();

// Whether a window title is a player's: its first 253 characters hold one of the prefixes.
bool IsPlayerWindowTitle(std::string_view title);

// Posts WM_CLOSE to each top-level window of the user's other processes whose title is a
// player's, and waits for none of them to close.
void ShutdownPlayerWindows();

}  // namespace setuphelper
