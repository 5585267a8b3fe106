#!/usr/bin/env python3
"""The layer guard fails a real compile that reaches an upward header, whatever the spelling.

Each case writes a small tree, compiles one unit of it through the guard with the same flags the
build uses (-I of the tree's root, -MD -MF) and expects the compile to pass or to fail naming the
header. The objects and dependency files of a refused unit are gone afterwards.
"""
import os
import subprocess
import sys
import tempfile

GUARD, COMPILER = os.path.abspath(sys.argv[1]), sys.argv[2]

HEADERS = {
    "app/player_errors.h": "inline int PlayerError() { return 1; }\n",
    "engine/ring.h": "inline int Ring() { return 2; }\n",
    "engine/leaky.h": '#include "app/player_errors.h"\n',
    "foundation/file_io.h": "inline int FileIo() { return 3; }\n",
    "tests/support/bytes.h": "inline int Bytes() { return 4; }\n",
    "organizer/window/sheet.h": "inline int Sheet() { return 5; }\n",
    "app/main_frame.h": "inline int Frame() { return 6; }\n",
}

# (unit, its text, the header the guard must name or None when the unit is clean)
CASES = [
    ("engine/clean.cpp", '#include "engine/ring.h"\n#include "foundation/file_io.h"\n', None),
    ("engine/quoted.cpp", '#include "app/player_errors.h"\n', "app/player_errors.h"),
    ("engine/relative.cpp", '#include "../app/player_errors.h"\n', "app/player_errors.h"),
    ("engine/angled.cpp", "#include <app/player_errors.h>\n", "app/player_errors.h"),
    ("engine/through_header.cpp", '#include "engine/leaky.h"\n', "app/player_errors.h"),
    ("media/test_helper.cpp", '#include "tests/support/bytes.h"\n', "tests/support/bytes.h"),
    ("organizer/model.cpp", '#include "organizer/window/sheet.h"\n', "organizer/window/sheet.h"),
    ("app/engine/engine.cpp", '#include "app/main_frame.h"\n', "app/main_frame.h"),
    ("app/main.cpp", '#include "app/main_frame.h"\n#include "organizer/window/sheet.h"\n', None),
    ("tests/engine/test_x.cpp", '#include "app/player_errors.h"\n#include "tests/support/bytes.h"\n', None),
]


def compile_unit(root, build, unit):
    obj = os.path.join(build, unit.replace("/", "_") + ".o")
    dep = obj + ".d"
    command = [sys.executable, GUARD, root, COMPILER, "-I", root, "-MD", "-MT", obj, "-MF", dep,
               "-o", obj, "-c", os.path.join(root, unit)]
    result = subprocess.run(command, cwd=build, capture_output=True, text=True)
    return result, obj, dep


def main():
    failures = []
    with tempfile.TemporaryDirectory() as root:
        build = os.path.join(root, "build", "release")
        os.makedirs(build)
        for rel, text in HEADERS.items():
            os.makedirs(os.path.join(root, os.path.dirname(rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w") as f:
                f.write(text)
        for unit, text, expected in CASES:
            os.makedirs(os.path.join(root, os.path.dirname(unit)), exist_ok=True)
            with open(os.path.join(root, unit), "w") as f:
                f.write(text + "int main_of_unit() { return 0; }\n")
            result, obj, dep = compile_unit(root, build, unit)
            if expected is None and result.returncode != 0:
                failures.append(f"{unit}: clean unit refused:\n{result.stderr}")
            elif expected is not None:
                if result.returncode == 0:
                    failures.append(f"{unit}: upward include of {expected} compiled")
                elif expected not in result.stderr:
                    failures.append(f"{unit}: refused without naming {expected}:\n{result.stderr}")
                elif os.path.exists(obj) or os.path.exists(dep):
                    failures.append(f"{unit}: refused unit left its object or dependency file")
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
