// Bitmap, cursor and icon ids of the player's own face. The resource script names a file for
// each; the program loads them by these names.
#pragma once
#include "track_state_bitmap_ids.h"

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
// Panel pictures: artwork and promotion without the track's own, a missing track's mask (its
// icon, and the track icon that sets the row height, are track-state icons).
#define IDB_NO_ART 479
#define IDB_NO_PROMO 485
#define IDB_MISSING_TRACK_MASK 521
// The splash picture.
#define IDB_SPLASH 623
// Mark logos (AAC, MP3, other) sharing one mask; the invalid mark and its mask.
#define IDB_LOGO_AAC 635
#define IDB_LOGO_MASK 599
#define IDB_LOGO_MP3 601
#define IDB_LOGO_OTHER 634
#define IDB_MARK_INVALID 602
#define IDB_MARK_INVALID_MASK 600
// Bitmaps a faceplate may replace (its images 26, 27 and 43 to 46) that the face draws nowhere.
#define IDB_FACE_IMAGE_26 391
#define IDB_FACE_IMAGE_27 392
#define IDB_FACE_IMAGE_43 493
#define IDB_FACE_IMAGE_44 495
#define IDB_FACE_IMAGE_45 520
#define IDB_FACE_IMAGE_46 529
// The hand cursor over links.
#define IDC_LINK_HAND 421
