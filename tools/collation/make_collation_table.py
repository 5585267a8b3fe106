#!/usr/bin/env python3
"""Writes platform/collation_table.h, the folding table of the organizer's text sorts.

A character's sort key is what remains of it when letter case, width and non-spacing marks are
ignored:
  1. width: a full-width or half-width form becomes its ordinary form; a ligature letter of the
     Latin, Greek, Cyrillic and Armenian alphabets (ĳ, ǆ, ﬁ) becomes its letters;
  2. a letter whose canonical decomposition is a base followed by marks that are ignored becomes
     the base (é, ά, ё, ệ); an ignored mark on its own becomes nothing;
  3. full case folding (ß to ss, ς to σ), marks left by it dropped too (İ), then the capital
     form of each character, as the keys of ASCII texts always were;
  4. letters that carry their mark in their shape, with no decomposition, become the letters they
     are written with (Æ to AE, Ø to O, Đ to D).
Letters that their alphabets count as letters of their own although Unicode decomposes them
(Cyrillic й, ї and ў) keep their own code point; the table lists them with their decomposed forms
so that a decomposed text folds as the precomposed one does.

Keys compare by code point, which is each alphabet's order for Latin and Greek but not for
Cyrillic, where the letters of the languages beyond Russian come after я (є, і, ґ, ђ, љ, ә, қ).
The table therefore gives the Cyrillic blocks' keys a place each in the order of ISO/IEC 14651's
common table, within the same blocks, so that every other script keeps its place around them.

Within a script letters keep their code point order, but symbols come first: a key that is
punctuation, a symbol, a space or a control character sorts before every digit and letter of
every script, as a word sort orders "[Live]" and "_intro" before "10 Years" and "apple". The
table lists those code points; the key builder moves every other key behind the last code point.

Only the facts of Python's unicodedata go in: no locale, no ICU. Run it again with a newer Python
when a newer Unicode version is wanted, and commit the header it writes beside this script.

Usage: make_collation_table.py [OUTPUT]   (default: platform/collation_table.h of this checkout)
"""
import os
import sys
import unicodedata

# Blocks of combining marks that a sort ignores (non-spacing and enclosing marks only): the
# combining diacritics of every script, the Cyrillic ones, and the kana voicing marks.
IGNORED_MARK_BLOCKS = [
    (0x0300, 0x036F),  # Combining Diacritical Marks
    (0x0483, 0x0489),  # Cyrillic combining marks
    (0x1AB0, 0x1AFF),  # Combining Diacritical Marks Extended
    (0x1DC0, 0x1DFF),  # Combining Diacritical Marks Supplement
    (0x20D0, 0x20FF),  # Combining Diacritical Marks for Symbols
    (0x2DE0, 0x2DFF),  # Cyrillic Extended-A (combining letters)
    (0x3099, 0x309A),  # kana voiced and semi-voiced sound marks
    (0xA66F, 0xA67F),  # Cyrillic Extended-B combining marks
    (0xA69E, 0xA69F),
    (0xFE20, 0xFE2F),  # Combining Half Marks
]

# Letters whose mark is part of their shape, by their capital form (after case folding and
# capitals): each becomes the letters it is written with.
WRITTEN_AS = {
    "Æ": "AE", "Œ": "OE", "Ø": "O", "Đ": "D", "Ð": "D", "Ħ": "H", "Ł": "L", "Ŧ": "T", "Þ": "TH",
}

# Letters of their own in their alphabets, although they decompose: key kept as themselves.
OWN_LETTERS = "ЙйЎўЇї"

