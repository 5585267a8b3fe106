// The entry points of libporlan.so, which a setup program loads by name and calls. Only these
// symbols leave the library (porlan.map); each takes its program path as zero-terminated text.
#include <string>

#include "setuphelper/desktop_registration.h"
#include "setuphelper/file_types.h"
#include "setuphelper/player_probe.h"

namespace {

unsigned char Truth(bool value) { return value ? 1 : 0; }

}  // namespace

extern "C" {

// The player's own types: track files, track-link documents and song lists, in the registry
// and on the desktop. Every step is attempted; true only when all succeeded.
__attribute__((visibility("default"))) unsigned char SetQVTypes(const char* programPath) {
  if (!programPath) return 0;
  const std::string path = programPath;
  bool ok = setuphelper::RegisterTrackType(path);
  ok = setuphelper::RegisterQv1Type(path) && ok;
  ok = setuphelper::RegisterVoucherTypes(path) && ok;
  ok = setuphelper::RegisterSongListType(path) && ok;
  ok = setuphelper::RegisterDesktopTypes(path, {"audio/x-tavoro-file", "audio/x-tavoro", "audio/x-tavoro-secure"}) && ok;
  return Truth(ok);
}

// MP3 files: the registry row, and the player as the desktop's program for audio/mpeg.
__attribute__((visibility("default"))) unsigned char SetMp3Type(const char* programPath) {
  if (!programPath) return 0;
  const std::string path = programPath;
  bool ok = setuphelper::RegisterFileType(setuphelper::kMp3TypeRow, path);
  ok = setuphelper::RegisterDesktopTypes(path, {"audio/mpeg"}) && ok;
  return Truth(ok);
}

// Navigator's viewer settings; browsers of the desktop follow the default for audio/x-tavoro.
__attribute__((visibility("default"))) unsigned char RegisterWithNetscape(const char* programPath) {
  if (!programPath) return 0;
  return Truth(setuphelper::RegisterWithNetscape(programPath));
}

// 1 when an edition of the player runs, else 0.
__attribute__((visibility("default"))) int playerRunning() { return setuphelper::IsPlayerRunning() ? 1 : 0; }

}  // extern "C"
