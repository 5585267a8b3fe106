#pragma once
// Bitmap ids of the track-state icons: the organizer's image list and the player's panel load
// them. A header of their own, so that code which needs only these ids gets no other names.
#define IDB_MISSING_TRACK 522
#define IDB_TRACK_ICON 607
// Track-state icons of the organizer's image list, each with its mask (by state: 0 the
// program's own track file, 3 the missing track above, 5 a stream address, 11 the track icon
// above as an MP3 file, 12 a track list, 13 a CD recorder, 14 a WAV file; the others belong
// to states no operation produces today). The missing track and the WAV file share one mask.
#define IDB_STATE_TRACK_FILE 613
#define IDB_STATE_TRACK_FILE_MASK 604
#define IDB_STATE_1 608
#define IDB_STATE_1_MASK 609
#define IDB_STATE_2 610
#define IDB_STATE_2_MASK 611
#define IDB_STATE_PAGE_MASK 606
#define IDB_STATE_4 612
#define IDB_STATE_4_MASK 603
#define IDB_STATE_STREAM 551
#define IDB_STATE_STREAM_MASK 553
#define IDB_STATE_6 563
#define IDB_STATE_6_MASK 561
#define IDB_STATE_7 562
#define IDB_STATE_7_MASK 560
#define IDB_STATE_8 558
#define IDB_STATE_8_MASK 557
#define IDB_STATE_9 567
#define IDB_STATE_9_MASK 568
#define IDB_STATE_10 570
#define IDB_STATE_10_MASK 569
#define IDB_TRACK_ICON_MASK 617
#define IDB_STATE_TRACK_LIST 619
#define IDB_STATE_TRACK_LIST_MASK 618
#define IDB_STATE_RECORDER 622
#define IDB_STATE_RECORDER_MASK 621
#define IDB_STATE_WAV_FILE 605
