#pragma once
// Ids of the Import Track List dialog, its controls and its strings.
#define IDD_IMPORT_TRACK_LIST 591

#define IDC_IMPORT_STATUS 1262
#define IDC_IMPORT_COUNT 1263
#define IDC_IMPORT_FILE 1264
#define IDC_IMPORT_CLOSE 1265

#define IDS_TRACK_LIST_EXISTS 3035
