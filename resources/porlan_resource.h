// Resource ids of Porlan, the installer helper.
#pragma once

#define IDD_DATA_RATE 101
#define IDD_BROWSER_ALERT 102

// The six data-rate controls take consecutive ids, 1000 to 1005, in the order the rates rise.
#define IDC_RATE_14K 1000
#define IDC_RATE_28K 1001
#define IDC_RATE_56K 1002
#define IDC_RATE_ISDN1 1003
#define IDC_RATE_ISDN2 1004
#define IDC_RATE_T1 1005

#define IDS_OLDER_VERSION 1
#define IDS_OLDER_EXPRESS 2
#define IDS_OLD_FILE_COUNT 2000
#define IDS_OLD_FILE_FIRST 2001
