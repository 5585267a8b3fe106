/*
 * Checks how SCSI generic drives are found and placed on the bus. A fake sysfs tree is built in a
 * temporary folder, and `DiscoverSgDrives` must keep only the type-5 entries, sorted by address,
 * up to a cap, with one error for the surplus. `SgBackend` gives the found drives adapter and
 * target positions in the order they were found. `ChooseBackend` reports no adapters for settings
 * that name no drives.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "aspi/aspi_test_requests.h"
#include "platform/aspi/backend_choice.h"
#include "platform/aspi/sg_backend.h"
#include "support/registry_sandbox.h"

namespace {

namespace fs = std::filesystem;

// A sysfs tree as the kernel lays it out: class/scsi_generic/sgN/device links to the SCSI
// device's folder, which is named by its address and holds the device type.
class FakeSysfs {
 public:
  void Add(const std::string& sg, const std::string& address, int type) {
    // The device folder is named by its host:channel:target:lun address, which is what discovery
    // sorts by.
    const fs::path device = fs::path(Root()) / "devices" / "platform" / address;
    fs::create_directories(device);
    std::ofstream(device / "type") << type << "\n";
    const fs::path entry = fs::path(Root()) / "class" / "scsi_generic" / sg;
    fs::create_directories(entry);
    // The link is relative: three levels up from class/scsi_generic/sgN is the sys root, so
    // "device" resolves to devices/platform/<address>.
    fs::create_directory_symlink(fs::path("../../../devices/platform") / address, entry / "device");
  }
  std::string Root() const { return m_folder.Path() + "sys"; }

 private:
  testsupport::TempFolder m_folder;
};

std::vector<std::string> Names(const std::vector<aspi::SgDrive>& drives) {
  std::vector<std::string> names;
  for (const auto& drive : drives) names.push_back(drive.name);
  return names;
}

TEST(SgDiscovery, TakesCdDrivesInAddressOrder) {
  FakeSysfs sysfs;
  sysfs.Add("sg0", "0:0:0:0", 0);  // a disk
  sysfs.Add("sg1", "10:0:0:0", 5);
  sysfs.Add("sg2", "2:0:1:0", 5);
  sysfs.Add("sg3", "2:0:0:0", 5);
  sysfs.Add("sg4", "2:1:0:0", 5);
  sysfs.Add("sg5", "3:0:0:0", 8);  // a changer
  std::vector<std::string> errors;
  const auto drives = aspi::DiscoverSgDrives(sysfs.Root(), &errors);
  // Addresses are compared field by field as numbers. So "10:0:0:0" comes last, not before "2:…"
  // as text order would put it. Type 0 (disk) and type 8 (changer) are dropped.
  EXPECT_EQ(Names(drives), (std::vector<std::string>{"sg3", "sg2", "sg4", "sg1"}));
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(drives[3].host, 10);
}

TEST(SgDiscovery, KeepsAtMostTheBusPositions) {
  FakeSysfs sysfs;
  for (int i = 0; i < 52; ++i) sysfs.Add("sg" + std::to_string(i), std::to_string(i) + ":0:0:0", 5);
  std::vector<std::string> errors;
  const auto drives = aspi::DiscoverSgDrives(sysfs.Root(), &errors);
  // Of 52 drives, the first 49 by address (sg0 to sg48) are kept, and the overflow is reported as
  // a single error, not one per dropped drive.
  ASSERT_EQ(drives.size(), 49u);
  EXPECT_EQ(drives.back().name, "sg48");
  EXPECT_EQ(errors.size(), 1u);
}

TEST(SgDiscovery, FindsNothingInAMissingOrEmptyTree) {
  FakeSysfs sysfs;
  // Before any Add the root folder does not exist; a tree holding only a disk also yields nothing.
  // A null error list is accepted.
  EXPECT_TRUE(aspi::DiscoverSgDrives(sysfs.Root(), nullptr).empty());
  sysfs.Add("sg0", "0:0:0:0", 0);
  EXPECT_TRUE(aspi::DiscoverSgDrives(sysfs.Root(), nullptr).empty());
}

TEST(SgBackend, PositionsFollowDiscoveryOrderAndUnopenableNodesFindNoDevice) {
  FakeSysfs sysfs;
  // Nine drives sg90 to sg98 on host 4, targets 0 to 8. The node folder is empty, so no device
  // node can be opened.
  for (int i = 0; i < 9; ++i) sysfs.Add("sg9" + std::to_string(i), "4:0:" + std::to_string(i) + ":0", 5);
  testsupport::TempFolder noNodes;
  aspi::SgBackend bus(aspi::DiscoverSgDrives(sysfs.Root(), nullptr), noNodes.Path());
  EXPECT_EQ(aspi::SupportStatus(bus.SupportInfo()), aspi::kCompleted);
  EXPECT_EQ(aspi::SupportAdapterCount(bus.SupportInfo()), 2);
  int occupied = 0;
  for (int adapter = 0; adapter < aspi::kAdapters; ++adapter)
    for (int target = 0; target < aspi::kTargetsPerAdapter; ++target) {
      uint8_t type = 0;
      if (bus.DeviceType(adapter, target, &type) == aspi::kCompleted) {
        EXPECT_EQ(type, 5);
        // Positions fill in discovery order, seven per adapter by this check: seven on adapter 0
        // and two on adapter 1, hence an adapter count of 2.
        EXPECT_LT(adapter * 7 + target, 9);
        ++occupied;
      }
    }
  EXPECT_EQ(occupied, 9);
  aspitest::SentCommand inquiry(1, 1, {0x12, 0, 0, 0, 32, 0}, 36);
  // Position 1.1 holds the ninth drive, but its node cannot be opened, so the command finds no
  // device.
  EXPECT_EQ(inquiry.Send(bus), aspi::kNoDevice);
}

TEST(BackendChoice, SettingsWithoutDrivesGiveNoAdapters) {
  testsupport::TempFolder empty;
  for (const char* setting : {"none", "bogus", "sim:", "sim:Nosuch:/tmp"}) {
    auto backend = aspi::ChooseBackend(setting);
    EXPECT_EQ(aspi::SupportStatus(backend->SupportInfo()), aspi::kNoAdapters) << setting;
  }
  const std::string sg = "sg:" + empty.Path();
  EXPECT_EQ(aspi::SupportStatus(aspi::ChooseBackend(sg.c_str())->SupportInfo()), aspi::kNoAdapters);
}

}  // namespace
