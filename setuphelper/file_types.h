#pragma once
// The player's document types in the registry: the shell's file-type rows, the MIME database
// entries and Netscape Navigator's viewer settings, and the test whether a type is the player's.
// The player's Music File Types page and Porlan's exports both write through these, so that
// each reads exactly what the other wrote. Every operation runs on its caller's thread, shows
// nothing and answers only true or false. An operation that takes a program path refuses an
// empty or relative one (a command runs from no folder of ours): it writes nothing and is false.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace setuphelper {

// One row of the type table.
struct FileTypeRow {
  const char* extension;
  const char* progId;
  const char* contentType;
  const char* description;
  bool openIsSafe;  // "EditFlags" 00 00 01 00
  int iconId;       // 0: no DefaultIcon key
};

extern const FileTypeRow kTrackTypeRow;     // ".vqt"
extern const FileTypeRow kQv1TypeRow;       // ".qv1"
extern const FileTypeRow kSongListTypeRow;  // ".qsl"
extern const FileTypeRow kMp3TypeRow;       // ".mp3"
extern const FileTypeRow kVoucherTypeRow;   // ".qvv"
extern const FileTypeRow kSecureVoucherTypeRow;  // ".qvvs"

// The highest Navigator viewer list entry, "TYPE998".
inline constexpr int kNetscapeTypeSlots = 998;

// The open command written for every type: the program path and %1, each in double quotes.
std::string OpenCommandText(const std::string& programPath);

// Writes one row under HKEY_CLASSES_ROOT; true once its open command is written.
bool RegisterFileType(const FileTypeRow& row, const std::string& programPath);
// HKEY_CLASSES_ROOT\MIME\Database\Content Type\<type> "Extension".
bool RegisterMimeExtension(const std::string& contentType, const std::string& extension);
// The extension names the row's ProgID and content type (exactly), the ProgID's open command
// runs TavoroPlayer, and the desktop's default program for the row's type is the player's.
bool IsFileTypeOurs(const FileTypeRow& row);

bool RegisterSongListType(const std::string& programPath);
bool RegisterTrackType(const std::string& programPath);
bool RegisterQv1Type(const std::string& programPath);
bool RegisterVoucherTypes(const std::string& programPath);
bool RegisterWithNetscape(const std::string& programPath);

bool IsTrackTypeOurs();
bool IsQv1TypeOurs();
bool IsVoucherTypeOurs();
bool IsMp3TypeOurs();

// The desktop's name for a row's type: audio/mpeg for ".mp3" (whose registry row keeps the
// player's own content type), otherwise the row's content type.
std::string DesktopTypeOf(const FileTypeRow& row);

}  // namespace setuphelper
