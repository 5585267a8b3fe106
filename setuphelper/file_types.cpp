#include "setuphelper/file_types.h"

#include "platform/file_system.h"
#include "platform/registry.h"
#include "setuphelper/desktop_registration.h"
#include "setuphelper/player_command.h"

namespace setuphelper {

using platform::RegistryKey;
using platform::RegistryRoot;

const FileTypeRow kTrackTypeRow{".vqt", "QVplayer.Document", "audio/x-tavoro-file", "Tavoro Player File", false, 366};
const FileTypeRow kQv1TypeRow{".qv1", "QVplayer.qv1.Document", "audio/x-tavoro-file", "Tavoro Player File", false, 627};
const FileTypeRow kSongListTypeRow{".qsl", "QVplayer.qv1.Document", "audio/x-tavoro-file", "Tavoro Player File", false, 0};
const FileTypeRow kMp3TypeRow{".mp3", "QVplayer.mp3.Document", "audio/x-tavoro-file", "Tavoro Player File", false, 627};
const FileTypeRow kVoucherTypeRow{".qvv", "qvvfile", "audio/x-tavoro", "Tavoro Audio Voucher File", true, 0};
const FileTypeRow kSecureVoucherTypeRow{".qvvs", "qvvsfile", "audio/x-tavoro-secure", "Tavoro Audio Secure Voucher", true, 0};

namespace {

constexpr const char* kLinkType = "audio/x-tavoro";
constexpr const char* kSecureLinkType = "audio/x-tavoro-secure";
constexpr const char* kFileType = "audio/x-tavoro-file";

// Every key of a root lives in one store file, so one flush at the end of an operation puts
// each key it touched on disk. It is made on every path; writes that could not reach the disk
// make the operation false.
bool FlushRoot(RegistryRoot root) {
  auto key = RegistryKey::Open(root, "");
  return key && key->Flush();
}

bool RegisterFileTypeRows(const FileTypeRow& row, const std::string& programPath) {
  const std::string command = OpenCommandText(programPath);
  auto extension = RegistryKey::Create(RegistryRoot::ClassesRoot, row.extension);
  if (!extension || !extension->SetString("", row.progId) || !extension->SetString("Content Type", row.contentType)) {
    return false;
  }
  auto progId = RegistryKey::Create(RegistryRoot::ClassesRoot, row.progId);
  if (!progId || !progId->SetString("", row.description)) return false;
  if (row.openIsSafe && !progId->SetBinary("EditFlags", {0x00, 0x00, 0x01, 0x00})) return false;
  if (row.iconId != 0) {
    auto icon = progId->CreateSubKey("DefaultIcon");
    if (!icon || !icon->SetString("", programPath + ",-" + std::to_string(row.iconId))) return false;
  }
  auto open = progId->CreateSubKey("Shell\\open\\command");
  return open && open->SetString("", command);
}

// Navigator's viewer list: looks for the type from TYPE<first> on and writes it into the first
// free slot unless it is found first. Returns the slot where the scan stopped; past the last
// slot when every one holds another type (then nothing is written: no entry is overwritten).
int EnterViewerType(const RegistryKey& viewers, const std::string& type, int first) {
  for (int n = first; n <= kNetscapeTypeSlots; ++n) {
    const std::string name = "TYPE" + std::to_string(n);
    auto value = viewers.QueryValue(name);
    if (!value) {
      viewers.SetString(name, type);
      viewers.Flush();
      return n;
    }
    if (value->type == platform::RegistryType::String && value->text == type) return n;
  }
  return kNetscapeTypeSlots + 1;
}

}  // namespace

std::string OpenCommandText(const std::string& programPath) { return "\"" + programPath + "\" \"%1\""; }

std::string DesktopTypeOf(const FileTypeRow& row) {
  return std::string(row.extension) == ".mp3" ? std::string("audio/mpeg") : std::string(row.contentType);
}

bool RegisterFileType(const FileTypeRow& row, const std::string& programPath) {
  if (!platform::IsAbsolutePath(programPath)) return false;
  const bool written = RegisterFileTypeRows(row, programPath);
  return FlushRoot(RegistryRoot::ClassesRoot) && written;
}

bool RegisterMimeExtension(const std::string& contentType, const std::string& extension) {
  auto key = RegistryKey::Create(RegistryRoot::ClassesRoot, "MIME\\Database\\Content Type\\" + contentType);
  const bool written = key && key->SetString("Extension", extension);
  return FlushRoot(RegistryRoot::ClassesRoot) && written;
}

bool IsFileTypeOurs(const FileTypeRow& row) {
  auto extension = RegistryKey::Open(RegistryRoot::ClassesRoot, row.extension);
  if (!extension) return false;
  if (extension->QueryString("") != std::optional<std::string>(row.progId)) return false;
  if (extension->QueryString("Content Type") != std::optional<std::string>(row.contentType)) return false;
  auto command = RegistryKey::Open(RegistryRoot::ClassesRoot, std::string(row.progId) + "\\Shell\\open\\command");
  if (!command) return false;
  auto text = command->QueryString("");
  if (!text || !IsPlayerCommand(*text)) return false;
  return IsDesktopDefault(DesktopTypeOf(row));
}

bool RegisterSongListType(const std::string& programPath) { return RegisterFileType(kSongListTypeRow, programPath); }

bool RegisterTrackType(const std::string& programPath) {
  const bool track = RegisterFileType(kTrackTypeRow, programPath);
  const bool songList = RegisterSongListType(programPath);
  return track && songList;
}

bool RegisterQv1Type(const std::string& programPath) {
  const bool qv1 = RegisterFileType(kQv1TypeRow, programPath);
  const bool songList = RegisterSongListType(programPath);
  return qv1 && songList;
}

bool RegisterVoucherTypes(const std::string& programPath) {
  // Checked first: the MIME entries take no path and would otherwise be written.
  if (!platform::IsAbsolutePath(programPath)) return false;
  bool ok = RegisterFileType(kVoucherTypeRow, programPath);
  ok = RegisterFileType(kSecureVoucherTypeRow, programPath) && ok;
  ok = RegisterMimeExtension(kLinkType, ".qvv") && ok;
  ok = RegisterMimeExtension(kFileType, ".vqt") && ok;
  ok = RegisterMimeExtension(kSecureLinkType, ".qvvs") && ok;
  ok = RegisterSongListType(programPath) && ok;
  ok = RegisterWithNetscape(programPath) && ok;
  return ok;
}

namespace {

bool WriteNetscapeEntries(const std::string& programPath) {
  auto navigator = RegistryKey::Create(RegistryRoot::CurrentUser, "Software\\Netscape\\Netscape Navigator");
  if (!navigator) return false;
  auto suffixes = navigator->CreateSubKey("Suffixes");
  if (!suffixes || !suffixes->SetString(kLinkType, "qvv") || !suffixes->SetString(kSecureLinkType, "qvvs") ||
      !suffixes->SetString(kFileType, "vqt,qv1,qsl")) {
    return false;
  }
  const std::string command = OpenCommandText(programPath);
  auto viewers = navigator->CreateSubKey("Viewers");
  if (!viewers || !viewers->SetString(kLinkType, command) || !viewers->SetString(kSecureLinkType, command) ||
      !viewers->SetString(kFileType, command)) {
    return false;
  }
  // From here on the result is true whatever the list holds. The second scan starts after the
  // slot where the first stopped, as Navigator's own list is kept.
  const int stopped = EnterViewerType(*viewers, kLinkType, 1);
  EnterViewerType(*viewers, kSecureLinkType, stopped + 1);
  return true;
}

}  // namespace

bool RegisterWithNetscape(const std::string& programPath) {
  if (!platform::IsAbsolutePath(programPath)) return false;
  const bool written = WriteNetscapeEntries(programPath);
  return FlushRoot(RegistryRoot::CurrentUser) && written;
}

bool IsTrackTypeOurs() { return IsFileTypeOurs(kTrackTypeRow); }
bool IsQv1TypeOurs() { return IsFileTypeOurs(kQv1TypeRow); }
bool IsVoucherTypeOurs() { return IsFileTypeOurs(kVoucherTypeRow); }
bool IsMp3TypeOurs() { return IsFileTypeOurs(kMp3TypeRow); }

}  // namespace setuphelper