# The Cyrillic letters in ISO/IEC 14651's order (its common template table), by their keys; three
# letters that the table counts as variants of another are letters of their own in the alphabets
# that have them and follow that letter: Ґ after Г (Ukrainian), Ї after І (Ukrainian), Ў after У
# (Belarusian). Keys of the blocks not named here (signs, letters of no order) follow in code
# point order.
CYRILLIC_ORDER = ("АӘӔБВГҐҒӺҔӶДԀЂԂҘЕЄЖԪҖЗԄԐЅӠԆИҊІЇЙЈКҚӃҠҞҜԞԚЛӅԮԒԠЉԈԔМӍНԨӉҢӇԢҤЊԊОӨПԤҦҀРҎԖСԌҪТԎҬЋ"
                  "УЎҮҰѸФХӼӾҲҺԦѠѾѼѺЦҴЧԬҶӋҸҼҾЏШЩЪЫЬҌѢЭЮЯԘѤѦѪѨѬѮѰѲѴҨԜӀ")
CYRILLIC_BLOCKS = (0x0400, 0x052F)  # Cyrillic and Cyrillic Supplement

# Where a ligature letter becomes its letters: Latin, Greek, Cyrillic, Armenian, and their
# extensions and presentation forms.
LIGATURE_BLOCKS = [(0x0000, 0x058F), (0x1E00, 0x1FFF), (0xFB00, 0xFB17)]

# General categories that sort before digits and letters: punctuation, symbols, separators and
# control characters.
SYMBOL_CATEGORIES = ("Pc", "Pd", "Ps", "Pe", "Pi", "Pf", "Po", "Sm", "Sc", "Sk", "So", "Zs", "Zl", "Zp", "Cc")

LAST_CODE_POINT = 0x10FFFF
HANGUL_SYLLABLES = (0xAC00, 0xD7A3)  # decompose to jamo, which carry no marks
SHIFT = 0xFF  # a run whose code points each move by the same offset


def is_ignored_mark(c):
    """A non-spacing or enclosing mark of those blocks; their unassigned code points too, since
    the blocks hold only marks."""
    code = ord(c)
    return (any(first <= code <= last for first, last in IGNORED_MARK_BLOCKS) and
            unicodedata.category(c) in ("Mn", "Me", "Cn"))


def width_and_ligatures(c):
    """The ordinary form of a full-width or half-width form, the letters of a ligature letter."""
    decomposition = unicodedata.decomposition(c)
    if decomposition.startswith(("<wide>", "<narrow>")):
        return unicodedata.normalize("NFKD", c)
    if (decomposition.startswith("<compat>") and unicodedata.category(c).startswith("L") and
            any(first <= ord(c) <= last for first, last in LIGATURE_BLOCKS)):
        letters = unicodedata.normalize("NFKD", c)
        if all(unicodedata.category(x).startswith("L") or is_ignored_mark(x) for x in letters):
            return letters
    return c


def without_ignored_marks(text):
    """Each letter whose decomposition is a base and ignored marks becomes the base; ignored marks
    go. A symbol keeps its marks: ≠ is not =."""
    out = []
    for c in text:
        decomposed = unicodedata.normalize("NFD", c)
        if (unicodedata.category(c).startswith("L") and len(decomposed) > 1 and
                all(is_ignored_mark(x) for x in decomposed[1:])):
            c = decomposed[0]
        if not is_ignored_mark(c):
            out.append(c)
    return "".join(out)


def capital(c):
    upper = c.upper()
    return upper if len(upper) == 1 else c


def folded_once(c):
    if c in OWN_LETTERS:
        return capital(c)
    text = without_ignored_marks(width_and_ligatures(c))
    text = without_ignored_marks(text.casefold())
    text = "".join(capital(x) for x in text)
    return "".join(WRITTEN_AS.get(x, x) for x in text)


def sort_key(c):
    """Folded until nothing changes: a step may uncover what an earlier one folds (ϓ is ϒ with a
    mark, and ϒ a ligature form of Υ)."""
    key = folded_once(c)
    while True:
        again = "".join(folded_once(x) for x in key)
        if again == key:
            return key
        key = again


def folds():
    """Code point to key (a string) for every code point whose key is not itself."""
    table = {}
    for code in range(LAST_CODE_POINT + 1):
        if 0xD800 <= code <= 0xDFFF or HANGUL_SYLLABLES[0] <= code <= HANGUL_SYLLABLES[1]:
            continue
        c = chr(code)
        key = sort_key(c)
        if key != c:
            table[code] = key
    return table


