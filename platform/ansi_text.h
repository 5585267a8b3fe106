#pragma once
// The player's 8-bit texts (track texts, tags, song lists, resources, file names) are in the
// user's ANSI code page: UTF-8 in a UTF-8 locale and in one that names only ASCII (C, POSIX,
// none), else the locale's legacy page (1252 when its language has none).
// These are the only crossings to Unicode: UTF-16 for the windowing toolkit, UTF-8 for the file
// system and the desktop. No crossing fails: a byte the code page leaves undefined keeps its
// number as a character, and a character the code page lacks becomes '?', as the ANSI file and
// window calls did. Under UTF-8, bytes that are not well-formed UTF-8 are an earlier build's
// Windows-1252 text and read as such.
#include <string>
#include <string_view>

namespace platform {

std::u16string AnsiToWide(std::string_view text);
std::string WideToAnsi(std::u16string_view text);

std::string AnsiToUtf8(std::string_view text);
// Bytes that are not well-formed UTF-8 are taken as the code page's own.
std::string Utf8ToAnsi(std::string_view text);

// Bytes of the character that starts at text[at]: 2 for a lead byte of a double-byte code page
// with its second byte present, else 1. at must lie inside text.
size_t AnsiCharLength(std::string_view text, size_t at);
// The longest start of text, at most limit bytes, that ends on a character's end.
size_t AnsiCutLength(std::string_view text, size_t limit);
// The characters of text, each counted once however many bytes it takes.
size_t AnsiCharCount(std::string_view text);

// A text read from a file the player stored (song list, catalogue, bookmarks, settings), in the
// code page: under UTF-8, an earlier build's Windows-1252 text becomes UTF-8; under a legacy
// page, a text stored under UTF-8 (well-formed UTF-8 beyond ASCII) becomes the page's, a
// character the page lacks '?'; any other text is the page's own and stays.
std::string StoredTextToAnsi(std::string_view text);
// A text in the code page as the settings store keeps it: under a legacy page in UTF-8, which
// StoredTextToAnsi gives back whole (a text of the page may look like UTF-8 by chance, "\xC3\xA9"
// is "Ã©" in Windows-1252) and a run under UTF-8 reads as it is; under UTF-8 unchanged.
std::string AnsiToStoredText(std::string_view text);
// True when StoredTextToAnsi keeps every letter of the stored text; false for a text stored under
// UTF-8 with letters the legacy page lacks, which reads with '?' in their place. Such a text names
// nothing the player can reach, yet is the user's: it is never taken as missing nor written back.
bool StoredTextReadsWhole(std::string_view text);

// A path as the player holds it, for the system's file calls; and a name the system gave back.
inline std::string FileSystemPath(std::string_view path) { return AnsiToUtf8(path); }
inline std::string PathFromFileSystem(std::string_view name) { return Utf8ToAnsi(name); }
// A path spelled as the system gives it back: under UTF-8, bytes that are not well-formed UTF-8
// name the file of the Windows-1252 letters they stand for, and become those letters. One file
// then has one spelling, whichever way its path came (a track's own title, a listing).
inline std::string PathAsTheSystemSpellsIt(std::string_view path) { return PathFromFileSystem(FileSystemPath(path)); }
// True when a name the system gave comes back to the same file through the code page; a name
// that does not must be reported, since the player cannot open it.
bool IsRepresentableFileName(std::string_view name);

}  // namespace platform
