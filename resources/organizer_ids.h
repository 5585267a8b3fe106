#pragma once
// Ids of the Music Organizer window's resources: its pages' dialog templates.
#define IDD_TRACK_POOL_PAGE 130
#define IDD_TRACK_LISTS_PAGE 575
#define IDD_RECORD_TRACKS_PAGE 576

// The icons of the pages' image buttons.
#define IDI_ORGANIZER_SCAN 658
#define IDI_ORGANIZER_DELETE 660
#define IDI_ORGANIZER_PLAY 661

// The Track Pool page's controls.
#define IDC_TRACK_POOL_LIST 1008
#define IDC_TRACK_POOL_SCAN 1009
#define IDC_TRACK_POOL_PLAY 1010
#define IDC_TRACK_POOL_DELETE 1076
#define IDC_TRACK_POOL_ART_FRAME 1107
#define IDC_ALBUM_ART_NOT_AVAILABLE 1132
#define IDC_TRACK_POOL_TITLE 1191
#define IDC_TRACK_POOL_ARTIST 1192
#define IDC_TRACK_POOL_ALBUM 1193
#define IDC_TRACK_POOL_PATH 1194
#define IDC_TRACK_POOL_FILTER 1218

// The track list views' column captions (the columns' ids) and the pages' strings.
#define IDS_COLUMN_ARTIST 1510
#define IDS_COLUMN_TITLE 1511
#define IDS_COLUMN_TIME 1512
#define IDS_COLUMN_ALBUM 1520
#define IDS_COLUMN_DOWNLOAD_DATE 1521
#define IDS_COLUMN_GENRE 1522
#define IDS_DELETE_TRACK_QUESTION 1539
