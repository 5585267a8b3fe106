#pragma once
// The commands of the catalogue tool, each on a loaded catalogue. Output goes to standard
// output, one tab-separated line per item; errors to standard error. Each returns the exit
// status.
#include <string>
#include <vector>

#include "organizer/organizer_catalogue.h"

namespace catalogue_tool {

using Args = std::vector<std::string>;

int ListPool(organizer::COrganizerCatalogue& catalogue, const Args& args);
int AddTracks(organizer::COrganizerCatalogue& catalogue, const Args& args);
int RemoveTracks(organizer::COrganizerCatalogue& catalogue, const Args& args);
int PrunePool(organizer::COrganizerCatalogue& catalogue, const Args& args);
int ListTrackLists(organizer::COrganizerCatalogue& catalogue, const Args& args);
int AddTrackLists(organizer::COrganizerCatalogue& catalogue, const Args& args);
int NewTrackList(organizer::COrganizerCatalogue& catalogue, const Args& args);
int RenameTrackList(organizer::COrganizerCatalogue& catalogue, const Args& args);
int DeleteTrackList(organizer::COrganizerCatalogue& catalogue, const Args& args);

// A text with backslash, tab and line feed escaped.
std::string Escaped(const std::string& text);
// The path made absolute against the current folder.
std::string Absolute(const std::string& path);

}  // namespace catalogue_tool
