#!/usr/bin/env python3
"""The locale-call check finds each kind of locale-following call planted in a small tree, and
passes a clean one."""
import sys

from planted_trees import expect_faults_found

CHECK = sys.argv[1]
CASE = "follows the C library's locale"
DECIMAL = "reads the locale's decimal point"

CLEAN = {
    "platform/ascii_case.h": "constexpr char ToLowerAscii(char c) { return c; }\n",
    "platform/file_system.cpp": "// not with FNM_CASEFOLD, which follows the locale\n"
                                "return fnmatch(FoldedForMatch(pattern).c_str(), name.c_str(), 0) == 0;\n",
    "platform/aspi/sim_cue.cpp": 'std::sscanf(text.c_str(), "%2u:%2u:%2u%c", &m, &s, &f, &tail);\n',
    "platform/aspi/sim_config.cpp": "std::from_chars(text.data(), text.data() + text.size(), value);\n",
    "framework/control.cpp": "if (typed != typed.toUpper()) edit->setText(typed.toUpper());\n",
    "media/bookmark_store.cpp": "return platform::EqualsIgnoringAsciiCase(a, b) && my_tolower(x) && m.strtod(y);\n",
    "tests/platform/test_x.cpp": "EXPECT_NE(std::tolower('I'), 'i');\nstd::stod(\"0.5\");\n",
    "tools/rc/rc_source.cpp": "char d = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));\n",
}

PLANTED = [
    ("platform/registered_messages.cpp", "for (char& c : folded) c = static_cast<char>(std::tolower(c));\n", CASE),
    ("framework/control.cpp", "return toupper(a) == ::toupper(b);\n", CASE),
    ("organizer/catalogue.cpp", "if (strcasecmp(a.c_str(), b.c_str()) == 0) return;\n", CASE),
    ("media/stream_locator.cpp", "return strncasecmp(text.data(), prefix.data(), n) == 0;\n", CASE),
    ("platform/file_system.cpp", "return fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0;\n", CASE),
    ("app/player_app.cpp", "return towlower(a) == towlower(b);\n", CASE),
    ("platform/aspi/sim_config.cpp", "const double value = std::stod(text);\n", DECIMAL),
    ("net/rate.cpp", "double rate = strtod(text, &end);\n", DECIMAL),
    ("cdrecord/speed.cpp", "float speed = atof(text);\n", DECIMAL),
    ("foundation/version.cpp", 'std::sscanf(text.c_str(), "%lf", &value);\n', DECIMAL),
    ("engine/gain.cpp", 'sscanf(text, "%d %5g", &n, &gain);\n', DECIMAL),
]

sys.exit(expect_faults_found(CHECK, CLEAN, PLANTED))
