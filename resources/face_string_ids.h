// String ids of the face's colours and size word; a faceplate may replace each of them.
#pragma once

#define IDS_FACE_MEDIA_BEVEL_1            4134
#define IDS_FACE_MEDIA_BEVEL_2            4135
#define IDS_FACE_TRANSPORT_BACKGROUND     4137
#define IDS_FACE_MEDIA_BACKGROUND         4138
#define IDS_FACE_TRANSPORT_TEXT           4139
#define IDS_FACE_MEDIA_TEXT               4141
#define IDS_FACE_TRANSPORT_BUTTON_TEXT    4142
#define IDS_FACE_TRANSPORT_BUTTON_TEXT_2  4143
#define IDS_FACE_MEDIA_BUTTON_TEXT        4144
#define IDS_FACE_MEDIA_BUTTON_TEXT_2      4145
#define IDS_FACE_TRANSPORT_BEVEL_1        4146
#define IDS_FACE_TRANSPORT_BEVEL_2        4147
#define IDS_FACE_MEDIA_SIZE               4148
#define IDS_FACE_GAP                      4149
// The branding strip's link: only a faceplate gives it (the program's table has no such string).
#define IDS_FACE_BRANDING_ADDRESS         14131
