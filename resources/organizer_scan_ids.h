#pragma once
// Ids of the organizer's scan dialogs ("Scan for Tracks", "Scanning Drives...", "Searching...")
// and of "Missing Track Error", with their controls, strings and bitmap.
#define IDD_SCAN_DRIVES 487
#define IDB_SCAN_FOLDER_IMAGES 587
#define IDD_SCAN_TRACKS 588
#define IDD_MISSING_TRACK 590
#define IDD_SEARCHING 592

#define IDC_SCAN_BROWSE 1076
#define IDC_SCAN_DRIVES_MESSAGE 1181
#define IDC_SCAN_FOLDER_COMBO 1249
#define IDC_MISSING_ABORT 1257
#define IDC_MISSING_APPLY_ALL 1258
#define IDC_MISSING_SEARCH 1259
#define IDC_MISSING_ICON 1260
#define IDC_MISSING_TEXT 1261
#define IDC_SEARCHING_TEXT 1266
#define IDC_MISSING_REMOVE 1267

#define IDS_SCAN_FOR_TRACK_LISTS_QUESTION 1071
#define IDS_SCAN_FOR_TRACKS_QUESTION 1075
