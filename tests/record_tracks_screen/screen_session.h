#pragma once
// The real player under Xvfb over simulated recorders, driven from outside as a user drives it:
// menu commands, button presses and the mouse's buttons and moves at points of the page's
// controls go through winsend, which also reads texts and counts back. Where the items of the
// page's trees lie comes from the same template and catalogue laid out by the same framework in
// this process (offscreen).
#include <signal.h>
#include <sys/wait.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cdrecord/burnlist_run.h"
#include "cdrdevice/cd_image_fixture.h"
#include "cdrecord/page/install_record_tracks_page.h"
#include "cdrecord/page/record_tracks_page.h"
#include "cdrecord/same_disc.h"
#include "framework/tree_ctrl.h"
#include "framework_screen/virtual_display.h"
#include "organizer/organizer_catalogue.h"
#include "organizer/pages/organizer_pages.h"
#include "organizer/window/organizer_sheet.h"
#include "platform/qt_message_pump.h"
#include "platform/window_messages.h"
#include "resources/record_tracks_ids.h"
#include "support/child_process.h"
#include "support/registry_sandbox.h"
#include "support/shown_window.h"

namespace recordscreen {

using framework::CPoint;
using framework::CRect;

// The simulated HP 8100 as the page shows it: its padded inquiry strings with single blanks.
inline constexpr char kHpDrive[] = "HP CD-Writer+ 8100";

inline std::vector<std::string> ToolOutput(const std::string& display, const std::string& program, const std::vector<std::string>& arguments,
                                           const std::vector<std::string>& environment = {}) {
  std::vector<std::string> variables{"DISPLAY=" + display};
  variables.insert(variables.end(), environment.begin(), environment.end());
  return testsupport::ProgramLines(program, arguments, variables);
}

// The page as this process lays it out: every control's rectangle relative to the organizer
// window's top-left corner, and each shown tree item's label rectangle in its tree's client
// coordinates, by the texts from the top-level item down ("A first/song1").
struct PageGeometry {
  std::map<int, CRect> controls;
  std::map<std::string, CRect> trackItems;
  // Where each tree's client area begins, relative to the organizer window's top-left corner.
  std::map<int, CPoint> treeClients;
  // Rows of the trees: their height and where a label of the top level and of the level
  // below begins.
  int rowHeight = 0;
  int topLabelLeft = 0, childLabelLeft = 0;
};

// The key of the geometry's track items whose text holds name under parent ("All Tracks/").
inline std::string ItemKey(const PageGeometry& geometry, const std::string& parent, const std::string& name) {
  for (const auto& [key, rect] : geometry.trackItems)
    if (key.rfind(parent, 0) == 0 && key.find(name) != std::string::npos) return key;
  return {};
}

inline bool PumpUntil(const std::function<bool()>& done) {
  for (int round = 0; round < 20000 && !done(); ++round) {
    platform::PumpWaitingMessages();
    platform::WaitMessage(1);
  }
  return done();
}

inline PageGeometry MeasurePage(const std::string& songLists) {
  PageGeometry geometry;
  // The pages the program installs at its start.
  organizer::InstallOrganizerPages();
  cdrecord::InstallRecordTracksPage();
  COrganizerSheet sheet(nullptr, kOrganizerCaption, nullptr, kRecordTracksPage, songLists);
  sheet.LoadTrackPool();
  sheet.LoadTrackLists();
  if (!sheet.ShowPage(kRecordTracksPage, nullptr)) return geometry;
  auto* page = dynamic_cast<cdrecord::CRecordTracksPage*>(sheet.GetPage(kRecordTracksPage));
  if (!page || !PumpUntil([&] { return page->IsDeviceListReady() && !page->IsTrackTreeFilling() && sheet.GetBusyCount() == 0; }))
    return geometry;
  platform::PumpWaitingMessages();
  CRect window;
  sheet.GetWindowRect(window);
  for (int id : {IDC_RECORD_TRACK_TREE, IDC_RECORD_DEVICE_TREE, IDC_RECORD_RECORD, IDC_RECORD_SCAN, IDC_RECORD_FINALIZE, IDC_RECORD_REMOVE,
                 IDC_RECORD_TRACK_COUNT, IDC_RECORD_TOTAL_TIME, IDC_RECORD_BURN_TIME, IDC_RECORD_AVAILABLE_TIME, IDC_RECORD_STATUS,
                 IDC_RECORD_ART_FRAME}) {
    CRect shown;
    page->GetDlgItem(static_cast<framework::UINT>(id))->GetWindowRect(shown);
    geometry.controls[id] = CRect{shown.left - window.left, shown.top - window.top, shown.right - window.left, shown.bottom - window.top};
  }
  for (int id : {IDC_RECORD_TRACK_TREE, IDC_RECORD_DEVICE_TREE}) {
    CPoint client{0, 0};
    page->GetDlgItem(static_cast<framework::UINT>(id))->ClientToScreen(client);
    geometry.treeClients[id] = CPoint{client.x - window.left, client.y - window.top};
  }
  // "All Tracks" opened, as the test opens it in the player (ExpandAllTracks).
  framework::CTreeCtrl& tree = page->TrackTree();
  const framework::HTREEITEM first = tree.GetRootItem();
  if (!first || !tree.GetChildItem(first)) return geometry;
  tree.SelectItem(first);
  tree.Expand(first, framework::TVE_EXPAND);
  for (framework::HTREEITEM top = tree.GetRootItem(); top; top = tree.GetNextSiblingItem(top)) {
    CRect rect;
    if (tree.GetItemRect(top, &rect, true)) geometry.trackItems[tree.GetItemText(top)] = rect;
    for (framework::HTREEITEM child = tree.GetChildItem(top); child; child = tree.GetNextSiblingItem(child))
      if (tree.GetItemRect(child, &rect, true)) geometry.trackItems[tree.GetItemText(top) + "/" + tree.GetItemText(child)] = rect;
  }
  CRect top, child;
  if (tree.GetItemRect(first, &top, true) && tree.GetItemRect(tree.GetChildItem(first), &child, true)) {
    geometry.rowHeight = child.top - top.top;
    geometry.topLabelLeft = top.left;
    geometry.childLabelLeft = child.left;
  }
  sheet.DestroyWindow();
  return geometry;
}

// lParam of a mouse message at a point.
inline std::string PointParameter(CPoint point) { return std::to_string((point.y << 16) | (point.x & 0xFFFF)); }

// The player, its organizer and the simulated drives of one test.
class ScreenSession {
 public:
  ScreenSession() {
    for (const char* dir : {"runtime", "tmp", "disc", "spare", "SongList", "tracks", "measure", "burnlist", "burnlist-tmp"})
      std::filesystem::create_directory(File(dir));
    std::filesystem::permissions(File("runtime"), std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    // The drive's speeds count as tested: no speed test runs before a recording.
    cdrtest::SetRecorderSetting("CDR_MAX_SPEED_TESTED", 64);
  }
  ~ScreenSession() { ClosePlayer(); }

  // Asks the player to end, as a second start with "exitPlayer" does, and waits for it (a second
  // start still running after 30 s is killed). Whether the player ended cleanly; false when
  // there was none.
  // Ends the player as a second start with "exitPlayer" does, or with a signal to end (signal
  // non-zero: SIGTERM as a logout sends it); true when it ended cleanly.
  bool ClosePlayer(int signal = 0) {
    if (!m_player) return false;
    if (signal != 0) {
      kill(m_player->Pid(), signal);
    } else {
      testsupport::ChildProcess closer(PLAYER_PATH, {"-nologo", "exitPlayer"}, Environment());
      closer.ReadAllLines(30000);
      closer.Wait();
    }
    const std::vector<std::string> last = m_player->ReadAllLines(60000);
    seen.insert(seen.end(), last.begin(), last.end());
    const bool clean = testsupport::EndedCleanly(m_player->Wait(), last);
    m_player.reset();
    return clean;
  }

  std::string File(const std::string& name) const { return m_folder.Path() + name; }
  const std::string& Display() const { return m_display.Name(); }
  // The whole screen, as another program captured it.
  QImage Capture() const { return m_display.Capture(File("")); }

  // A WAV track of the pool: bytes of audio that differ with seed.
  std::string Track(const std::string& name, size_t bytes, uint32_t seed) {
    const std::string path = File("tracks/" + name + ".wav");
    dravtest::WriteWav(path, dravtest::Samples(bytes, seed));
    return path;
  }
  // The track the player is started on. Every track the player opens joins the pool, this one
  // too: it is in the pool from the start (WriteCatalogue), its title after the tests' own.
  std::string Tone() const { return File("zz tone.wav"); }
  // The catalogue the player starts from: the pool (and the tone), and lists of pool tracks by
  // name.
  bool WriteCatalogue(const std::vector<std::string>& pool, const std::vector<std::pair<std::string, std::vector<std::string>>>& lists) {
    dravtest::WriteWav(Tone(), dravtest::Samples(dravtest::kChunk * 400, 7));
    std::vector<std::string> tracks = pool;
    tracks.push_back(Tone());
    for (const std::string& folder : {File("SongList/"), File("measure/")}) {
      organizer::COrganizerCatalogue catalogue(folder);
      catalogue.LoadTrackPool();
      catalogue.LoadTrackLists();
      for (const std::string& track : tracks)
        if (catalogue.AddPoolTrack(track) != 3) return false;
      for (const auto& [name, members] : lists) {
        organizer::TrackListPtr list;
        if (catalogue.LoadTrackListFile(name, &list) != 1) return false;
        for (const std::string& member : members) list->InsertPath(list->GetCount(), member);
        if (!list->SaveFile()) return false;
      }
    }
    return true;
  }
  // The answers the player's questions take, one "KEY ANSWER" a line.
  void Answers(const std::string& lines) { std::ofstream(File("answers")) << lines; }

  // Starts the player on a track (it plays), with the drives given as "MODEL@A.T:FOLDER;...".
  bool StartPlaying(const std::string& track, const std::string& drives) { return StartPlayer(track, "sim:" + drives); }
  // The same on a machine without any SCSI or ATAPI device.
  bool StartPlayingWithoutDevices(const std::string& track) { return StartPlayer(track, "none"); }
  bool StartPlayer(const std::string& track, const std::string& aspi) {
    m_aspi = aspi;
    m_player = std::make_unique<testsupport::ChildProcess>("/bin/sh", std::vector<std::string>{"-c", "exec \"$0\" \"$@\" 2>&1", PLAYER_PATH, "-nologo", track},
                                                           Environment());
    return WaitForLine("status Playing");
  }
  // Reads the player's lines until one equals expected, all within totalMs however much else
  // the player prints meanwhile.
  bool WaitForLine(const std::string& expected, int totalMs = 60000) {
    return m_player->ReadLinesUntil(
        [&](const std::string& line) {
          seen.push_back(line);
          return line == expected;
        },
        totalMs);
  }
  // The same for the first line that begins with prefix, unless one was read already.
  bool WaitForLineStarting(const std::string& prefix, int totalMs = 60000) {
    if (!SeenStartingWith(prefix).empty()) return true;
    return m_player->ReadLinesUntil(
        [&](const std::string& line) {
          seen.push_back(line);
          return line.rfind(prefix, 0) == 0;
        },
        totalMs);
  }
  // The lines the player wrote so far that begin with prefix.
  std::vector<std::string> SeenStartingWith(const std::string& prefix) const {
    std::vector<std::string> lines;
    for (const std::string& line : seen)
      if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
  }

  std::vector<std::string> Environment() const {
    return {"DISPLAY=" + Display(), "QT_QPA_PLATFORM=xcb", "XDG_RUNTIME_DIR=" + File("runtime"),
            "TAVORO_REGISTRY_DIR=" + m_registry.Folder(), "TAVORO_TEST_ANSWERS=" + File("answers"),
            "TAVORO_PROGRAM_DIR=" + File(""), "TAVORO_AUDIO=null", "TMPDIR=" + File("tmp"),
            "TAVORO_ASPI=" + m_aspi};
  }
  // winsend's answer; it waits up to a second for the window.
  std::string Winsend(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), {"--wait", "1"});
    const auto lines = ToolOutput(Display(), WINSEND_PATH, arguments, {"TAVORO_REGISTRY_DIR=" + m_registry.Folder(), "XDG_RUNTIME_DIR=" + File("runtime")});
    return lines.empty() ? std::string() : lines.front();
  }
  // Asks until the answer is expected (at most 30 times); the last answer.
  std::string WinsendUntil(const std::vector<std::string>& arguments, const std::string& expected) const {
    std::string answer;
    for (int attempt = 0; attempt < 30 && answer != expected; ++attempt) answer = Winsend(arguments);
    return answer;
  }
  // A control of the organizer's page, for winsend.
  static std::string Control(int id) { return "Music Organizer/" + std::to_string(id); }

