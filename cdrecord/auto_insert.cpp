// The recorder over the device library: the Auto Insert Notification of the recorder's model,
// in the registry store's HKEY_LOCAL_MACHINE "Enum\SCSI\", one key per device model with one
// subkey per instance.

#include <algorithm>

#include "cdrdevice/cdr_device.h"
#include "cdrecord/aspi_cd_recorder.h"
#include "platform/ascii_case.h"
#include "platform/registry.h"

namespace cdrecord {

namespace {

// Opened under HKEY_LOCAL_MACHINE; each subkey names a device model, and each model key holds one
// subkey per instance.
constexpr const char* kScsiEnumKey = "Enum\\SCSI";
constexpr const char* kAutoInsertValue = "AutoInsertNotification";
// Subkeys and values looked at in one key.
constexpr size_t kMaxNames = 255;

// "PHILIPS CDD2600" as the key names write it: PHILIPS_CDD2600.
std::string ModelKeyText(std::string name) {
  // Blanks become underscores and every other character becomes uppercase ASCII, e.g. "Philips
  // cdd2600" becomes "PHILIPS_CDD2600".
  for (char& c : name) c = c == ' ' ? '_' : platform::ToUpperAscii(c);
  return name;
}

std::vector<std::string> FirstNames(std::vector<std::string> names) {
  // Names past the first kMaxNames are dropped and never searched.
  if (names.size() > kMaxNames) names.resize(kMaxNames);
  return names;
}

bool IsAutoInsertValueOn(const platform::RegistryKey& instance) {
  const std::optional<std::vector<uint8_t>> value = instance.QueryBinary(kAutoInsertValue);
  if (!value) return false;
  // A missing value reads as off. Otherwise it is on when either of the first two bytes is 1: {1}
  // and {0,1} are on, while {} and {0,0} are off.
  return (!value->empty() && (*value)[0] == 1) || (value->size() > 1 && (*value)[1] == 1);
}

bool SetAutoInsertValue(const platform::RegistryKey& instance, uint8_t on) {
  // The value name is matched ignoring case, so the write reuses the spelling already stored; an
  // instance without the value is left untouched and gives false.
  for (const auto& name : FirstNames(instance.ValueNames())) {
    if (!platform::EqualsIgnoringAsciiCase(name, kAutoInsertValue)) continue;
    const bool set = instance.SetBinary(name, {on});
    // Flushed whether or not the write succeeded.
    instance.Flush();
    return set;
  }
  return false;
}

}  // namespace

bool CAspiCDRecorder::SearchAutoInsert(bool switchOff) {
  std::string name;
  GetDeviceName(name);
  // With no device name there is nothing to match a model key against.
  if (name.empty()) return false;
  const std::string model = ModelKeyText(name);
  const std::optional<platform::RegistryKey> scsi = platform::RegistryKey::Open(platform::RegistryRoot::LocalMachine, kScsiEnumKey);
  if (!scsi) return false;
  const std::vector<std::string> models = FirstNames(scsi->SubKeyNames());
  // A substring match picks the first model key that contains the model text, e.g.
  // "CDROM_PHILIPS_CDD2600" matches "PHILIPS_CDD2600". Later matching keys are ignored.
  const auto found = std::find_if(models.begin(), models.end(), [&](const std::string& key) { return key.find(model) != std::string::npos; });
  if (found == models.end()) return false;
  const std::optional<platform::RegistryKey> modelKey = scsi->OpenSubKey(*found);
  if (!modelKey) return false;
  bool result = false;
  for (const auto& instanceName : FirstNames(modelKey->SubKeyNames())) {
    const std::optional<platform::RegistryKey> instance = modelKey->OpenSubKey(instanceName);
    if (!instance) continue;
    // When querying, the first instance found on answers true at once.
    if (!switchOff && IsAutoInsertValueOn(*instance)) return true;
    // When switching off, every instance is tried, and the result is true if any of them was set.
    if (switchOff && SetAutoInsertValue(*instance, 0)) result = true;
  }
  // In query mode this stays false, since any instance that is on returns earlier.
  return result;
}

bool CAspiCDRecorder::IsAutoInsertOn() { return SearchAutoInsert(false); }

bool CAspiCDRecorder::DisableAutoInsert() { return SearchAutoInsert(true); }

}  // namespace cdrecord
