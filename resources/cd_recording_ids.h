// String ids of CD recording (cd_recording_strings.rc) and the recording dialogs' templates.
#pragma once

// The string ids are not in numeric order (1215 comes before 1211, and 1240 to 1246 follow 1381),
// so a new id must be checked against the whole list for a clash, not only against its neighbours.
#define IDS_CDR_INIT_PROBLEM          1024
#define IDS_CDR_INSERT_BLANK          1025
#define IDS_CDR_DISC_CLOSED           1026
#define IDS_CDR_TRACK_LIST_UNREADABLE 1027
#define IDS_CDR_NO_WRITABLE_DISC      1029
#define IDS_CDR_DEVICE_START_PROBLEM  1031
#define IDS_CDR_UNDERRUN              1033
#define IDS_CDR_SPEED_NOT_SET         1036
#define IDS_CDR_TEST_FAILED_ALL       1037
#define IDS_CDR_DISC_TOO_SHORT        1038
#define IDS_CDR_OUT_OF_MEMORY         1041
#define IDS_CDR_NO_MIN_WRITE_SIZE     1043
#define IDS_CDR_TRACK_UNOPENABLE      1044
#define IDS_CDR_IMAGE_UNOPENABLE      1045
#define IDS_CDR_NO_CD_IMAGE           1046
#define IDS_CDR_CLOSED_NO_NEW_TRACKS  1047
#define IDS_CDR_NO_AUDIO_STREAMS      1048
#define IDS_CDR_TRACK_ALREADY_BURNED  1049
#define IDS_CDR_TRACK_UNDECODABLE     1051
#define IDS_CDR_IMAGE_FOLDER_INVALID  1055
#define IDS_CDR_IMAGE_PATH_INVALID    1056
#define IDS_CDR_SIM_WRITE_ON          1057
#define IDS_CDR_TEST_PASSED           1060
#define IDS_CDR_MP3_UNOPENABLE        1063
#define IDS_CDR_NEW_RECORDER          1064
#define IDS_CDR_OFFER_SPEED_TEST      1065
#define IDS_CDR_CONFIRM_CLOSE_DISC    1066
#define IDS_CDR_TOC_WRITTEN           1067
#define IDS_CDR_TEST_FAILED           1069
#define IDS_CDR_NO_RECORDER           1070
#define IDS_CDR_NO_TRANSPORT          1073
#define IDS_CDR_NO_DISK_SPACE         1080
#define IDS_CDR_SPEED_TEST_NOW        1081
#define IDS_CDR_NO_CD_QUALITY_IMAGE   1083
#define IDS_CDR_DISC_SPACE_SHORT      1085
#define IDS_CDR_TOO_MANY_TRACKS       1086
#define IDS_CDR_AUTO_INSERT_OFF       1091
#define IDS_CDR_AUTO_INSERT_FAILED    1092
#define IDS_CDR_UNSUPPORTED_RECORDER  1093
#define IDS_CDR_WRITE_FAILED          1095
#define IDS_CDR_FINISH_FAILED         1096
#define IDS_CDR_NO_SPEEDS             1097
#define IDS_CDR_SPEED_ERROR           1099
#define IDS_CDR_UNKNOWN_ERROR         1100
#define IDS_CDR_NOT_READY             1101
#define IDS_CDR_NO_STREAMS_IN_SONG    1107
#define IDS_CDR_NO_LIBRARY            1108
#define IDS_CDR_INVALID_SPEED         1215
#define IDS_CDR_TOC_FAILED            1211
#define IDS_CDR_SOURCE_UNOPENABLE     1380
#define IDS_CDR_CONTINUE_OTHERS       1381
#define IDS_CDR_STOPPED_AT_TRACK      1240
#define IDS_CDR_CANCELLED_IN_TRACK    1241
#define IDS_CDR_CANCELLED_BEFORE      1242
#define IDS_CDR_RECORDING_DONE        1243
#define IDS_CDR_NOTHING_QUEUED        1244
#define IDS_CDR_NOTHING_TO_CLOSE      1245
#define IDS_CDR_SIMULATION_DONE       1246
#define IDS_CDR_WRITING_TO_DISC       1052
#define IDS_CDR_SIMULATED             1072
#define IDS_CDR_CONVERTING            1076
#define IDS_CDR_WRITING_SONG          1077
#define IDS_CDR_TESTING_SPEED         1213
#define IDS_CDR_SPEED_ITEM            1094
// Lies far outside the 1024 to 1381 span of every other string id here, yet it is still a string
// id and must differ from the program's other strings.
#define IDS_CDR_SONG                  61204

// Templates of the recording dialogs.
#define IDD_CDR_PROGRESS              377
// A control id needs to be unique only within its own dialog template: 1090, 1092 and 1093 also
// appear among the string ids above (1092 is IDS_CDR_AUTO_INSERT_FAILED), and they do not clash
// because strings and controls are looked up separately.
#define IDC_CDR_PROGRESS_BAR          1090
#define IDC_CDR_ACTIVITY              1092
#define IDC_CDR_BLINK                 1093
#define IDC_CDR_SONG                  1189
#define IDD_CDR_WRITING_TOC           450
#define IDD_CDR_RECORD_WARNING        488
#define IDD_CDR_AUTO_INSERT_WARNING   491
// Its value only has to differ from the other control ids of the dialog that holds it.
#define IDC_CDR_DONT_SHOW_AGAIN       1114

// The CD Recording page of the Preferences sheet.
#define IDD_CD_RECORDING_PAGE         102
// 1259 and 1263 also name controls of other dialogs (IDC_MISSING_SEARCH, IDC_IMPORT_COUNT), which
// is allowed because each lives in its own template.
#define IDC_CDR_IMAGE_FOLDER          1259
#define IDC_CDR_SPEED                 1260
#define IDC_CDR_BROWSE                1262
#define IDC_CDR_RECORDER              1263
#define IDC_CDR_SIMULATE_WRITE        1264
#define IDC_CDR_NATIVE_SUPPORT        1272
// 1076 also serves as IDS_CDR_CONVERTING and as controls of other dialogs (IDC_TRACK_POOL_DELETE,
// IDC_SCAN_BROWSE); only a second 1076 on this page would clash.
#define IDC_CDR_TEST_RECORD           1076

// The demo mode's download progress dialog.
#define IDD_DEMO_PROGRESS             517
// 1064 is also IDS_CDR_NEW_RECORDER, and 1054 names a statistics control in another dialog;
// neither clashes, since each is looked up in its own dialog or string table.
#define IDC_DEMO_PROGRESS_BAR         1054
#define IDC_DEMO_STATUS               1064
#define IDC_DEMO_PICTURE              1116