  // Opens the organizer on Record Tracks as the Make CD button does, and waits until the page's
  // threads have listed the drive and filled the track tree with trackItems items.
  bool OpenRecordTracks(const std::string& firstDrive, int trackItems) {
    if (Winsend({"Tavoro Player", "WM_COMMAND", "32851"}) != "0") return false;
    organizerWindow = ShownWindow("^Music Organizer$");
    return !organizerWindow.empty() && Winsend({"Music Organizer/12320", "TCM_GETCURSEL"}) == "2" &&
           WinsendUntil({Control(IDC_RECORD_STATUS), "WM_GETTEXT"}, firstDrive) == firstDrive &&
           WinsendUntil({Control(IDC_RECORD_TRACK_TREE), "TVM_GETCOUNT"}, std::to_string(trackItems)) == std::to_string(trackItems);
  }

  // A drag with the left button from a point of one control to a point of another, each in its
  // control's client coordinates: down, a move past the drag threshold, a move over the target
  // and the button up there.
  void Drag(int fromControl, CPoint from, int toControl, CPoint to) const {
    Winsend({Control(fromControl), "WM_LBUTTONDOWN", "1", PointParameter(from)});
    Winsend({Control(fromControl), "WM_MOUSEMOVE", "1", PointParameter(CPoint{from.x + 12, from.y + 3})});
    Winsend({Control(toControl), "WM_MOUSEMOVE", "1", PointParameter(to)});
    Winsend({Control(toControl), "WM_LBUTTONUP", "0", PointParameter(to)});
  }
  // Opens "All Tracks" as a user does: a click on it and the Right key.
  void ExpandAllTracks(const PageGeometry& geometry) const {
    Click(IDC_RECORD_TRACK_TREE, RowPoint(geometry, 0, false));
    Winsend({Control(IDC_RECORD_TRACK_TREE), "WM_KEYDOWN", std::to_string(framework::VK_RIGHT)});
  }
  void Click(int control, CPoint at) const {
    Winsend({Control(control), "WM_LBUTTONDOWN", "1", PointParameter(at)});
    Winsend({Control(control), "WM_LBUTTONUP", "0", PointParameter(at)});
  }
  // A point inside the label of row (from 0) at the top level (child: the level below) of a
  // tree laid out as geometry says.
  static CPoint RowPoint(const PageGeometry& geometry, int row, bool child) {
    return CPoint{(child ? geometry.childLabelLeft : geometry.topLabelLeft) + 8, row * geometry.rowHeight + geometry.rowHeight / 2};
  }
  static CPoint LabelPoint(const CRect& label) { return CPoint{label.left + 8, (label.top + label.bottom) / 2}; }

