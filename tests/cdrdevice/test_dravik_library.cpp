/*
 * Loads libdravik.so with dlopen as the player does, looking up its instance pointer and members
 * by name, and checks four things: that loading creates the instance and unloading deletes it,
 * that its window messages reach the program's windows, that the program and its libraries resolve
 * one platform library, and which symbols the library exports. Tests set TAVORO_ASPI to a
 * simulated HP8100 over a temporary image folder before loading.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "cdrdevice/cdr_device.h"
#include "cdrdevice/test_window.h"
#include "platform/window_messages.h"
#include "platform/file_system.h"
#include "support/registry_sandbox.h"

namespace {

const std::string kDravik = "libdravik.so";

std::string InBin(const std::string& file) { return platform::GetProgramFolder() + file; }

// RTLD_NOLOAD returns a handle only for a library already loaded, without loading it; the extra
// reference it takes is dropped at once.
bool Loaded(const std::string& file) {
  void* handle = dlopen(InBin(file).c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

// The library as the player loads it, with the members the test calls looked up by name.
struct Dravik {
  // RTLD_LOCAL keeps the library's symbols out of the global scope; each member pointer stays null
  // when its lookup fails, and the tests check the ones they use before calling. Member functions
  // are found by their mangled names and called with the object as first argument.
  Dravik() : handle(dlopen(InBin(kDravik).c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (!handle) return;
    device = static_cast<CCDRDEVICE**>(dlsym(handle, "g_pCDRDev"));
    instance = reinterpret_cast<CCDRDEVICE* (*)()>(dlsym(handle, "_ZN10CCDRDEVICE8InstanceEv"));
    init = reinterpret_cast<int (*)(CCDRDEVICE*, char*)>(dlsym(handle, "_ZN10CCDRDEVICE4initEPc"));
    setProgressCtrlUI = reinterpret_cast<void (*)(CCDRDEVICE*, platform::HWND)>(
        dlsym(handle, "_ZN10CCDRDEVICE17setProgressCtrlUIEPN8platform9WindowTagE"));
    testWrtOneTrack =
        reinterpret_cast<int (*)(CCDRDEVICE*, char*)>(dlsym(handle, "_ZN10CCDRDEVICE15testWrtOneTrackEPc"));
  }
  // Resetting the handle lets the destructor run after an explicit Close without closing twice.
  void Close() {
    if (handle) dlclose(handle);
    handle = nullptr;
  }
  ~Dravik() { Close(); }
  void* handle;
  CCDRDEVICE** device = nullptr;
  CCDRDEVICE* (*instance)() = nullptr;
  int (*init)(CCDRDEVICE*, char*) = nullptr;
  void (*setProgressCtrlUI)(CCDRDEVICE*, platform::HWND) = nullptr;
  int (*testWrtOneTrack)(CCDRDEVICE*, char*) = nullptr;
};

TEST(DravikLibrary, LoadingCreatesTheInstanceAndUnloadingDeletesIt) {
  testsupport::TempFolder images;
  setenv("TAVORO_ASPI", ("sim:HP8100:" + images.Path()).c_str(), 1);
  // The test needs the library not yet loaded, so that this load is the one that creates the
  // instance.
  ASSERT_FALSE(Loaded(kDravik));
  {
    Dravik first;
    ASSERT_NE(first.handle, nullptr) << dlerror();
    ASSERT_TRUE(first.device && first.instance && first.init);
    ASSERT_NE(*first.device, nullptr);
    EXPECT_EQ(*first.device, first.instance());
    // init with a null argument succeeds and fills m_vendorProduct from the simulated drive's
    // INQUIRY.
    EXPECT_EQ(first.init(*first.device, nullptr), 1);
    EXPECT_STREQ((*first.device)->m_vendorProduct, "HP      CD-Writer+ 8100");
    EXPECT_TRUE(Loaded("libwnaspi32.so")) << "the drive object holds the transport";
  }
  // Leaving the scope closed the only handle, so the library unloaded and, with its instance
  // deleted, the transport library too.
  EXPECT_FALSE(Loaded(kDravik));
  EXPECT_FALSE(Loaded("libwnaspi32.so")) << "deleting the instance released the transport";

  Dravik second;
  ASSERT_NE(second.handle, nullptr);
  ASSERT_NE(*second.device, nullptr);
  EXPECT_EQ(*second.device, second.instance());
  // The second load made a new instance, whose m_vendorProduct is still null before init.
  EXPECT_EQ((*second.device)->m_vendorProduct, nullptr) << "a fresh instance";
}

// The library uses the program's platform library, so its messages reach the program's windows.
TEST(DravikLibrary, TalksToTheProgramsWindows) {
  testsupport::TempFolder images;
  // The medium file configures the simulated drive; the wait it causes during init is what lets
  // the message posted below be dispatched.
  std::ofstream(images.Path() + "medium") << "delay 12 700\n";
  setenv("TAVORO_ASPI", ("sim:HP8100:" + images.Path()).c_str(), 1);
  dravtest::TestWindow bar, other;
  Dravik dravik;
  ASSERT_TRUE(dravik.init && dravik.setProgressCtrlUI && dravik.testWrtOneTrack);
  CCDRDEVICE* device = *dravik.device;

  // Posted before the scan: dispatched while the library waits for the slow INQUIRY.
  platform::PostMessage(other.Handle(), platform::WM_APP + 7, 1, 2);
  EXPECT_EQ(dravik.init(device, nullptr), 1);
  // The other window gets exactly the one posted message with both its parameters.
  EXPECT_EQ(other.received, (std::vector<dravtest::TestWindow::Received>{{platform::WM_APP + 7, 1, 2}}));

  // The speed test sets the bar's range, then moves it once per simulated chunk.
  dravik.setProgressCtrlUI(device, bar.Handle());
  std::string path = images.Path() + "cdwrtst";
  // 58800 bytes is one chunk, so the speed test writes it 180 times and the bar gets 182 messages.
  std::ofstream(path) << std::string(58800, '\x01');
  EXPECT_EQ(dravik.testWrtOneTrack(device, path.data()), 1);
  std::vector<dravtest::TestWindow::Received> expected{{dravik::kPbmSetRange, 0, 180 << 16}, {dravik::kPbmSetPos, 0, 0}};
  for (platform::WPARAM position = 1; position <= 180; ++position) expected.push_back({dravik::kPbmSetPos, position, 0});
  EXPECT_EQ(bar.received, expected);
  EXPECT_FALSE(std::filesystem::exists(images.Path() + "track01.cdda")) << "a simulated write records nothing";
}

// The platform libraries the loader resolves for a program or library, as ldd lists them.
std::vector<std::string> PlatformLibrariesOf(const std::string& file) {
  // ldd prints lines such as "name => path (address)"; only those naming libtavoro_platform with
  // an arrow are kept, and an empty list comes back when popen fails.
  std::vector<std::string> found;
  std::FILE* pipe = popen(("ldd '" + file + "'").c_str(), "r");
  if (!pipe) return found;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe)) {
    std::string text = line;
    const size_t arrow = text.find(" => ");
    if (text.find("libtavoro_platform") == std::string::npos || arrow == std::string::npos) continue;
    const size_t start = arrow + 4;
    // The path runs from after " => " to the next space and is made canonical, so symlinks to one
    // file compare equal.
    found.push_back(std::filesystem::canonical(text.substr(start, text.find(' ', start) - start)).string());
  }
  pclose(pipe);
  return found;
}

// One platform library in a process: the program and every library it loads resolve the same
// file, and Dravik carries no copy of its own.
TEST(DravikLibrary, SharesOnePlatformLibraryWithTheProgram) {
  // /proc/self/exe names the running test program, which must resolve exactly one platform
  // library.
  const std::vector<std::string> program = PlatformLibrariesOf(std::filesystem::read_symlink("/proc/self/exe").string());
  ASSERT_EQ(program.size(), 1u);
  for (const char* file : {"libdravik.so", "libwnaspi32.so", "libporlan.so", "TavoroPlayer", "cdrburn"}) {
    SCOPED_TRACE(file);
    if (!std::filesystem::exists(InBin(file))) continue;  // programs of the GUI build
    // Each file present must resolve the same canonical path as the test program.
    EXPECT_EQ(PlatformLibrariesOf(InBin(file)), program);
  }
}

TEST(DravikLibrary, ExportsOnlyTheDeviceClassAndItsInstance) {
  // nm -D --defined-only -C lists the dynamic symbols the library defines, with C++ names
  // demangled.
  const std::string command = "nm -D --defined-only -C " + InBin(kDravik);
  std::FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> members;
  char line[1024];
  int symbols = 0;
  while (std::fgets(line, sizeof line, pipe)) {
    std::string text = line;
    text.erase(text.find_last_not_of("\n") + 1);
    // Each line is address, type and name; the name is everything after the second space, so
    // demangled argument lists with spaces stay whole.
    const std::string name = text.substr(text.find(' ', text.find(' ') + 1) + 1);
    ++symbols;
    // The instance pointer is the only symbol allowed outside the class.
    if (name == "g_pCDRDev") continue;
    ASSERT_EQ(name.rfind("CCDRDEVICE::", 0), 0u) << name;
    // Dropping the 12 characters of "CCDRDEVICE::" and the argument list leaves the member's name,
    // so overloads collapse to one entry and the constructor and destructor appear as CCDRDEVICE
    // and ~CCDRDEVICE.
    members.insert(name.substr(12, name.find('(') - 12));
  }
  pclose(pipe);
  // Without this, an nm that printed nothing would pass the loop and leave only the member checks
  // to fail.
  EXPECT_GT(symbols, 0);
  // Every listed member name must be among the exported ones; the loop above already failed on any
  // exported symbol outside the class.
  for (const char* member :
       {"CCDRDEVICE", "~CCDRDEVICE", "Instance", "init", "GetDeviceList", "SetCurrentDevice", "scsiDevicePresent",
        "readRawAudio", "setISRCcode", "readISRCcode", "setUPCcode", "readUPCCode", "getTrackAddrAndLen",
        "getTrackTimeLen", "minWrtSize", "setWrtSpeed", "getAllWrtSpeeds", "readTOC", "getDiscInfo", "getNumTrks",
        "writeTOC", "getErrorInfo", "readTrackInfo", "enableWriteTAOMode", "displayCurrentSense", "enableSimWrtMode",
        "simWriteOn", "writeToCurrentTrack", "finishWriteToCurrentTrack", "releaseTray", "reset", "setProgressCtrlUI",
        "testWrtOneTrack", "Clear", "BuildDeviceNameList", "initCDR", "CreateCDRDevice", "updateProgressCtrlUI",
        "setProgressCtrlUIrange", "instancePtr"})
    EXPECT_TRUE(members.count(member)) << member;
}

}  // namespace
