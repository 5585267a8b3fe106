#pragma once
// The application's profile in the registry, as the application class of the framework offers
// it: values live under HKEY_CURRENT_USER\Software\<company>\<application>\<section>. Integers
// are stored as DWORDs, texts as strings, binary blocks as binary values.
//
// Sections and entries are plain C strings because null carries meaning for the writers (a null
// entry deletes the section, a null text deletes the entry), as it does for the framework's.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CAppProfile {
 public:
  CAppProfile(std::string company, std::string application);

  // The program's own profile: company "Tavoro Audio", application "Tavoro MusicPlayer".
  static CAppProfile& Program();

  // The value, or defaultValue when it is missing or not a DWORD.
  int GetProfileInt(const char* section, const char* entry, int defaultValue) const;
  // The text, or defaultValue (null: empty) when it is missing or not a string.
  std::string GetProfileString(const char* section, const char* entry, const char* defaultValue = "") const;
  // True with the bytes when the value exists as a binary value.
  bool GetProfileBinary(const char* section, const char* entry, std::vector<uint8_t>& data) const;

  bool WriteProfileInt(const char* section, const char* entry, int value);
  // A string entry as the store keeps it, before it is read into the code page (whose letters it
  // may lack); nothing when it is missing or not a string.
  std::optional<std::string> GetProfileStoredString(const char* section, const char* entry) const;

  // A null entry deletes the whole section, a null text deletes the entry.
  bool WriteProfileString(const char* section, const char* entry, const char* text);
  bool WriteProfileBinary(const char* section, const char* entry, const uint8_t* data, size_t length);

  // The writers above, followed, when flush is set and the write succeeded, by a flush of the
  // section's key to disk. False when the write or the asked-for flush failed.
  bool WriteProfileIntFlush(const char* section, const char* entry, int value, bool flush);
  bool WriteProfileStringFlush(const char* section, const char* entry, const char* text, bool flush);
  // Writes a text GetProfileStoredString gave back as it was stored.
  bool WriteProfileStoredStringFlush(const char* section, const char* entry, const std::string& stored, bool flush);

  // "Software\<company>\<application>\<section>".
  std::string SectionKeyPath(const char* section) const;

 private:
  bool FlushUserRoot() const;

  std::string m_company;
  std::string m_application;
};
