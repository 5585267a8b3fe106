#!/usr/bin/env python3
"""The number check finds each kind of bare or second-copy number planted in a small tree."""
import sys

from planted_trees import expect_faults_found

CHECK = sys.argv[1]

CLEAN = {
    "engine/media_kinds.h": "inline constexpr int kSourceStream = 2;\ninline constexpr int kContentDownload = 7;\n"
                            "inline constexpr int kItemTitle = 5;\n",
    "net/net_errors.h": "inline constexpr int kErrNetwork = -49;  // cut off\n",
    "app/player_engine.cpp": "using engine::kSourceStream;\nif (m_media->GetSourceKind() != kSourceStream) Show();\n"
                             "if (content == kContentDownload) Start();\nGetTextItem(kItemTitle, b, n);\n"
                             "// content == 7 in a comment is no code\n",
    "tests/app/test_engine.cpp": "constexpr int kContentDownload = 7;\nEXPECT_EQ(content == 7, true);\n",
}

PLANTED = [
    ("app/download_manager.cpp", "constexpr int kContentDownload = 7;\n", "kContentDownload is named in engine/media_kinds.h"),
    ("app/player_listener.cpp", "static constexpr int kErrNetwork = -49;\n", "kErrNetwork is named in net/net_errors.h"),
    ("app/player_engine_transport.cpp", "if (m_media->GetSourceKind() != 2) Show();\n", "a source kind by number"),
    ("net/server_track_player.h", "  int GetSourceKind() override { return 4; }\n", "a source kind by number"),
    ("app/player_engine.cpp", "return content == 7 || content == 8;\n", "a content type by number"),
    ("app/player_engine_paint.cpp", "TextItem(m_media->GetTextItem(5, b, n));\n", "a text item key by number"),
]

sys.exit(expect_faults_found(CHECK, CLEAN, PLANTED))
