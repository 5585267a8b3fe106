// The entry points of libporlan.so, which a setup program loads by name and calls. Only these
// symbols leave the library (porlan.map); each takes its program path as zero-terminated text.
#include <cstdint>
#include <string>

#include "platform/file_system.h"
#include "setuphelper/desktop_registration.h"
#include "setuphelper/file_types.h"
#include "setuphelper/player_probe.h"
#include "setuphelper/porlan_prompts.h"
#include "setuphelper/type_sets.h"

namespace {

unsigned char Truth(bool value) { return value ? 1 : 0; }

// The registrations write the path into commands that run from no folder of ours: an empty or
// relative one is refused with nothing written, and the export answers false.
bool IsUsableProgramPath(const char* programPath) { return programPath && platform::IsAbsolutePath(programPath); }

}  // namespace

extern "C" {

// The player's own types: track files, track-link documents and song lists, in the registry
// and on the desktop. Every step is attempted; true only when all succeeded.
__attribute__((visibility("default"))) unsigned char SetQVTypes(const char* programPath) {
  if (!IsUsableProgramPath(programPath)) return 0;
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
  if (!IsUsableProgramPath(programPath)) return 0;
  return Truth(setuphelper::RegisterMp3Types(programPath));
}

// Navigator's viewer settings; browsers of the desktop follow the default for audio/x-tavoro.
__attribute__((visibility("default"))) unsigned char RegisterWithNetscape(const char* programPath) {
  if (!IsUsableProgramPath(programPath)) return 0;
  return Truth(setuphelper::RegisterWithNetscape(programPath));
}

// 1 when an edition of the player runs, else 0.
__attribute__((visibility("default"))) int playerRunning() { return setuphelper::IsPlayerRunning() ? 1 : 0; }

// Asks every player window of the user's other processes to close; waits for none. Always 1.
__attribute__((visibility("default"))) int shutdownPlayer() {
  setuphelper::ShutdownPlayerWindows();
  return 1;
}

// 0: go on (no browser runs, or the user let setup close it); 1: stop. The parent window is the
// setup's, which this library cannot place its dialog over; the dialog is centred instead.
__attribute__((visibility("default"))) int CheckBrowserRunning(void* /*parent*/) {
  setuphelper::UsePorlanResources();
  return setuphelper::CheckBrowserRunningWithAlert();
}

// 1 after Next, 12 after Back; the rate is stored as the player's streaming bandwidth.
__attribute__((visibility("default"))) unsigned char PromptForDataRate(void* /*parent*/) {
  setuphelper::UsePorlanResources();
  return setuphelper::PromptForDataRate();
}

// Warns about a display of fewer than 16 bits per pixel. Always 1.
__attribute__((visibility("default"))) unsigned char PromptLess16BitDisplay(void* /*window*/) {
  setuphelper::UsePorlanResources();
  return Truth(setuphelper::PromptLess16BitDisplay());
}

// 1: go on; 3: the user declined, cancel the installation; 0: the registered program is no
// edition of the player, or the folder is missing, empty or relative (then nothing is changed).
__attribute__((visibility("default"))) unsigned char CheckForPreviousInstall(void* /*parent*/, const char* folder,
                                                                             uint32_t editionType, uint32_t quiet) {
  if (!folder) return 0;
  setuphelper::UsePorlanResources();
  return setuphelper::CheckForPreviousInstallWithQuestions(folder, editionType, quiet != 0);
}

}  // extern "C"
