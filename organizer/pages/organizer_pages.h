#pragma once
// Gives every organizer window made from now on its pages (Track Pool and Track Lists so far;
// Record Tracks stays a plain flexible page). The program calls it once at start, before the
// main window is made.
namespace organizer {

void InstallOrganizerPages();

}  // namespace organizer
