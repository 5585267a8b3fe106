#pragma once
// Gives every organizer window made from now on its pages (Track Pool so far; the others stay
// plain flexible pages). The program calls it once at start, before the main window is made.
namespace organizer {

void InstallOrganizerPages();

}  // namespace organizer
