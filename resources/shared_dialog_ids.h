#pragma once
// Ids of the dialogs and controls that several windows share.
#define IDD_QUESTION 651
#define IDC_QUESTION_TEXT 1295
#define IDC_QUESTION_ICON 1296
