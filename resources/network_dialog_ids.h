// Resource ids of the Network Congestion and Connection Statistics dialogs.
#pragma once

#define IDD_CONNECTION_STATS 318
#define IDD_CONGESTION 509

// Connection Statistics values.
#define IDC_STAT_PACKETS 1042
#define IDC_STAT_GAP 1048
#define IDC_STAT_BYTES 1049
#define IDC_STAT_LOST 1050
#define IDC_STAT_RECOVERED 1052
#define IDC_STAT_FIRST_TIMESTAMP 1053
#define IDC_STAT_LATEST_TIMESTAMP 1054
#define IDC_STAT_FIRST_SEQUENCE 1056
#define IDC_STAT_LATEST_SEQUENCE 1057
#define IDC_STAT_LENGTH 1058
#define IDC_STAT_DURATION 1059

// Network Congestion buttons.
#define IDC_KEEP_PLAYING 1131
#define IDC_STOP_PLAYBACK 1132
#define IDC_LOWER_RATE 1133
#define IDC_SWITCH_TCP 1134
