#!/usr/bin/env python3
"""The number check finds each kind of bare or second-copy number planted in a small tree."""
import sys

from planted_trees import expect_faults_found

CHECK = sys.argv[1]

CLEAN = {
    "engine/media_kinds.h": "inline constexpr int kSourceStream = 2;\ninline constexpr int kContentDownload = 7;\n"
                            "inline constexpr int kItemTitle = 5;\n",
    "net/net_errors.h": "inline constexpr int kErrNetwork = -49;  // cut off\n"
                        "inline constexpr int kErrCongestion = -53;\n"
                        "inline constexpr int kErrRtpPorts = engine::kErrDecoderSetup;\n",
    "engine/engine_errors.h": "inline constexpr int kErrDecoderSetup = -18;\n",
    "app/player_messages.h": "inline constexpr platform::UINT WM_SHOW_SONG_PROPERTIES = 0x8020;\n",
    "organizer/pages/page_messages.h": "inline constexpr platform::UINT WM_ORGANIZER_LOAD_DONE = platform::WM_APP + 0x24;\n",
    "media/song_list_file_texts.cpp": "reader->SelectBestSongFile(engine::kSongFileEntireOrClip);\n",
    "app/error_texts.cpp": "constexpr ErrorText kErrorTexts[] = {{net::kErrNetwork, IDS_ERR_SERVER_19}};\n",
    "faceplate/face_resource_ids.h": "inline constexpr uint32_t kFaceBitmapIds[] = {IDB_FACE_TOP, IDB_METER};\n",
    "organizer/track_state.h": "{IDB_STATE_STREAM, IDB_STATE_STREAM_MASK},\n",
    "app/engine/player_engine_face.cpp": "face.top = LoadElementBitmap(IDB_FACE_TOP, palette);\n"
                                  "face.gap = GetFaceplateColour(IDS_FACE_GAP, true);\n",
    "organizer/track_list_view.cpp": "Load(IDB_STATE_STREAM);\n",
    "app/engine/player_engine.cpp": "using engine::kSourceStream;\nif (m_media->GetSourceKind() != kSourceStream) Show();\n"
                             "if (content == kContentDownload) Start();\nGetTextItem(kItemTitle, b, n);\n"
                             "// content == 7 in a comment is no code\n",
    "tests/app/test_engine.cpp": "constexpr int kContentDownload = 7;\nEXPECT_EQ(content == 7, true);\n",
    "framework/cursor.h": "inline constexpr uintptr_t IDC_HAND = 32649;\n",
    "resources/face_bitmap_ids.h": "#define IDB_METER 372\n#define IDC_LINK_HAND 421\n",
    "app/engine/player_engine_input.cpp": "framework::SetCursor(framework::LoadCursor(IDC_LINK_HAND));\n",
    "cdrdevice/cdr_errors.h": "inline constexpr int kCdrNoError = 0;\ninline constexpr int kCdrWriteFailed = 7;\n",
    "cdrdevice/family_hp.cpp": "m_lastError = kCdrWriteFailed;\n",
    "cdrecord/aspi_cd_recorder.cpp": "switch (code) {\n    case dravik::kCdrNoError: return;\n    default: break;\n}\n",
    "faceplate/faceplate_file.cpp": "constexpr uint32_t kBitmapForImage[] = {\n    IDB_FACE_STRIP, IDB_FACE_IMAGE_26,\n};\n"
                                        "constexpr std::pair<uint32_t, int> kStringIds[] = {{IDS_FACE_GAP, 303}};\n",
}

