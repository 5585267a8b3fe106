// Bitmap ids of the CD recording dialogs (drawn by tools/faceart).
#pragma once

// The "Please Wait ..." dialog's spinning disc: two frames and the mask they share.
#define IDB_WRITING_TOC_MASK          655
#define IDB_WRITING_TOC_FRAME_1       656
#define IDB_WRITING_TOC_FRAME_2       657
// The picture of the demo mode's download dialog.
#define IDB_TOC_PROGRESS              459
