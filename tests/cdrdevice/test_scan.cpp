/*
 * Tests how the device scans the simulated SCSI busses, selects a recorder and builds its
 * device-name list. Selection works by exact name, by list row, or by default when no name is
 * given. The Scan fixture installs a ScriptedBus for each test. AddDrive places an inquiry answer
 * at an adapter and target, init scans and selects, and SetCurrentDevice opens a row of the list.
 * The list is built by the first scan that runs and is handed out as a copy the caller deletes.
 * Models map to a family class and a list of speed factors, and the UPC, speed and minimum-size
 * calls are checked to send no bus command.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "cdrdevice/drive_families.h"
#include "cdrdevice/drive_doubles.h"
#include "cdrdevice/scripted_bus.h"

namespace {

using dravtest::ScriptedBus;
using dravtest::TestDevice;

class Scan : public ::testing::Test {
 protected:
  // Every test needs the scripted bus in place before any scan runs.
  void SetUp() override { ASSERT_TRUE(m_installed.Installed()); }
  // A null vendor and product means no drive is selected.
  std::string Selected() const { return m_device.m_vendorProduct ? m_device.m_vendorProduct : "none"; }
  // "no list" marks a failed GetDeviceList, as opposed to an empty list. The caller owns the
  // returned array and must delete it.
  std::vector<std::string> List() {
    platform::CStringArray* names = nullptr;
    std::vector<std::string> list;
    if (!m_device.GetDeviceList(&names)) return {"no list"};
    for (int i = 0; i < names->GetSize(); ++i) list.push_back(names->GetAt(i));
    delete names;
    return list;
  }

  ScriptedBus m_bus;
  // Declared after m_bus so the bus exists when the installer takes it, and outlived by it on
  // destruction.
  dravtest::InstalledBus m_installed{m_bus};
  TestDevice m_device;
};

// The names the scan reports: the 8-byte vendor field as given, then the product with its trailing
// blanks dropped.
const std::string kHP8100 = "HP      CD-Writer+ 8100";
const std::string kPhilips = "PHILIPS CDD2600";

// Adapter 2 is the last one holding a recorder, and target 1 is its lowest, so the Yamaha wins.
// The list runs in adapter, then target, order, and the disk drive is left out.
TEST_F(Scan, WithoutANameTheLastAdapterWithARecorderWinsAndItsLowestTarget) {
  m_bus.AddDrive(0, 3, "HP      ", "CD-Writer+ 8100 ");
  m_bus.AddDrive(2, 5, "PHILIPS ", "CDD2600         ");
  m_bus.AddDrive(2, 1, "YAMAHA  ", "CRW4416S        ");
  m_bus.AddDrive(4, 0, "SEAGATE ", "ST32550N        ");  // not a recorder
  EXPECT_EQ(m_device.init(nullptr), 1);
  EXPECT_EQ(Selected(), "YAMAHA  CRW4416S");
  EXPECT_EQ(m_device.Adapter(), 2);
  EXPECT_EQ(m_device.Target(), 1);
  EXPECT_STREQ(m_device.DisplayName(), "Yamaha CRW4416S");
  EXPECT_EQ(List(), (std::vector<std::string>{kHP8100, "YAMAHA  CRW4416S", kPhilips}));
}

// A trailing space makes the name match nothing, yet init still returns 1 and keeps the Philips.
// Rows -1 and 2 lie outside the two-row list and change nothing. Row 1 opens the HP as an HP 8100
// family drive.
TEST_F(Scan, NamesAreComparedExactlyAndAFailedScanKeepsTheDrive) {
  m_bus.AddDrive(0, 0, "PHILIPS ", "CDD2600         ");
  m_bus.AddDrive(1, 0, "HP      ", "CD-Writer+ 8100 ");
  std::string name = kPhilips;
  EXPECT_EQ(m_device.init(name.data()), 1);
  EXPECT_EQ(Selected(), kPhilips);
  dravik::CScsiCdr* philips = m_device.Drive();

  std::string longer = kPhilips + " ";
  EXPECT_EQ(m_device.init(longer.data()), 1) << "the previous drive survives";
  EXPECT_EQ(m_device.Drive(), philips);
  EXPECT_EQ(Selected(), kPhilips);

  EXPECT_EQ(m_device.SetCurrentDevice(-1), 0);
  EXPECT_EQ(m_device.SetCurrentDevice(2), 0);
  EXPECT_EQ(m_device.Drive(), philips);
  EXPECT_EQ(m_device.SetCurrentDevice(1), 1);
  EXPECT_EQ(Selected(), kHP8100);
  EXPECT_NE(dynamic_cast<dravik::CCdrHP8100*>(m_device.Drive()), nullptr);
}

// Recorders of one model share a name: a row of the list opens the recorder at that place of
// the scan, and the device knows its row unless a shared name chose it.
TEST_F(Scan, ARowOpensTheRecorderAtItsPlaceAmongRecordersOfOneName) {
  // Added out of order: the list follows adapter, then target, so row 0 is target 3 and row 1 is
  // target 5 on adapter 0.
  m_bus.AddDrive(0, 5, "HP      ", "CD-Writer+ 8100 ");
  m_bus.AddDrive(0, 3, "HP      ", "CD-Writer+ 8100 ");
  m_bus.AddDrive(1, 0, "PHILIPS ", "CDD2600         ");
  m_bus.AddDrive(2, 1, "HP      ", "CD-Writer+ 8100 ");
  ASSERT_EQ(m_device.init(nullptr), 1);
  ASSERT_EQ(List(), (std::vector<std::string>{kHP8100, kHP8100, kPhilips, kHP8100}));
  // With no name, the default pick is adapter 2's HP. Its name is shared by three rows, so no row
  // is reported.
  EXPECT_EQ(m_device.GetCurrentDevice(), -1) << "the HP on adapter 2, whose name three rows have";

  struct Case {
    int row;
    int adapter;
    int target;
    const std::string& name;
  };
  // Back and forth, so that each row is left for another before it is chosen again.
  const Case cases[] = {{1, 0, 5, kHP8100}, {0, 0, 3, kHP8100}, {3, 2, 1, kHP8100},
                        {2, 1, 0, kPhilips}, {1, 0, 5, kHP8100}, {3, 2, 1, kHP8100}, {0, 0, 3, kHP8100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    ASSERT_EQ(m_device.SetCurrentDevice(c.row), 1);
    EXPECT_EQ(m_device.Adapter(), c.adapter);
    EXPECT_EQ(m_device.Target(), c.target);
    EXPECT_EQ(Selected(), c.name);
    EXPECT_EQ(m_device.GetCurrentDevice(), c.row);
  }

  // A name picks as it always did; it tells the row only when no other recorder has it.
  std::string philips = kPhilips, hp = kHP8100;
  // The Philips name is unique and reports row 2. The HP name still picks adapter 2's drive and
  // reports no row.
  ASSERT_EQ(m_device.init(philips.data()), 1);
  EXPECT_EQ(m_device.GetCurrentDevice(), 2);
  ASSERT_EQ(m_device.init(hp.data()), 1);
  EXPECT_EQ(m_device.Adapter(), 2);
  EXPECT_EQ(m_device.Target(), 1);
  EXPECT_EQ(m_device.GetCurrentDevice(), -1);
}

// A recorder gone since the list was made: its row opens whichever recorder has its name.
TEST_F(Scan, ARowWhosePlaceChangedIsOpenedByItsName) {
  // After Clear only the HP at target 2 remains, so row 1's place in the scan is gone. It is
  // opened by name and still reports row 1, while the Philips row fails.
  m_bus.AddDrive(0, 1, "PHILIPS ", "CDD2600         ");
  m_bus.AddDrive(0, 2, "HP      ", "CD-Writer+ 8100 ");
  ASSERT_EQ(m_device.init(nullptr), 1);
  m_bus.Clear();
  m_bus.AddDrive(0, 2, "HP      ", "CD-Writer+ 8100 ");
  ASSERT_EQ(m_device.SetCurrentDevice(1), 1);
  EXPECT_EQ(Selected(), kHP8100);
  EXPECT_EQ(m_device.Target(), 2);
  EXPECT_EQ(m_device.GetCurrentDevice(), 1);
  EXPECT_EQ(m_device.SetCurrentDevice(0), 0) << "no PHILIPS left";
  EXPECT_EQ(m_device.GetCurrentDevice(), -1);
}

// Before any scan there is no list. The HP-only scan fixes the list, and the later Philips at
// target 2 is selected by default (2 is below 6) without being added.
TEST_F(Scan, TheListIsBuiltOnceAndHandedOutAsACopy) {
  EXPECT_EQ(List(), (std::vector<std::string>{"no list"})) << "no scan has run yet";
  m_bus.AddDrive(0, 6, "HP      ", "CD-Writer+ 8100 ");
  m_device.init(nullptr);
  m_bus.AddDrive(0, 2, "PHILIPS ", "CDD2600         ");
  m_device.init(nullptr);
  EXPECT_EQ(List(), (std::vector<std::string>{kHP8100})) << "recorders attached later do not appear";
  EXPECT_EQ(Selected(), kPhilips) << "but a scan still finds them";
}

// An empty bus fails init but still builds a list, which is empty rather than "no list". With no
// drive, getNumTrks gives -1.
TEST_F(Scan, NothingOnTheBussesGivesAnEmptyListAndNoDrive) {
  EXPECT_EQ(m_device.init(nullptr), 0);
  EXPECT_EQ(List(), std::vector<std::string>{});
  EXPECT_EQ(m_device.getNumTrks(), -1);
}

struct InquiryCase {
  const char* vendor;
  const char* product;
  uint32_t bytesMoved;
  const char* selected;
};

// A product matches when it begins with a known model name, so 7100X selects the 7100, but the
// shorter 710 does not. Vendors compare case-sensitively. Answers of 31 or 20 bytes stop short of
// the full 32-byte product field and select nothing.
TEST_F(Scan, MatchesInquiryBytesByTheBeginningOfVendorAndProduct) {
  const InquiryCase cases[] = {
      {"HP      ", "CD-Writer+ 7100 ", 32, "HP      CD-Writer+ 7100"},
      {"HP      ", "CD-Writer+ 7100X", 32, "HP      CD-Writer+ 7100"},
      {"HP      ", "CD-Writer+ 710  ", 32, "none"},
      {"Hp      ", "CD-Writer+ 7100 ", 32, "none"},
      {"HP      ", "CD-Writer+ 7100 ", 31, "none"},
      {"HP      ", "CD-Writer+ 7100 ", 20, "none"},
      {"PLEXTOR ", "CD-R   PX-R820T ", 32, "PLEXTOR CD-R   PX-R820T"},
      {"PLEXTOR ", "CD-R   PX-W8220T", 32, "PLEXTOR CD-R   PX-W8220T"},
      {"TAVORO  ", "DVDRW MODERN    ", 32, "none"},
  };
  for (const auto& c : cases) {
    m_bus.Clear();
    m_bus.AddDrive(0, 0, c.vendor, c.product, c.bytesMoved);
    // A fresh device for each case, so no earlier selection can carry over.
    TestDevice device;
    device.init(nullptr);
    EXPECT_EQ(std::string(device.m_vendorProduct ? device.m_vendorProduct : "none"), c.selected)
        << c.vendor << "|" << c.product << "| " << c.bytesMoved;
  }
}

// Every model under its device name: the family class and the speed factors it lists.
struct ModelCase {
  const char* vendor;
  const char* product;
  const char* displayName;
  const std::type_info& family;
  std::vector<int> speeds;
};

// Model i sits at adapter i / 6 and target i % 6. Index 7 (Yamaha CRW4260), for example, is at
// adapter 1, target 1.
TEST_F(Scan, EveryModelIsSelectedByItsDeviceNameWithItsFamilyAndLimits) {
  using namespace dravik;
  const std::vector<int> four{4, 2, 1}, two{2, 1}, eight{8, 4, 2, 1}, one{1};
  const ModelCase models[] = {
      {"PHILIPS ", "CDD2600", "Philips CDD2600", typeid(CCdrPhilips2600), two},
      {"CREATIVE", "CDR4210", "Creative  4210", typeid(CCdrCreative4210), one},
      {"HP      ", "CD-Writer 6020", "HP 6020", typeid(CCdrPhilips2600), two},
      {"HP      ", "CD-Writer+ 7100", "HP 7100", typeid(CCdrHP7100), two},
      {"PHILIPS ", "CDD3610 CD-R/RW", "Philips CDD3610", typeid(CCdrHP7100), two},
      {"PLEXTOR ", "CD-R   PX-R412C", "Plextor PXR412C", typeid(CCdrPlextor), four},
      {"HP      ", "CD-Writer+ 7200", "HP 7200", typeid(CCdrHP7100), two},
      {"YAMAHA  ", "CRW4260", "Yamaha CRW4260", typeid(CCdrYamaha), four},
      {"HP      ", "CD-Writer+ 8100", "HP 8100", typeid(CCdrHP8100), four},
      {"YAMAHA  ", "CDR400t", "Yamaha CDR400t", typeid(CCdrYamaha), four},
      {"YAMAHA  ", "CDR200t", "Yamaha CDR200t", typeid(CCdrYamaha), two},
      {"YAMAHA  ", "CDR400c", "Yamaha CDR400c", typeid(CCdrYamaha), four},
      {"YAMAHA  ", "CDR401c", "Yamaha CDR401c", typeid(CCdrYamaha), four},
      {"YAMAHA  ", "CDR401t", "Yamaha CDR401t", typeid(CCdrYamaha), four},
      {"YAMAHA  ", "CRW2260", "Yamaha CRW2260", typeid(CCdrYamaha), two},
      {"YAMAHA  ", "CRW4001", "Yamaha CRW4001", typeid(CCdrYamaha), four},
      {"YAMAHA  ", "CRW4261", "Yamaha CRW4261", typeid(CCdrYamaha), four},
      {"YAMAHA  ", "CRW2216E", "Yamaha CRW2216E", typeid(CCdrMMC), two},
      {"YAMAHA  ", "CRW2216S", "Yamaha CRW2216S", typeid(CCdrYamaha), two},
      {"YAMAHA  ", "CRW4216E", "Yamaha CRW4216E", typeid(CCdrMMC), four},
      {"YAMAHA  ", "CRW4216S", "Yamaha CRW4216S", typeid(CCdrYamaha), four},
      {"HP      ", "CD-Writer+ 8200", "HP 8200", typeid(CCdrHP8100), four},
      {"HP      ", "CD-Writer+ 7500", "HP 7500", typeid(CCdrHP8100), two},
      {"PLEXTOR ", "CD-R   PX-W4220T", "Plextor PX-W4220T", typeid(CCdrPlextor), four},
      {"PLEXTOR ", "CD-R   PX-R820T", "Plextor PX-R820T", typeid(CCdrPlextor), eight},
      {"PLEXTOR ", "CD-R   PX-W8220T", "Plextor PX-W8220T", typeid(CCdrPlextor), eight},
      {"YAMAHA  ", "CRW4416S", "Yamaha CRW4416S", typeid(CCdrYamaha), four},
      {"PHILIPS ", "PCA460RW", "Philips PCA460RW", typeid(CCdrHP8100), four},
      {"YAMAHA  ", "CRW4416E", "Yamaha CRW4416E", typeid(CCdrMMC), four},
      {"PHILIPS ", "OMNIWRITER26", "Philips Omniwriter26", typeid(CCdrYamaha), two},
  };
  // All 30 on the bus at once (adapters 0 to 4, targets 0 to 5), each picked by its name.
  for (size_t i = 0; i < std::size(models); ++i) {
    std::string product = models[i].product;
    // Padded to the 16-byte width of an inquiry product field.
    product.resize(16, ' ');
    m_bus.AddDrive(static_cast<int>(i / 6), static_cast<int>(i % 6), models[i].vendor, product);
  }
  ASSERT_EQ(std::size(models), 30u);
  for (size_t i = 0; i < std::size(models); ++i) {
    std::string name = std::string(models[i].vendor) + models[i].product;
    ASSERT_EQ(m_device.init(name.data()), 1) << name;
    EXPECT_EQ(Selected(), name);
    EXPECT_STREQ(m_device.DisplayName(), models[i].displayName);
    EXPECT_EQ(m_device.Adapter(), static_cast<int>(i / 6));
    EXPECT_EQ(m_device.Target(), static_cast<int>(i % 6));
    const auto& drive = *m_device.Drive();
    EXPECT_EQ(typeid(drive), models[i].family) << name;
    // Eight slots exceed the longest list of four, so the slot after the listed factors can be
    // checked to be left zero.
    int speeds[8] = {};
    EXPECT_NE(m_device.getAllWrtSpeeds(speeds), 0);
    EXPECT_EQ(std::vector<int>(speeds, speeds + models[i].speeds.size()), models[i].speeds) << name;
    EXPECT_EQ(speeds[models[i].speeds.size()], 0) << "no terminator and nothing more";
  }
  EXPECT_EQ(List().size(), 30u);
}

// The four-speed drive must fill all three of its factors, with no trace of the two-factor list
// before it.
TEST_F(Scan, ATwoSpeedModelLeavesNoMarkOnTheNextOne) {
  m_bus.AddDrive(0, 0, "YAMAHA  ", "CDR200t         ");
  m_bus.AddDrive(0, 1, "YAMAHA  ", "CRW4416S        ");
  std::string first = "YAMAHA  CDR200t", second = "YAMAHA  CRW4416S";
  int speeds[4] = {};
  m_device.init(first.data());
  m_device.getAllWrtSpeeds(speeds);
  EXPECT_EQ(speeds[0], 2);
  m_device.init(second.data());
  int more[4] = {};
  m_device.getAllWrtSpeeds(more);
  EXPECT_EQ(std::vector<int>(more, more + 4), (std::vector<int>{4, 2, 1, 0}));
}

TEST_F(Scan, OperationsWithoutACommandSendNone) {
  m_bus.AddDrive(0, 0, "HP      ", "CD-Writer+ 8100 ");
  m_bus.AddDrive(0, 1, "YAMAHA  ", "CRW4416S        ");
  struct Case {
    const char* name;
    int upc;
  } cases[] = {{"HP      CD-Writer+ 8100", 1}, {"YAMAHA  CRW4416S", 0}};
  for (const auto& c : cases) {
    std::string name = c.name;
    m_device.init(name.data());
    // Counted after init, so only commands sent by the calls below would show.
    const int before = m_bus.Commands();
    char upc[14] = {};
    EXPECT_EQ(m_device.readUPCCode(upc), c.upc) << c.name;
    EXPECT_EQ(m_device.setUPCcode("1234567890123"), c.upc) << c.name;
    // 5 is not a factor of either model, so it is refused without setting an error.
    EXPECT_EQ(m_device.setWrtSpeed(5), 0);
    EXPECT_EQ(m_device.getErrorInfo(), 0) << "a factor out of range sets no error";
    EXPECT_EQ(m_device.minWrtSize(), 58800u);
    EXPECT_EQ(m_bus.Commands(), before) << c.name;
  }
}

}  // namespace
