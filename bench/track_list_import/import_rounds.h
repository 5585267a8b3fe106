#pragma once
// What a user waits for when importing an extended M3U of 10,000 tracks (relative lines with '\'
// separators, each after its #EXTINF line) into a track list, on tmpfs: the import (read,
// resolve, every file's texts read, the .qsl saved beside and renamed over the old one) beside a
// peer that reads the same lines with std::getline, resolves them the same way, reads the first
// 4 KB of every file and writes the paths to a file it renames into place. The two alternate,
// medians of 5 rounds. Goal: the import <= 1 s. The Track Lists bench runs it too.
namespace benchimport {

inline constexpr int kTracks = 10000;
inline constexpr double kImportGoalMs = 1000.0;

struct ImportFigures {
  double importMs = 0, peerMs = 0;
  int importAdded = 0, peerAdded = 0;  // tracks each side found
  bool met = false;
};

// Makes the fixture, runs the rounds and removes the fixture.
ImportFigures MeasureImport();
// The figures with the goal, three lines.
void PrintImport(const ImportFigures& figures);

}  // namespace benchimport
