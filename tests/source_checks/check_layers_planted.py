#!/usr/bin/env python3
"""The layer check finds each kind of fault planted in a small tree, and passes a clean one."""
import sys

from planted_trees import expect_faults_found

CHECK = sys.argv[1]

CLEAN = {
    "platform/thread.cpp": '#include <unistd.h>\n#include <QCoreApplication>\n',
    "framework/wnd.h": '#include "platform/thread.h"\n#include <QWidget>\n',
    "engine/ring.cpp": '#include "foundation/file_io.h"\n#include "platform/event.h"\n#include "resources/ids.h"\n',
    "media/track.cpp": '#include "engine/ring.h"\n#include "platform/event.h"\n#include "crypto/dsa.h"\n',
    "organizer/catalogue.cpp": '#include "net/resume_list.h"\n#include "framework/wnd.h"\n',
    "organizer/window/sheet.cpp": '#include "organizer/pages/page.h"\n#include "organizer/catalogue.h"\n',
    "organizer/window/icons.cpp": '#include "faceplate/gdi_helpers.h"\n',
    "faceplate/dib.cpp": '#include "framework/dc.h"\n#include "media/track.h"\n',
    "app/launch/player_program.cpp": '#include "app/player_app.h"\n#include "app/engine/player_engine.h"\n',
    "app/main_frame.cpp": '#include "organizer/window/sheet.h"\n#include "cdrecord/recorder.h"\n'
                          '// a QImage named in a comment is no code\nif (auto size = dc->TargetSize()) Fit(*size);\n',
    "platform/os_release.cpp": 'struct utsname name;\nuname(&name);\n',
    "framework/dc.h": 'QImage* Target() const;\n',
    "tests/app/test_x.cpp": '#include "tools/common/x.h"\n#include <QApplication>\n#include <sys/stat.h>\n',
}

PLANTED = [
    ("engine/decoder.cpp", '#include "framework/wnd.h"\n', "engine/ may not use framework/"),
    ("platform/file.cpp", '#include "foundation/file_io.h"\n', "platform/ may not use foundation/"),
    ("crypto/bn.cpp", '#include "platform/thread.h"\n', "crypto/ may not use platform/"),
    ("app/main.cpp", '#include "tools/common/program_texts.h"\n', "app/ may not use tools/"),
    ("media/wav.cpp", '#include "tests/support/file_bytes.h"\n', "media/ may not use tests/"),
    ("organizer/window/list.cpp", '#include "app/main_frame.h"\n', "organizer/ may not use app/"),
    ("faceplate/dib.cpp", '#include "app/engine/player_engine.h"\n', "faceplate/ may not use app/"),
    ("organizer/model.cpp", '#include "organizer/window/sheet.h"\n', "organizer/ may not use organizer/window/"),
    ("app/main.cpp", '#include <QApplication>\n', "Qt only in platform/ and framework/"),
    ("app/engine/player_engine.cpp", '#include "app/player_doc.h"\n', "app/engine/ may not use the program's wiring"),
    ("app/dialogs/about_dlg.cpp", '#include "app/player_app.h"\n', "app/dialogs/ may not use the program's wiring"),
    ("organizer/scan.cpp", '#include <dirent.h>\n', "system calls only in platform/"),
    ("foundation/io.cpp", '#  include <sys/types.h>\n', "system calls only in platform/"),
    ("app/engine/player_engine_paint.cpp", 'if (QImage* target = dc->Target()) Fit(target->width());\n',
     "Qt only in platform/ and framework/"),
    ("faceplate/faceplate_file.cpp", 'if (fseeko(m_file, 0, SEEK_END) != 0) return false;\n', "system calls only in platform/"),
    ("app/player_listener.cpp", 'struct utsname name;\nuname(&name);\n', "system calls only in platform/"),
    ("cdrdevice/library_entry.cpp", '#include <dlfcn.h>\n', "system calls only in platform/"),
    ("cdrdevice/library_entry.cpp", 'Dl_info info{};\ndladdr(&entry, &info);\n', "system calls only in platform/"),
]

sys.exit(expect_faults_found(CHECK, CLEAN, PLANTED))
