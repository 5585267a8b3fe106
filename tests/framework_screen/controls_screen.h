#pragma once
// What controls_window shows in its modes, shared with the tests that check the screen.
#include <string>

#include "framework/gdi_types.h"

namespace controlsscreen {

inline constexpr int kWindowX = 30, kWindowY = 20;
inline constexpr int kLabelsWidth = 240, kLabelsHeight = 70;
inline constexpr char kLongPath[] = "/home/user/Music/Some Artist/An Album With A Long Name/03 - A Track.mp3";
inline constexpr unsigned kEndLabelId = 1221, kPathLabelId = 1224;
inline constexpr framework::CRect kEndLabel{4, 4, 124, 20};
inline constexpr framework::CRect kPathLabel{4, 24, 124, 40};
inline constexpr unsigned kPressedId = 2001, kDisabledId = 2002, kFocusedId = 2003;
inline constexpr framework::CRect kPressedButton{4, 44, 64, 66};
inline constexpr framework::CRect kDisabledButton{70, 44, 130, 66};
inline constexpr framework::CRect kFocusedButton{136, 44, 196, 66};

// The "tree" mode: a tree with a list of tracks, expanded, its first item selected.
inline constexpr int kTreeWidth = 240, kTreeHeight = 160;
inline constexpr unsigned kTreeId = 1230;
inline constexpr int kTreeButtonHeight = 24;  // a push button below the tree
inline constexpr unsigned kTreeButtonId = 1232;
inline constexpr const char* kTreeList = "All Tracks";
inline constexpr const char* kTreeTitles[] = {"Alpha", "Beta", "Rain", "Road", "Rock"};
inline constexpr int kTreeNumberedTracks = 30;  // "Track 01" ... after the titles

// The "list" mode: a report list laid out as the organizer's, a column of icons alone and one of
// titles, its first row chosen.
inline constexpr int kListWidth = 240, kListHeight = 160;
inline constexpr unsigned kListId = 1231;
inline constexpr const char* kListTitles[] = {"Alpha", "Beta", "\xc3\x89lan", "Rain", "Road", "Rock"};
inline constexpr int kListNumberedTracks = 30;  // "Track 01" ... after the titles

// The title of the numbered tracks after the named ones: "Track 01" ...
inline std::string NumberedTrack(int number) { return (number < 10 ? "Track 0" : "Track ") + std::to_string(number); }

// The focus mark inside a button's face.
inline framework::CRect FocusRect(const framework::CRect& item) { return {item.left + 3, item.top + 3, item.right - 3, item.bottom - 3}; }

}  // namespace controlsscreen
