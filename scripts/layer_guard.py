#!/usr/bin/env python3
"""Compiler launcher that fails a compile whose unit reached a header its layer may not use.

It runs the compile it is given, then reads the dependency file the compiler wrote (-MF): every
header the unit really included, however the include was spelled ("../app/x.h", <app/x.h>, a
header included by another header). A header of the checkout belongs to the layer of its folder;
the unit belongs to the layer of its own sources (a unity unit to every source it holds). The
rules are check_layers.py's, so the build and the text check never disagree.

Usage: layer_guard.py ROOT COMMAND...   (CMake's compiler launcher; COMMAND is the compile)
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_layers import (BELOW_WIRING, DEVELOPER, NEVER_UP, USES, WIRING_HEADERS,  # noqa: E402
                          allowed, layer_of)

SOURCE_ENDINGS = (".cpp", ".c", ".cc", ".cxx")


def argument_of(command, flag):
    for i, arg in enumerate(command[:-1]):
        if arg == flag:
            return command[i + 1]
    return None


def read_depfile(path):
    """The files a make-style dependency file lists (its target left out)."""
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        text = f.read().replace("\\\n", " ")
    files = []
    for rule in text.split("\n"):
        if ":" not in rule:
            continue
        _, _, deps = rule.partition(": ")
        word = ""
        escaped = False
        for ch in deps:
            if escaped:
                word += ch
                escaped = False
            elif ch == "\\":
                escaped = True
            elif ch.isspace():
                if word:
                    files.append(word)
                word = ""
            else:
                word += ch
        if word:
            files.append(word)
    return files


def inside(root, path):
    """path relative to root when it lies in the checkout (and outside its build trees), else None."""
    rel = os.path.relpath(os.path.normpath(os.path.join(os.getcwd(), path)), root)
    if rel.startswith("..") or rel.startswith("build" + os.sep):
        return None
    return rel.replace(os.sep, "/")


def problems_of_unit(sources, headers):
    """Each header a unit of these sources may not include, with the reason."""
    layers = {layer_of(s) for s in sources}
    if not layers or any(layer in DEVELOPER or layer not in USES for layer in layers):
        return []
    problems = []
    for header in headers:
        target = layer_of(header)
        for layer in sorted(layers):
            if target in USES or target in DEVELOPER:
                if target not in allowed(layer):
                    problems.append(f"{header}  ({layer}/ may not use {target}/)")
            # The rules between a layer's own subfolders hold for a unit all of whose sources they
            # bind; a unity unit that mixes subfolders cannot tell whose header is whose, and the
            # text check (check_layers.py, a step of the build) holds those files to the rules.
            unit_sources = [s for s in sources if layer_of(s) == layer]
            if header in WIRING_HEADERS and all(s.startswith(BELOW_WIRING) for s in unit_sources):
                problems.append(f"{header}  ({', '.join(unit_sources)}: may not use the program's wiring)")
            for inner in NEVER_UP.get(layer, []):
                top_level = all(s.count("/") == 1 for s in unit_sources)
                if header.startswith(inner + "/") and top_level:
                    problems.append(f"{header}  ({layer}/ may not use {inner}/)")
    return sorted(set(problems))


def main():
    if len(sys.argv) < 3:
        print("usage: layer_guard.py ROOT COMMAND...", file=sys.stderr)
        return 2
    root, command = os.path.abspath(sys.argv[1]), sys.argv[2:]
    status = subprocess.call(command)
    depfile = argument_of(command, "-MF")
    if status != 0 or depfile is None or not os.path.exists(depfile):
        return status
    files = [rel for rel in (inside(root, p) for p in read_depfile(depfile)) if rel]
    sources = [f for f in files if f.endswith(SOURCE_ENDINGS)]
    headers = [f for f in files if not f.endswith(SOURCE_ENDINGS)]
    problems = problems_of_unit(sources, headers)
    if problems:
        for p in problems:
            print(f"layer_guard: {', '.join(sources)} includes {p}", file=sys.stderr)
        print("layer_guard: an include breaks the layers of ARCHITECTURE.md; the compile fails", file=sys.stderr)
        # Neither output may look up to date, or the next build would not check the unit again.
        for output in (depfile, argument_of(command, "-o")):
            if output and os.path.exists(output):
                os.remove(output)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
