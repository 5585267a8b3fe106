#!/usr/bin/env python3
"""Fails when a number with a name is spelled outside the header that names it.

Each vocabulary header below names a set of numbers. Product code must not define a constant of
one of those names elsewhere (a second copy drifts), and must not write the numbers bare where
the vocabulary applies: source kinds and content types compared or returned as literals, text
items asked for by a literal key.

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
]
PRODUCT = ["platform", "framework", "foundation", "engine", "crypto", "media", "net", "app", "organizer",
           "cdrecord", "cdrdevice", "setuphelper"]
DEFINITION = re.compile(r"constexpr\s+[\w:]+\s+(k\w+)\s*=")
BARE = [
    (re.compile(r"GetSourceKind\(\)\s*(==|!=)\s*-?\d"), "a source kind by number (engine/media_kinds.h)"),
    (re.compile(r"GetSourceKind\(\)[^;{]*\{\s*return\s+-?\d+\s*;"), "a source kind by number (engine/media_kinds.h)"),
    (re.compile(r"\bcontent(Type)?\s*(==|!=)\s*\d"), "a content type by number (engine/media_kinds.h)"),
    (re.compile(r"GetTextItem\(\s*\d"), "a text item key by number (engine/media_kinds.h)"),
]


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
    for rel in source_files(root, PRODUCT, (".h", ".cpp")):
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                code = line.split("//", 1)[0]
                for defined in DEFINITION.findall(code):
                    if defined in owner and owner[defined] != rel:
                        problems.append(f"{rel}:{number}: {line.strip()}  ({defined} is named in {owner[defined]})")
                for pattern, why in BARE:
                    if pattern.search(code):
                        problems.append(f"{rel}:{number}: {line.strip()}  ({why})")
    return report(problems, "number(s) outside their header")


if __name__ == "__main__":
    sys.exit(main())
