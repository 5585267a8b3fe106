#!/usr/bin/env python3
"""Fails when a number with a name is spelled outside the header that names it.

Each vocabulary header below names a set of numbers. Product code must not define a constant of
one of those names elsewhere (a second copy drifts), and must not write the numbers bare where
the vocabulary applies: source kinds and content types compared or returned as literals, text
items asked for by a literal key, error codes keyed in a table by their number. An error code
is spelled by its number once: a second name for it is an alias of the first.

Usage: check_numbers.py [ROOT]   prints each violation as path:line: text, exits 1 if any.
"""
import os
import re
import sys

from source_tree import report, root_from_arguments, source_files

VOCABULARIES = [
    "engine/media_kinds.h",
    "engine/engine_errors.h",
    "net/net_errors.h",
    "net/download_errors.h",
    "app/player_errors.h",
    "media/track_file_source.h",
    "cdrdevice/cdr_errors.h",
]
PRODUCT = ["platform", "framework", "foundation", "engine", "crypto", "media", "net", "faceplate", "app", "organizer",
           "cdrecord", "cdrdevice", "setuphelper"]
DEFINITION = re.compile(r"constexpr\s+[\w:]+\s+(k\w+)\s*=")
# An error code by any name that says so (kErrNetwork, kRtpCongestionError) and any integer type.
ERROR_BY_NUMBER = re.compile(r"constexpr\s+(?:std::)?u?int\w*\s+(k\w*Err\w*)\s*=\s*(-\d+)\s*;")
# The program's own window messages (WM_APP's range): each number is one message, whatever window
# receives it, so that a message posted to the wrong window is never taken for another.
APP_MESSAGE = re.compile(r"constexpr\s+(?:platform::)?UINT\s+(\w+)\s*=\s*((?:platform::)?WM_APP\s*\+\s*)?(0x[0-9A-Fa-f]+|\d+)\s*;")
WM_APP, WM_APP_END = 0x8000, 0xC000
BARE = [
    (re.compile(r"GetSourceKind\(\)\s*(==|!=)\s*-?\d"), "a source kind by number (engine/media_kinds.h)"),
    (re.compile(r"GetSourceKind\(\)[^;{]*\{\s*return\s+-?\d+\s*;"), "a source kind by number (engine/media_kinds.h)"),
    (re.compile(r"\bcontent(Type)?\s*(==|!=)\s*\d"), "a content type by number (engine/media_kinds.h)"),
    (re.compile(r"\b(Get|Has|Open)?TextItem\(\s*\d"), "a text item key by number (engine/media_kinds.h)"),
    (re.compile(r"\{\s*\d+\s*,\s*IDS_LABEL_"), "a text item key by number (engine/media_kinds.h)"),
    (re.compile(r"\{\s*-\d+\s*,\s*IDS_"), "an error code by number in a message table"),
    (re.compile(r"\b(LoadElementBitmap|LoadFaceplateBitmap|ProgramBitmapSize|FaceBitmapSize)\(\s*\d"),
     "a face bitmap by number (resources/face_bitmap_ids.h)"),
    (re.compile(r"\b(GetFaceplateColour|TextColour)\(\s*\d"), "a face colour by number (resources/face_string_ids.h)"),
    (re.compile(r"\bLoad(Standard)?Cursor\(\s*\d"), "a cursor by number (resources/face_bitmap_ids.h, framework/cursor.h)"),
    (re.compile(r"\bm_lastError\s*(=|==|!=)\s*\d"), "a device error code by number (cdrdevice/cdr_errors.h)"),
    (re.compile(r"\bSelectBestSongFile\(\s*\d"), "a song-file choice by number (engine/media_kinds.h)"),
]
# Numbers that particular files must spell by name: the recorder's message table keys result
# codes, the faceplate reader's tables pair program ids with the faceplate's.
FILE_BARE = [
    ("cdrecord/aspi_cd_recorder", re.compile(r"\bcase\s+-?\d+\s*:"),
     "a result code by number (cdrdevice/cdr_errors.h, cdrecord/aspi_cd_recorder.h)"),
    ("faceplate/faceplate_file.cpp", re.compile(r"^\s*\d{3,}\s*,"), "a bitmap id by number (resources/face_bitmap_ids.h)"),
    ("faceplate/faceplate_file.cpp", re.compile(r"\{\s*\d{4,}\s*,"), "a string id by number (resources/face_string_ids.h)"),
]
# A resource header's macro named like a framework constant hides the framework's name wherever
# both are included (and the second spelling drifts): each name belongs to one of them.
RESOURCE_HEADERS = ["resources", "faceplate", "organizer", "cdrecord", "app", "setuphelper"]
MACRO = re.compile(r"^\s*#\s*define\s+(\w+)", re.MULTILINE)
FRAMEWORK_NAME = re.compile(r"constexpr\s+[\w:]+\s+(\w+)\s*=")
# The lists the build checks against the compiled resources: a bitmap or cursor the code names
# must be in one of them, so that the check covers what the code loads.
LOADED_LISTS = ["faceplate/face_resource_ids.h", "organizer/track_state.h", "organizer/window/organizer_bitmap_ids.h"]
RESOURCE_NAME = re.compile(r"\b(ID[BC]_\w+)")
# Tables that name every bitmap a faceplate may replace, loaded by the program or not.
REPLACEABLE_LISTS = ["faceplate/faceplate_file.cpp"]


