// Finding recorders on the buses and choosing the current one.
#include <cstdio>
#include <cstring>
#include <memory>

#include "cdrdevice/cdr_device.h"
#include "cdrdevice/drive_factory.h"
#include "cdrdevice/drive_families.h"
#include "cdrdevice/model_table.h"

namespace {

// The device name of a row: its vendor field, trailing blanks included, and its product.
void FormDeviceName(int row, char (&name)[dravik::kNameSlotBytes]) {
  const dravik::ModelRow* model = dravik::ModelAt(row);
  std::snprintf(name, sizeof name, "%s%s", model->vendor, model->product);
}

// The drive object that scans: it stands for no position of its own.
std::unique_ptr<dravik::CScsiCdr> MakeScanObject() {
  return std::make_unique<dravik::CCdrPhilips2600>(dravik::kNoPosition, dravik::kNoPosition);
}

bool ScanBusy(dravik::CScsiCdr* drive) { return drive && drive->IsWaiting(); }

// INQUIRY of targets 0 to 6 of an adapter in turn; found (target, row) is called for every
// supported recorder until it returns true.
template <typename Found>
void ScanAdapter(dravik::CScsiCdr& scan, unsigned char adapter, Found found) {
  for (unsigned char target = 0; target < aspi::kTargetsPerAdapter; ++target) {
    unsigned short row = 0;
    unsigned char foundAdapter = adapter, foundTarget = target;
    if (scan.InquiryDevice(&row, &foundAdapter, &foundTarget) && found(foundTarget, row)) return;
  }
}

}  // namespace

int CCDRDEVICE::init(char* name) {
  if (ScanBusy(m_drive)) return 0;
  initCDR(name);
  return m_drive ? 1 : 0;
}

int CCDRDEVICE::GetDeviceList(platform::CStringArray** out) {
  if (!m_deviceNames || !out) return 0;
  auto* copy = new platform::CStringArray;
  for (int i = 0; i < m_deviceNames->GetSize(); ++i) copy->Add(m_deviceNames->GetAt(i));
  *out = copy;
  return 1;
}

int CCDRDEVICE::SetCurrentDevice(int index) {
  if (!m_deviceNames || index < 0 || index >= m_deviceNames->GetSize() || ScanBusy(m_drive)) return 0;
  const std::string name = m_deviceNames->GetAt(index);
  Clear();
  return initListedCDR(index, name.c_str());
}

int CCDRDEVICE::GetCurrentDevice() { return m_drive ? m_deviceIndex : -1; }

void CCDRDEVICE::Clear() {
  delete m_drive;
  m_drive = nullptr;
  delete[] m_displayName;
  m_displayName = nullptr;
  delete[] m_vendorProduct;
  m_vendorProduct = nullptr;
  m_deviceIndex = -1;
}

void CCDRDEVICE::BuildDeviceNameList() {
  if (m_deviceNames) return;
  m_deviceNames = new platform::CStringArray;
  auto scan = MakeScanObject();
  for (unsigned char adapter = 0; adapter < aspi::kAdapters; ++adapter) {
    ScanAdapter(*scan, adapter, [&](unsigned char, int row) {
      char name[dravik::kNameSlotBytes];
      FormDeviceName(row, name);
      m_deviceNames->Add(name);
      return false;
    });
  }
}

int CCDRDEVICE::initCDR(const char* name) {
  // Deleting or replacing the drive from inside one of its commands would pull it from under it.
  if (ScanBusy(m_drive)) return 0;
  auto scan = MakeScanObject();
  if (!scan->AspiReady()) return 0;
  BuildDeviceNameList();
  int result = 0;
  bool taken = false;
  for (unsigned char adapter = 0; adapter < aspi::kAdapters; ++adapter) {
    int takenRow = -1;
    unsigned char takenTarget = 0;
    ScanAdapter(*scan, adapter, [&](unsigned char target, int row) {
      char formed[dravik::kNameSlotBytes];
      FormDeviceName(row, formed);
      if (name && std::strcmp(name, formed) != 0) return false;
      takenRow = row;
      takenTarget = target;
      return true;
    });
    // A recorder taken on a later adapter replaces one taken on an earlier adapter.
    if (takenRow >= 0) {
      m_hostAdapter = adapter;
      m_target = takenTarget;
      result = CreateCDRDevice(takenRow);
      taken = true;
    }
  }
  // A name is no row when several recorders have it.
  if (taken) m_deviceIndex = m_vendorProduct && m_deviceNames ? m_deviceNames->UniqueIndexOf(m_vendorProduct) : -1;
  return result;
}

int CCDRDEVICE::initListedCDR(int index, const char* name) {
  auto scan = MakeScanObject();
  if (!scan->AspiReady()) return 0;
  int seen = 0;
  for (unsigned char adapter = 0; adapter < aspi::kAdapters; ++adapter) {
    int takenRow = -1;
    unsigned char takenTarget = 0;
    ScanAdapter(*scan, adapter, [&](unsigned char target, int row) {
      if (seen++ != index) return false;
      takenRow = row;
      takenTarget = target;
      return true;
    });
    if (takenRow < 0) continue;
    char formed[dravik::kNameSlotBytes];
    FormDeviceName(takenRow, formed);
    if (std::strcmp(name, formed) != 0) break;
    m_hostAdapter = adapter;
    m_target = takenTarget;
    if (!CreateCDRDevice(takenRow)) return 0;
    m_deviceIndex = index;
    return 1;
  }
  // The buses changed since the list was made: the name alone chooses.
  return initCDR(name);
}

int CCDRDEVICE::CreateCDRDevice(int model) {
  for (char** slot : {&m_displayName, &m_vendorProduct}) {
    if (*slot)
      std::memset(*slot, 0, dravik::kNameSlotBytes);
    else
      *slot = new (std::nothrow) char[dravik::kNameSlotBytes]();
    if (!*slot) return 0;
  }
  delete m_drive;
  m_drive = nullptr;
  const dravik::ModelRow* row = dravik::ModelAt(model);
  if (!row) return 0;
  std::snprintf(m_displayName, dravik::kNameSlotBytes, "%s", row->displayName);
  std::snprintf(m_vendorProduct, dravik::kNameSlotBytes, "%s%s", row->vendor, row->product);
  m_drive = dravik::CreateDriveForRow(model, m_hostAdapter, m_target).release();
  return m_drive ? 1 : 0;
}
