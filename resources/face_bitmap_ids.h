// Bitmap, cursor and icon ids of the player's own face. The resource script names a file for
// each; the program loads them by these names.
#pragma once

// The four face bitmaps: top image, branding strip, transport area, media panel.
#define IDB_FACE_TOP 477
#define IDB_FACE_STRIP 476
#define IDB_FACE_TRANSPORT 380
#define IDB_FACE_PANEL 381
// Sliders: track and its mask, thumb and its mask.
#define IDB_SEEK_TRACK 157
#define IDB_SEEK_TRACK_MASK 545
#define IDB_SEEK_THUMB 384
#define IDB_SEEK_THUMB_MASK 390
#define IDB_VOLUME_TRACK 158
#define IDB_VOLUME_TRACK_MASK 546
#define IDB_VOLUME_THUMB 385
#define IDB_VOLUME_THUMB_MASK 388
#define IDB_SCROLL_TRACK 374
#define IDB_SCROLL_TRACK_MASK 547
#define IDB_SCROLL_THUMB 375
#define IDB_SCROLL_THUMB_MASK 549
// Transport buttons, normal and pressed.
#define IDB_PREVIOUS 412
#define IDB_PREVIOUS_PRESSED 411
#define IDB_STOP 136
#define IDB_STOP_PRESSED 137
#define IDB_PAUSE 386
#define IDB_PAUSE_PRESSED 387
#define IDB_PLAY 134
#define IDB_PLAY_PRESSED 135
#define IDB_NEXT 414
#define IDB_NEXT_PRESSED 413
// Link buttons: normal, pressed, disabled.
#define IDB_LINK 468
#define IDB_LINK_PRESSED 467
#define IDB_LINK_DISABLED 469
// "Make CD": normal, pressed.
#define IDB_MAKE_CD 437
#define IDB_MAKE_CD_PRESSED 436
// Panel tabs: normal, pressed, disabled, highlight; the tab mask and the highlight mask.
#define IDB_TAB 539
#define IDB_TAB_PRESSED 540
#define IDB_TAB_DISABLED 542
#define IDB_TAB_HIGHLIGHT 541
#define IDB_TAB_MASK 400
#define IDB_TAB_HIGHLIGHT_MASK 439
// Mark badges: verified, present but not verified.
#define IDB_BADGE_VERIFIED 648
#define IDB_BADGE_UNVERIFIED 647
// Level meter: unlit, lit.
#define IDB_METER 372
#define IDB_METER_LIT 371
// Status indicator: two images and their masks.
#define IDB_STATUS_IDLE 614
#define IDB_STATUS_BLINK 615
#define IDB_STATUS_IDLE_MASK 616
#define IDB_STATUS_BLINK_MASK 646
// Panel pictures: artwork and promotion without the track's own, a missing track's icon and
// mask, the track icon that sets the row height.
#define IDB_NO_ART 479
#define IDB_NO_PROMO 485
#define IDB_MISSING_TRACK 522
#define IDB_MISSING_TRACK_MASK 521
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
// The splash picture.
#define IDB_SPLASH 623
// Mark logos (AAC, MP3, other) sharing one mask; the invalid mark and its mask.
#define IDB_LOGO_AAC 635
#define IDB_LOGO_MASK 599
#define IDB_LOGO_MP3 601
#define IDB_LOGO_OTHER 634
#define IDB_MARK_INVALID 602
#define IDB_MARK_INVALID_MASK 600
// The hand cursor over links.
#define IDC_HAND 421