def names_in(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return set(DEFINITION.findall(f.read()))


def main():
    root = root_from_arguments()
    owner = {}
    for header in VOCABULARIES:
        path = os.path.join(root, header)
        if os.path.exists(path):
            for name in names_in(path):
                owner.setdefault(name, header)
    problems = []
    listed = set()
    for rel in LOADED_LISTS:
        path = os.path.join(root, rel)
        if os.path.exists(path):
            with open(path, encoding="utf-8", errors="replace") as f:
                listed |= set(RESOURCE_NAME.findall(f.read()))
    # The first name seen for each error number, vocabularies first: (name, file).
    error_names = {}
    # The first name seen for each of the program's own messages: (name, file).
    message_names = {}
    files = [h for h in VOCABULARIES if os.path.exists(os.path.join(root, h))]
    files += [rel for rel in source_files(root, PRODUCT, (".h", ".cpp")) if rel not in VOCABULARIES]
    for rel in files:
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                code = line.split("//", 1)[0]
                for defined in DEFINITION.findall(code):
                    if defined in owner and owner[defined] != rel:
                        problems.append(f"{rel}:{number}: {line.strip()}  ({defined} is named in {owner[defined]})")
                for name, value in ERROR_BY_NUMBER.findall(code):
                    first = error_names.setdefault(value, (name, rel))
                    if first[0] != name:
                        problems.append(f"{rel}:{number}: {line.strip()}  (error {value} is named {first[0]} in {first[1]})")
                for name, plus, value in APP_MESSAGE.findall(code):
                    message = (WM_APP if plus else 0) + int(value, 0)
                    if not WM_APP <= message < WM_APP_END:
                        continue
                    first = message_names.setdefault(message, (name, rel))
                    if first[0] != name:
                        problems.append(f"{rel}:{number}: {line.strip()}  (message {message:#x} is {first[0]} in {first[1]})")
                for pattern, why in BARE:
                    if pattern.search(code):
                        problems.append(f"{rel}:{number}: {line.strip()}  ({why})")
                for where, pattern, why in FILE_BARE:
                    if rel.startswith(where) and pattern.search(code):
                        problems.append(f"{rel}:{number}: {line.strip()}  ({why})")
                if rel.startswith(("faceplate/", "app/", "organizer/")) and rel not in LOADED_LISTS + REPLACEABLE_LISTS:
                    for name in RESOURCE_NAME.findall(code):
                        if name.startswith("IDB_") and name not in listed:
                            problems.append(f"{rel}:{number}: {line.strip()}  ({name} is in no list the build checks)")
    framework_names = {}
    for rel in source_files(root, ["framework", "platform"], (".h",)):
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            for name in FRAMEWORK_NAME.findall(f.read()):
                framework_names.setdefault(name, rel)
    for rel in source_files(root, RESOURCE_HEADERS, (".h",)):
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                for name in MACRO.findall(line):
                    if name in framework_names:
                        problems.append(f"{rel}:{number}: {line.strip()}  ({name} is named in {framework_names[name]})")
    return report(problems, "number(s) outside their header")


if __name__ == "__main__":
    sys.exit(main())
