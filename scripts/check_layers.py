#!/usr/bin/env python3
"""Fails when a source file includes from a folder its layer may not use.

The layers are those of ARCHITECTURE.md: each product folder names the folders it may include
from (what those may use comes with them), Qt stays in platform/ and framework/, and POSIX
system headers stay in platform/. Developer folders (tests, tools, bench, fuzz) may use anything;
product code never includes them.

Usage: check_layers.py [ROOT]   prints each violation as path:line: text, exits 1 if any.
"""
import os
import re
import sys

from source_tree import check_each_file

# Folder -> folders it uses directly. A folder may include itself and, transitively, what the
# folders it uses may use. "resources" is data (ids and tables) and open to all.
USES = {
    "platform": [],
    "crypto": [],
    "framework": ["platform"],
    "foundation": ["platform"],
    "engine": ["foundation", "platform"],
    "media": ["engine", "crypto"],
    "net": ["media", "engine", "platform"],
    "cdrdevice": ["platform"],
    "setuphelper": ["platform", "framework"],
    "faceplate": ["media", "framework", "foundation"],
    "organizer": ["media", "net", "framework", "foundation", "faceplate"],
    "cdrecord": ["organizer", "cdrdevice", "setuphelper"],
    "app": ["organizer", "cdrecord", "setuphelper", "net", "framework", "faceplate"],
}
# The product's top folders.
PRODUCT_FOLDERS = [t for t in USES if "/" not in t]
# Folders inside another folder that are layers of their own (a library the outer folder uses).
INNER_LAYERS = []


def layer_of(path):
    for inner in INNER_LAYERS:
        if path.startswith(inner + "/"):
            return inner
    return path.split("/", 1)[0]
OPEN_TO_ALL = {"resources"}
DEVELOPER = {"tests", "tools", "bench", "fuzz"}
# Inner folders that the folder above them may not include.
NEVER_UP = {"organizer": ["organizer/window", "organizer/pages"]}
# The program's wiring (application, main frame, document, view, listener) builds the engine, the
# downloads and the dialogs; they reach it through the narrow interfaces they are given, never
# through its headers, so no include cycle runs through the application again.
WIRING_HEADERS = {f"app/{name}.h" for name in ("player_app", "main_frame", "player_doc", "player_view", "player_listener")}
BELOW_WIRING = ("app/engine/", "app/downloads/", "app/dialogs/", "app/preferences/")
QT_ALLOWED = {"platform", "framework"}
POSIX_ALLOWED = {"platform"}
POSIX_HEADERS = re.compile(r"^(unistd|dirent|fcntl|dlfcn|pwd|grp|poll|termios|sys/.*|netinet/.*|arpa/.*|netdb)\.h$")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
# Qt's types, named where a framework header hands one out: outside platform/ and framework/ the
# program works with the framework's own types.
QT_TYPE = re.compile(r"\bQ(Image|Pixmap|Painter|String|Widget|Font|FontMetrics|Color|Rect|Point|Size|Object|"
                     r"Application|Timer|Thread|ByteArray|Variant|Event|Menu|MenuBar|Dialog|Window|Pointer)\b")
# POSIX calls that have a platform/ (or foundation/) wrapper.
POSIX_CALL = re.compile(r"\b(opendir|readdir|closedir|uname|chmod|dladdr|dlopen|dlsym|fseeko|ftello|pread|fork|"
                        r"execv|execvp|waitpid|mkfifo|lstat|symlink|readlink)\s*\(")


def allowed(folder):
    seen, todo = set(), [folder]
    while todo:
        f = todo.pop()
        if f in seen:
            continue
        seen.add(f)
        todo.extend(USES.get(f, []))
    return seen | OPEN_TO_ALL


def check_file(root, rel):
    top = layer_of(rel)
    if top in DEVELOPER or top not in USES:
        return []
    may = allowed(top)
    problems = []
    native_allowed = top.split("/")[0] in POSIX_ALLOWED
    with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            code = line.split("//", 1)[0]
            if top.split("/")[0] not in QT_ALLOWED and QT_TYPE.search(code):
                problems.append(f"{rel}:{number}: {line.strip()}  (Qt only in platform/ and framework/)")
            if not native_allowed and POSIX_CALL.search(code):
                problems.append(f"{rel}:{number}: {line.strip()}  (system calls only in platform/)")
            m = INCLUDE.match(line)
            if not m:
                continue
            kind, name = m.groups()
            where = f"{rel}:{number}: {line.strip()}"
            if kind == '"' and "/" in name:
                target = layer_of(name)
                if target in USES or target in DEVELOPER:
                    if target not in may:
                        problems.append(f"{where}  ({top}/ may not use {target}/)")
                    if name in WIRING_HEADERS and rel.startswith(BELOW_WIRING):
                        problems.append(f"{where}  ({rel.rsplit('/', 1)[0]}/ may not use the program's wiring)")
                    for inner in NEVER_UP.get(top, []):
                        if name.startswith(inner + "/") and not rel.startswith(inner + "/") and rel.count("/") == 1:
                            problems.append(f"{where}  ({top}/ may not use {inner}/)")
            elif kind == "<":
                if name.startswith("Q") and top.split("/")[0] not in QT_ALLOWED:
                    problems.append(f"{where}  (Qt only in platform/ and framework/)")
                elif POSIX_HEADERS.match(name) and top.split("/")[0] not in POSIX_ALLOWED:
                    problems.append(f"{where}  (system calls only in platform/)")
    return problems


def main():
    return check_each_file(PRODUCT_FOLDERS, check_file, "include(s) break the layers")


if __name__ == "__main__":
    sys.exit(main())
