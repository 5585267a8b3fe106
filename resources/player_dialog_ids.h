#pragma once
#include "player_string_ids.h"
// Ids of the player's own dialogs: About, the upgrade notice, Select An Audio Image and the
// faceplate dialogs (player_dialogs.rc).

#define IDD_ABOUTBOX 100
#define IDD_SELECT_AUDIO_IMAGE 502
#define IDD_UPGRADE 534
#define IDD_FACEPLATE_LIST 535
#define IDD_FACEPLATE_DOWNLOAD 536
#define IDD_FACEPLATE_PROMPT 537

// About box.
#define IDC_ABOUT_TITLE 1162
#define IDC_ABOUT_VERSION 1164
#define IDC_ABOUT_EXTRA 1166
#define IDC_ABOUT_PICTURE 1284

// Select An Audio Image.
#define IDC_SONG_FILES 1128
#define IDC_ENTIRE_SONG 1129
#define IDC_CLIP_ONLY 1130

// Upgrade notice.
#define IDC_UPGRADE_DONT_ASK 1172
#define IDC_UPGRADE_MESSAGE 1186

// Faceplate dialogs.
#define IDC_FACEPLATE_NAMES 1175
#define IDC_FACEPLATE_PROGRESS 1176
#define IDC_FACEPLATE_DISABLE 1178
#define IDC_FACEPLATE_STATUS 1180

// Strings.
#define IDS_UPGRADE_REQUIRED_CAPTION 1219
#define IDS_UPGRADE_OBSOLETE 1220
#define IDS_UPGRADE_EXIT 1221
#define IDS_UPGRADE_NEWER 1222
#define IDS_FACEPLATE_RECEIVED 1387
#define IDS_FACEPLATE_WAIT 1389
#define IDS_FACEPLATE_DOWNLOAD_FAILED 1390
#define IDS_COMPRESSED 1710
#define IDS_UNCOMPRESSED 1711