def is_symbol(code):
    return unicodedata.category(chr(code)) in SYMBOL_CATEGORIES


def check(table):
    """What the key builder relies on: ASCII folds to its capitals without the table, a key is
    its own key, so that a folded text sorts as the text, and the ASCII symbols are the characters
    that are neither digits nor letters."""
    for code, key in table.items():
        assert all(sort_key(x) == x for x in key), (hex(code), key)
    for code in range(0x80):
        assert table.get(code, chr(code)) == chr(code).upper(), hex(code)
        assert is_symbol(code) == (not chr(code).isalnum()), hex(code)


def symbol_runs():
    """(first, last) of each run of code points that sort as symbols."""
    made = []
    for code in range(LAST_CODE_POINT + 1):
        if not is_symbol(code):
            continue
        if made and made[-1][1] == code - 1:
            made[-1][1] = code
        else:
            made.append([code, code])
    return made


def runs(table):
    """Runs of code points, every one (step 1) or every other one (step 2), that either move by one
    offset or all fold to the same key: (first, count, step, key or None, offset)."""
    made = []
    codes = sorted(table)
    i = 0
    while i < len(codes):
        first = codes[i]
        best = None
        for step in (1, 2):
            for same_key in (True, False):
                count = 1
                while True:
                    code = first + count * step
                    if code not in table or count == 0xFFFF:
                        break
                    if step == 2 and (first + count * step - 1) in table:
                        break  # the code point skipped must fold to itself
                    if same_key and table[code] != table[first]:
                        break
                    if not same_key and (len(table[code]) != 1 or len(table[first]) != 1 or
                                         ord(table[code]) - code != ord(table[first]) - first):
                        break
                    count += 1
                if best is None or count > best[1]:
                    best = (first, count, step, same_key)
        first, count, step, same_key = best
        if same_key and len(table[first]) == 1 and count == 1:
            same_key = False  # a single code point is stored as its offset
        offset = None if same_key else ord(table[first]) - first
        made.append((first, count, step, table[first] if same_key else None, offset))
        # The code points a step-2 run skips fold to themselves: no two runs overlap.
        covered = {first + k * step for k in range(count)}
        while i < len(codes) and codes[i] in covered:
            i += 1
    return made


def check_runs(made, table):
    """The runs give back the table, as the key builder reads them."""
    read = {}
    for first, count, step, key, offset in made:
        for k in range(count):
            code = first + k * step
            read[code] = key if key is not None else chr(code + offset)
    assert read == table
    lasts = [first + (count - 1) * step for first, count, step, _, _ in made]
    assert all(lasts[n] < made[n + 1][0] for n in range(len(made) - 1))


def kept_letters():
    """(base key, mark, letter key) of each letter that keeps its own code point."""
    made = []
    for c in OWN_LETTERS:
        base, *marks = unicodedata.normalize("NFD", c)
        assert len(marks) == 1 and is_ignored_mark(marks[0]), c
        made.append((ord(sort_key(base)), ord(marks[0]), ord(sort_key(c))))
    return sorted(set(made))


def cyrillic_places(table):
    """The place of each code point of the Cyrillic blocks, a permutation of the blocks: the keys
    in CYRILLIC_ORDER first, then the blocks' other keys, then the code points that are no key
    (they never reach a key, and keep the permutation whole)."""
    first, last = CYRILLIC_BLOCKS
    block = range(first, last + 1)
    keys = {ord(x) for key in table.values() for x in key} | {code for code in block if code not in table}
    ordered = [ord(x) for x in CYRILLIC_ORDER]
    assert len(set(ordered)) == len(ordered) and all(code in keys for code in ordered), "order names a non-key"
    ordered += [code for code in block if code in keys and code not in ordered]
    ordered += [code for code in block if code not in ordered]
    places = [0] * len(block)
    for place, code in enumerate(ordered):
        places[code - first] = first + place
    assert sorted(places) == list(block)
    return places


