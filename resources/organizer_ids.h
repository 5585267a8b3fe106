#pragma once
// Ids of the Music Organizer window's resources: its pages' dialog templates.
#define IDD_TRACK_POOL_PAGE 130
#define IDD_TRACK_LISTS_PAGE 575
#define IDD_RECORD_TRACKS_PAGE 576
