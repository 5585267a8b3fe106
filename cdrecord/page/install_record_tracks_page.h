#pragma once
// Gives every organizer window made from now on the Record Tracks page as its third page; the
// other pages stay as the maker installed before makes them. The program calls it once at
// start, after the organizer's own pages are installed.
namespace cdrecord {

void InstallRecordTracksPage();

}  // namespace cdrecord