def header(made, kept, places, symbols):
    pool = []
    pool_at = {}
    rows = []
    for first, count, step, key, offset in made:
        if key is None:
            rows.append(f"    {{0x{first:04X}, {count}, {step}, kShift, {offset}}},")
            continue
        if key not in pool_at:
            pool_at[key] = len(pool)
            pool.extend(ord(x) for x in key)
        rows.append(f"    {{0x{first:04X}, {count}, {step}, {len(key)}, {pool_at[key]}}},")
    pool_rows = []
    for i in range(0, len(pool), 10):
        pool_rows.append("    " + " ".join(f"0x{x:04X}," for x in pool[i:i + 10]))
    kept_rows = [f"    {{0x{b:04X}, 0x{m:04X}, 0x{k:04X}}}," for b, m, k in kept]
    place_rows = []
    for i in range(0, len(places), 10):
        place_rows.append("    " + " ".join(f"0x{x:04X}," for x in places[i:i + 10]))
    symbol_rows = []
    for i in range(0, len(symbols), 5):
        symbol_rows.append("    " + " ".join(f"{{0x{first:04X}, 0x{last:04X}}}," for first, last in symbols[i:i + 5]))
    version = sys.version.split()[0]
    return f"""#pragma once
// Generated by tools/collation/make_collation_table.py with Python {version}, whose unicodedata
// is Unicode {unicodedata.unidata_version}. Do not edit: change the script and run it again.
//
// The sort key of each code point that does not sort as itself: letter case, width and
// non-spacing marks folded away. Code points outside every run are their own keys.
#include <cstdint>

namespace platform::collation_table {{

struct FoldRun {{
  char32_t first;
  uint16_t count;  // code points in the run
  uint8_t step;    // 1, or 2: every other code point from first (those between are their own keys)
  uint8_t length;  // kShift: each code point moves by value; else its key is the length code
                   // points of kFoldKeys from value (0: an ignored mark, no key at all)
  int32_t value;
}};
inline constexpr uint8_t kShift = 0x{SHIFT:02X};

inline constexpr char32_t kFoldKeys[] = {{
{chr(10).join(pool_rows)}
}};

// By first code point; no two runs overlap.
inline constexpr FoldRun kFoldRuns[] = {{
{chr(10).join(rows)}
}};

// Letters that keep their own key although they decompose: a base's key followed by the ignored
// mark is the letter's key.
struct KeptLetter {{
  char32_t base;
  char32_t mark;
  char32_t letter;
}};
inline constexpr KeptLetter kKeptLetters[] = {{
{chr(10).join(kept_rows)}
}};

// Where a key of the Cyrillic blocks sorts, by its code point less kCyrillicFirst: its letter's
// place in the alphabets' order, within the blocks. Applied after the folds above.
inline constexpr char32_t kCyrillicFirst = 0x{CYRILLIC_BLOCKS[0]:04X};
inline constexpr char32_t kCyrillicPlaces[] = {{
{chr(10).join(place_rows)}
}};

// Runs of code points that sort before every digit and letter (punctuation, symbols, spaces,
// control characters), by first code point; no two runs overlap or touch.
struct SymbolRun {{
  char32_t first;
  char32_t last;
}};
inline constexpr SymbolRun kSymbolRuns[] = {{
{chr(10).join(symbol_rows)}
}};

}}  // namespace platform::collation_table
"""


def main():
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "platform", "collation_table.h")
    table = folds()
    check(table)
    made = runs(table)
    check_runs(made, table)
    with open(output, "w", encoding="utf-8") as f:
        f.write(header(made, kept_letters(), cyrillic_places(table), symbol_runs()))
    print(f"{output}: {len(table)} code points in {len(made)} runs", file=sys.stderr)


if __name__ == "__main__":
    main()