  // A press of a page button: it returns when the command is done, which for Record and
  // Finalize may be after winsend stopped waiting; Press starts it and lets it run.
  std::unique_ptr<testsupport::ChildProcess> Press(int button) const {
    return std::make_unique<testsupport::ChildProcess>(WINSEND_PATH, std::vector<std::string>{Control(button), "BM_CLICK"},
                                                       std::vector<std::string>{"DISPLAY=" + Display(), "TAVORO_REGISTRY_DIR=" + m_registry.Folder(),
                                                                                "XDG_RUNTIME_DIR=" + File("runtime")});
  }

  // A window's top-left corner on the screen, as xdotool reports it.
  CPoint ScreenCorner(const std::string& id) const { return ScreenRect(id).TopLeft(); }
  // A window's rectangle on the screen, as xdotool reports it.
  CRect ScreenRect(const std::string& id) const {
    int x = 0, y = 0, width = 0, height = 0;
    for (const std::string& line : ToolOutput(Display(), "xdotool", {"getwindowgeometry", "--shell", id})) {
      if (line.rfind("X=", 0) == 0) x = std::atoi(line.c_str() + 2);
      if (line.rfind("Y=", 0) == 0) y = std::atoi(line.c_str() + 2);
      if (line.rfind("WIDTH=", 0) == 0) width = std::atoi(line.c_str() + 6);
      if (line.rfind("HEIGHT=", 0) == 0) height = std::atoi(line.c_str() + 7);
    }
    return CRect{x, y, x + width, y + height};
  }
  // The shown window whose name matches pattern, waited for (one id), else nothing.
  std::vector<std::string> ShownWindow(const std::string& pattern) const {
    const std::string id = testsupport::SearchShownWindow(Display(), pattern);
    return id.empty() ? std::vector<std::string>{} : std::vector<std::string>{id};
  }
  // xdotool run on the display; its output lines.
  std::vector<std::string> Xdotool(const std::vector<std::string>& arguments) const { return ToolOutput(Display(), "xdotool", arguments); }

  std::vector<std::string> seen;
  std::vector<std::string> organizerWindow;

 private:
  testsupport::TempFolder m_folder;
  testsupport::RegistrySandbox m_registry;
  screentest::VirtualDisplay m_display{"1280x900"};
  std::string m_aspi;
  std::unique_ptr<testsupport::ChildProcess> m_player;
};

// The disc burnlist writes for the tracks on a simulated drive of model, finalized.
inline bool BurnlistDisc(ScreenSession& session, const std::string& model, const std::vector<std::string>& tracks) {
  std::vector<std::string> arguments{"--finalize"};
  arguments.insert(arguments.end(), tracks.begin(), tracks.end());
  return cdrtest::Burnlist(model, session.File("burnlist"), session.File("burnlist-tmp"), arguments).exitCode == 0;
}

using cdrtest::ExpectSameDisc;

}  // namespace recordscreen