PLANTED = [
    ("app/downloads/download_manager.cpp", "constexpr int kContentDownload = 7;\n", "kContentDownload is named in engine/media_kinds.h"),
    ("app/player_listener.cpp", "static constexpr int kErrNetwork = -49;\n", "kErrNetwork is named in net/net_errors.h"),
    ("app/engine/player_engine_transport.cpp", "if (m_media->GetSourceKind() != 2) Show();\n", "a source kind by number"),
    ("net/server_track_player.h", "  int GetSourceKind() override { return 4; }\n", "a source kind by number"),
    ("app/engine/player_engine.cpp", "return content == 7 || content == 8;\n", "a content type by number"),
    ("app/engine/player_engine_paint.cpp", "TextItem(m_media->GetTextItem(5, b, n));\n", "a text item key by number"),
    ("app/error_texts.cpp", "constexpr ErrorText kErrorTexts[] = {\n    {-49, IDS_ERR_SERVER_19},\n};\n",
     "an error code by number in a message table"),
    ("net/download_errors.h", "inline constexpr int kErrDownloadNetwork = -49;\n", "error -49 is named kErrNetwork in net/net_errors.h"),
    ("app/engine/player_engine_paint.cpp", "dc->DrawText(CleanDisplayText(TextItem(7)), line, format);\n", "a text item key by number"),
    ("app/engine/player_engine_panels.cpp", "static const std::vector<PanelItem> notes{{38, IDS_LABEL_NOTES}};\n",
     "a text item key by number"),
    ("app/engine/player_engine_face.cpp", "face.top = LoadElementBitmap(477, palette);\n", "a face bitmap by number"),
    ("app/engine/player_engine_panels.cpp", "const CSize s = ProgramBitmapSize(539);\n", "a face bitmap by number"),
    ("app/engine/player_engine_face.cpp", "face.gap = GetFaceplateColour(4149, true);\n", "a face colour by number"),
    ("app/engine/player_engine_face.cpp", "face.meter = LoadElementBitmap(IDB_METER_LIT, palette);\n",
     "IDB_METER_LIT is in no list the build checks"),
    ("net/net_errors.h", "inline constexpr int kErrNetwork = -49;\ninline constexpr int kErrRtpPorts = -18;\n",
     "error -18 is named kErrDecoderSetup in engine/engine_errors.h"),
    ("resources/face_bitmap_ids.h", "#define IDB_METER 372\n#define IDC_HAND 421\n", "IDC_HAND is named in framework/cursor.h"),
    ("app/engine/player_engine_input.cpp", "framework::SetCursor(framework::LoadCursor(421));\n", "a cursor by number"),
    ("cdrdevice/family_hp.cpp", "m_lastError = 8;\n", "a device error code by number"),
    ("cdrdevice/family_philips.cpp", "if (m_lastError != 6) Retry();\n", "a device error code by number"),
    ("cdrdevice/scsi_cdr.h", "inline constexpr int kCdrWriteFailed = 7;\n", "kCdrWriteFailed is named in cdrdevice/cdr_errors.h"),
    ("cdrecord/aspi_cd_recorder.cpp", "switch (code) {\n    case -13: id = IDS_CDR_TRACK_UNDECODABLE; break;\n}\n",
     "a result code by number"),
    ("cdrecord/aspi_cd_recorder.cpp", "switch (code) {\n    case 6: id = IDS_CDR_NOT_READY; break;\n}\n", "a result code by number"),
    ("faceplate/faceplate_file.cpp", "constexpr uint32_t kBitmapForImage[] = {\n    476, 380, 158,\n};\n",
     "a bitmap id by number"),
    ("faceplate/faceplate_file.cpp", "constexpr std::pair<uint32_t, int> kStringIds[] = {\n    {4134, 401},\n};\n",
     "a string id by number"),
    ("net/rtp_session.h", "inline constexpr int kRtpCongestionError = -53;\n",
     "error -53 is named kErrCongestion in net/net_errors.h"),
    ("app/dialogs/song_properties_data.cpp", "reader->SelectBestSongFile(3);\n", "a song-file choice by number"),
    ("organizer/pages/page_messages.h", "inline constexpr platform::UINT WM_ORGANIZER_LOAD_DONE = platform::WM_APP + 0x20;\n",
     "message 0x8020 is WM_SHOW_SONG_PROPERTIES in app/player_messages.h"),
]

sys.exit(expect_faults_found(CHECK, CLEAN, PLANTED))
