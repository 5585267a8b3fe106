// burnlist [--speed N] [--finalize] FILE...
// Records WAV, MP3 and track files to a CD through the player's own recorder path, its progress
// dialog on an offscreen surface unless QT_QPA_PLATFORM names another: the recorder factory (TAVORO_ASPI picks the drive), Init, the device named by the
// setting "CDR_DEFAULT_DEVICE_NAME" or device 0, the Record command's checks, the files as the
// track list; with --speed the user's choice of that write speed (its question answered Yes),
// then the recording, and with --finalize the disc closed. Every message box and dialog takes
// its default button (a warning its scripted answer, burnlist_ui.h) and is printed as "message
// ID" or "dialog ID". Exit status 0 when every track was written (and the disc closed), else 1;
// 2 for a bad command line.
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cdrecord/aspi_cd_recorder.h"
#include "cdrecord/disc_time.h"
#include "cdrecord/record_checks.h"
#include "cdrecord/recorder_maker.h"
#include "cdrecord/recorder_settings.h"
#include "foundation/app_profile.h"
#include "foundation/cd_recorder_factory.h"
#include "framework/gui_toolkit.h"
#include "media/song_list.h"
#include "tools/burnlist/burnlist_ui.h"
#include "tools/common/command_line_path.h"
#include "app/program_texts/program_texts.h"

namespace {

struct Options {
  int speed = 0;
  bool finalize = false;
  std::vector<std::string> files;
};

int Usage() {
  std::fprintf(stderr, "usage: burnlist [--speed N] [--finalize] FILE...\n");
  return 2;
}

bool ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--speed" && i + 1 < argc) {
      char* end = nullptr;
      const long speed = std::strtol(argv[++i], &end, 10);
      if (*end || speed < 1 || speed > 64) return false;
      options->speed = static_cast<int>(speed);
    } else if (arg == "--finalize") {
      options->finalize = true;
    } else if (arg.rfind("--", 0) == 0) {
      return false;
    } else {
      options->files.push_back(arg);
    }
  }
  return !options->files.empty();
}

// The device the setting names, else device 0.
int ChosenDevice(cdrecord::CCDRecorder& recorder) {
  platform::CStringArray* names = nullptr;
  if (!recorder.GetDeviceList(&names) || !names) return 0;
  const std::string wanted = CAppProfile::Program().GetProfileString(kSettingsSection, cdrecord::kDefaultDeviceEntry, "");
  int chosen = 0;
  for (int i = 0; i < names->GetSize(); ++i)
    if (!wanted.empty() && names->GetAt(i) == wanted) chosen = i;
  delete names;
  return chosen;
}

bool DiscClosed(cdrecord::CCDRecorder& recorder) {
  int flags = 0;
  int count = 0;
  _trkTime times[cdrecord::kMaxDiscTracks] = {};
  cdrecord::DiscTime free;
  return recorder.GetDiscInfo(&flags, &count, times, &free) && (flags & cdrecord::kDiscClosed) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) return Usage();
  for (const std::string& file : options.files) {
    if (!tools::IsHeldFileName("burnlist", file)) return 1;
  }
  app::InstallProgramTexts();
  // The progress dialog is a window of the player's: it needs the toolkit, not a screen.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  framework::CGuiToolkit toolkit(argc, argv);
  toolkit.Start();
  burnlist::CBurnlistUi ui;
  cdrecord::SetRecorderUi(&ui);
  cdrecord::InstallRecorderMaker();

  std::unique_ptr<foundation::CCdRecorderBase> made = foundation::CreateCdRecorder(nullptr, false);
  auto* recorder = dynamic_cast<cdrecord::CAspiCDRecorder*>(made.get());
  if (!recorder || !recorder->Init()) return 1;
  recorder->SelectDevice(ChosenDevice(*recorder));

  media::CSongList list;
  for (const auto& file : options.files) {
    if (list.InsertPath(list.GetCount(), std::filesystem::absolute(file).string()) != 0) {
      std::fprintf(stderr, "burnlist: %s cannot be read\n", file.c_str());
      return 1;
    }
  }
  if (!cdrecord::CheckRecordOnDisc(*recorder, list) || !recorder->SetTrackList(list)) return 1;
  if (options.speed) recorder->SelectWriteSpeed(options.speed);
  cdrecord::RecordTrackListWithPlaybackStopped(*recorder);
  if (recorder->TracksRecorded() != list.GetCount()) return 1;
  if (options.finalize && (!recorder->CloseDisc() || !DiscClosed(*recorder))) return 1;
  return 0;
}
