/*
 * Reads and writes values under the current user's registry key for one company and application,
 * with one subkey per section. Readers only open keys, so a read never creates one, while writers
 * create the section key as needed. The Flush variants flush the user root only after a successful
 * write.
 */
#include "foundation/app_profile.h"

#include "platform/registry.h"

using platform::RegistryKey;
using platform::RegistryRoot;

namespace {

// Null and empty sections both count as unusable. Every public reader and writer checks this first
// and returns its default, nothing or false.
bool Usable(const char* section) { return section != nullptr && *section != '\0'; }

}  // namespace

CAppProfile::CAppProfile(std::string company, std::string application)
    : m_company(std::move(company)), m_application(std::move(application)) {}

CAppProfile& CAppProfile::Program() {
  // The profile is built once, on the first call, and shared by every caller afterwards.
  static CAppProfile profile("Tavoro Audio", "Tavoro MusicPlayer");
  return profile;
}

// A null section gives a path that ends in the application name and a backslash.
std::string CAppProfile::SectionKeyPath(const char* section) const {
  return "Software\\" + m_company + "\\" + m_application + "\\" + (section ? section : "");
}

int CAppProfile::GetProfileInt(const char* section, const char* entry, int defaultValue) const {
  if (!Usable(section) || !entry) return defaultValue;
  auto key = RegistryKey::Open(RegistryRoot::CurrentUser, SectionKeyPath(section));
  if (!key) return defaultValue;
  auto value = key->QueryDword(entry);
  // The DWORD is cast back to int, so 0xFFFFFFFF reads as -1, the value WriteProfileInt stores for
  // -1.
  return value ? static_cast<int>(*value) : defaultValue;
}

std::string CAppProfile::GetProfileString(const char* section, const char* entry, const char* defaultValue) const {
  std::string fallback = defaultValue ? defaultValue : "";
  if (!Usable(section) || !entry) return fallback;
  auto key = RegistryKey::Open(RegistryRoot::CurrentUser, SectionKeyPath(section));
  if (!key) return fallback;
  return key->QueryString(entry).value_or(std::move(fallback));
}

std::optional<std::string> CAppProfile::GetProfileStoredString(const char* section, const char* entry) const {
  if (!Usable(section) || !entry) return std::nullopt;
  auto key = RegistryKey::Open(RegistryRoot::CurrentUser, SectionKeyPath(section));
  return key ? key->QueryStoredString(entry) : std::nullopt;
}

bool CAppProfile::GetProfileBinary(const char* section, const char* entry, std::vector<uint8_t>& data) const {
  if (!Usable(section) || !entry) return false;
  auto key = RegistryKey::Open(RegistryRoot::CurrentUser, SectionKeyPath(section));
  if (!key) return false;
  auto value = key->QueryBinary(entry);
  if (!value) return false;
  data = std::move(*value);
  return true;
}

bool CAppProfile::WriteProfileInt(const char* section, const char* entry, int value) {
  if (!Usable(section) || !entry) return false;
  auto key = RegistryKey::Create(RegistryRoot::CurrentUser, SectionKeyPath(section));
  return key && key->SetDword(entry, static_cast<uint32_t>(value));
}

bool CAppProfile::WriteProfileString(const char* section, const char* entry, const char* text) {
  if (!Usable(section)) return false;
  if (!entry) {
    // The result of the deletion is ignored, so the call reports success whether or not the
    // section existed.
    RegistryKey::Delete(RegistryRoot::CurrentUser, SectionKeyPath(section));
    return true;  // a section that is already gone is deleted
  }
  if (!text) {
    // The key is opened, not created, so deleting an entry of a missing section creates nothing.
    auto key = RegistryKey::Open(RegistryRoot::CurrentUser, SectionKeyPath(section));
    if (key) key->DeleteValue(entry);
    return true;
  }
  auto key = RegistryKey::Create(RegistryRoot::CurrentUser, SectionKeyPath(section));
  return key && key->SetString(entry, text);
}

bool CAppProfile::WriteProfileBinary(const char* section, const char* entry, const uint8_t* data, size_t length) {
  // Null data is accepted only with length 0, which stores an empty binary value.
  if (!Usable(section) || !entry || (!data && length > 0)) return false;
  auto key = RegistryKey::Create(RegistryRoot::CurrentUser, SectionKeyPath(section));
  return key && key->SetBinary(entry, std::vector<uint8_t>(data, data + length));
}

bool CAppProfile::FlushUserRoot() const {
  // The whole user root lives in one file, so flushing it flushes the section, and works as
  // well after the section was deleted.
  auto root = RegistryKey::Open(RegistryRoot::CurrentUser, "");
  return root && root->Flush();
}

bool CAppProfile::WriteProfileIntFlush(const char* section, const char* entry, int value, bool flush) {
  // A failed write skips the flush and returns false. With flush unset, only the write's result
  // counts.
  if (!WriteProfileInt(section, entry, value)) return false;
  return !flush || FlushUserRoot();
}

bool CAppProfile::WriteProfileStringFlush(const char* section, const char* entry, const char* text, bool flush) {
  if (!WriteProfileString(section, entry, text)) return false;
  return !flush || FlushUserRoot();
}

bool CAppProfile::WriteProfileStoredStringFlush(const char* section, const char* entry, const std::string& stored, bool flush) {
  // The stored form goes unchanged through SetStoredString and is then flushed like the other
  // writers.
  if (!Usable(section) || !entry) return false;
  auto key = RegistryKey::Create(RegistryRoot::CurrentUser, SectionKeyPath(section));
  if (!key || !key->SetStoredString(entry, stored)) return false;
  return !flush || FlushUserRoot();
}
