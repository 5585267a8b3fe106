#!/usr/bin/env python3
"""The number check finds each kind of bare or second-copy number planted in a small tree."""
import os
import subprocess
import sys
import tempfile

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


def run(tree):
    with tempfile.TemporaryDirectory() as root:
        for rel, text in tree.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        return subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)


failures = []
clean = run(CLEAN)
if clean.returncode != 0:
    failures.append(f"clean tree refused:\n{clean.stdout}")
for rel, text, why in PLANTED:
    result = run({**CLEAN, rel: text})
    if result.returncode != 1 or why not in result.stdout or rel not in result.stdout:
        failures.append(f"{rel} ({why}) not reported: exit {result.returncode}\n{result.stdout}{result.stderr}")
for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
