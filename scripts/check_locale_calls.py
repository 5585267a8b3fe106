#!/usr/bin/env python3
"""Fails when product code calls what follows the C library's locale.

The window toolkit sets the process's locale from the user's environment. Under a Turkish one
tolower('I') is not 'i', so names compared with the C library's case calls (tolower, toupper,
strcasecmp, strncasecmp, fnmatch's FNM_CASEFOLD) differ from process to process; the ASCII
helpers of platform/ascii_case.h do not. Decimal numbers read with strtod and its kin stop at
the '.' under a German one; std::from_chars reads the "C" form whatever the locale.

Usage: check_locale_calls.py [ROOT]   prints each use as path:line: text, exits 1 if any.
"""
import os
import re
import sys

from check_layers import PRODUCT_FOLDERS
from source_tree import check_each_file

CASE = re.compile(r"(?<![\w.>])(std::|::)?(tolower|toupper|towlower|towupper|strcasecmp|strncasecmp|strcasestr|"
                  r"tolower_l|toupper_l|strcasecmp_l|strncasecmp_l)\s*\(|\bFNM_CASEFOLD\b")
DECIMAL = re.compile(r"(?<![\w.>])(std::|::)?(stod|stof|stold|strtod|strtof|strtold|atof)\s*\(")
# A scanf of the C library whose format reads a decimal number.
SCANF_DECIMAL = re.compile(r"(?<![\w.>])(std::|::)?v?[sf]?scanf\s*\(.*%[*]?\d*(l|L)?[aAeEfFgG]")
CASE_ADVICE = "follows the C library's locale: use platform/ascii_case.h"
DECIMAL_ADVICE = "reads the locale's decimal point: use std::from_chars"


def check_file(root, rel):
    problems = []
    with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            code = line.split("//", 1)[0]
            if CASE.search(code):
                problems.append(f"{rel}:{number}: {line.strip()}  ({CASE_ADVICE})")
            if DECIMAL.search(code) or SCANF_DECIMAL.search(code):
                problems.append(f"{rel}:{number}: {line.strip()}  ({DECIMAL_ADVICE})")
    return problems


def main():
    return check_each_file(PRODUCT_FOLDERS, check_file, "use(s) of the C library's locale")


if __name__ == "__main__":
    sys.exit(main())
