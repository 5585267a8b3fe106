#pragma once
// The registry: a tree of keys holding typed values (string, DWORD, binary) under three roots,
// kept in one text file per root in the settings folder ($TAVORO_REGISTRY_DIR, else
// $XDG_CONFIG_HOME/tavoro/, else ~/.config/tavoro/).
//
// Key paths separate their names with backslashes ("Software\Tavoro Audio"). Key and value names
// are compared without regard to case and keep the spelling they were created with. The empty
// value name is the key's default value.
//
// Writes are cached in the process and reach the file at a flush (RegistryKey::Flush,
// FlushRegistryStore), at CloseRegistryStore and at exit; a program with an event loop flushes
// soon after each burst of writes (SetRegistryPendingListener), so that a killed process keeps
// what it wrote before. A flush writes a temporary file, syncs it and renames it over
// the old one under a lock that every process takes, merging what others flushed meanwhile, so
// that no process loses another's values. A store file that cannot be read is moved aside (never
// overwritten), reported once on standard error, and the store starts empty.
//
// Every function may be called from any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class RegistryRoot { CurrentUser, LocalMachine, ClassesRoot };

enum class RegistryType { String, Dword, Binary };

struct RegistryValue {
  RegistryType type = RegistryType::String;
  std::string text;            // String
  uint32_t dword = 0;          // Dword
  std::vector<uint8_t> bytes;  // Binary

  static RegistryValue String(std::string text);
  static RegistryValue Dword(uint32_t value);
  static RegistryValue Binary(std::vector<uint8_t> bytes);
  bool operator==(const RegistryValue&) const = default;
};

// An open key: the root and the path of a key that existed or was created when it was opened.
// Deleting the key through another handle leaves this one pointing at nothing; its reads then
// find nothing and its writes create the key again.
class RegistryKey {
 public:
  // The existing key, or nothing when it does not exist or the path is malformed (an empty
  // name between separators). The empty path is the root itself.
  static std::optional<RegistryKey> Open(RegistryRoot root, std::string_view path);
  // The key, created with its missing parents when needed; nothing for a malformed path.
  static std::optional<RegistryKey> Create(RegistryRoot root, std::string_view path);
  // Deletes the key with all its values and subkeys; false when it did not exist.
  static bool Delete(RegistryRoot root, std::string_view path);

  std::optional<RegistryKey> OpenSubKey(std::string_view path) const;
  std::optional<RegistryKey> CreateSubKey(std::string_view path) const;

  std::optional<RegistryValue> QueryValue(std::string_view name) const;
  // Typed reads: nothing when the value is missing or has another type.
  std::optional<std::string> QueryString(std::string_view name) const;
  std::optional<uint32_t> QueryDword(std::string_view name) const;
  std::optional<std::vector<uint8_t>> QueryBinary(std::string_view name) const;

  // A text that reads as the value stored already (a value read and written back unchanged)
  // leaves the stored text as it is, letters the code page lacks included.
  bool SetValue(std::string_view name, const RegistryValue& value) const;
  bool SetString(std::string_view name, std::string text) const { return SetValue(name, RegistryValue::String(std::move(text))); }
  bool SetDword(std::string_view name, uint32_t value) const { return SetValue(name, RegistryValue::Dword(value)); }
  bool SetBinary(std::string_view name, std::vector<uint8_t> bytes) const { return SetValue(name, RegistryValue::Binary(std::move(bytes))); }
  // A string value's text as the store keeps it, and a write of such a text as it is: for a
  // caller that moves a value it did not change to another name, whose letters the code page
  // may lack (QueryString reads them as '?', StoredTextReadsWhole tells).
  std::optional<std::string> QueryStoredString(std::string_view name) const;
  bool SetStoredString(std::string_view name, const std::string& stored) const;
  // False when the value did not exist.
  bool DeleteValue(std::string_view name) const;

  std::vector<std::string> SubKeyNames() const;
  std::vector<std::string> ValueNames() const;

  // Writes the root's file to disk now (RegFlushKey). False when it could not be written.
  bool Flush() const;

  RegistryRoot Root() const { return m_root; }
  // The path as stored, names separated by backslashes.
  const std::string& Path() const { return m_path; }

 private:
  RegistryKey(RegistryRoot root, std::string path) : m_root(root), m_path(std::move(path)) {}
  RegistryRoot m_root;
  std::string m_path;
};

// What a flush of the store did: every file written, or the first that could not be and why.
struct RegistryFlushResult {
  bool written = true;
  std::string failedPath;  // the store file not written, or what stands in its lock file's place
  int error = 0;           // the system's reason (an errno value)
  explicit operator bool() const { return written; }
};

// Writes what this process changed in every open store file. A file that cannot be written keeps
// its changes pending for the next flush.
[[nodiscard]] RegistryFlushResult FlushRegistryStore();

// Called, on the writing thread and without the store's lock held, when a write leaves changes
// waiting for a flush and no flush of the whole store was arranged since; null for none. It
// returns true when it arranged a flush (FlushRegistryStore), false when it could not (the next
// write calls it again). It must not wait for the store.
using RegistryPendingListener = bool (*)();
void SetRegistryPendingListener(RegistryPendingListener listener);

// Flushes what is pending and closes the store files; the next use opens them again from the
// settings folder as the environment names it then.
void CloseRegistryStore();

// The folder that holds the store files now, with a trailing separator.
std::string RegistryStoreFolder();

}  // namespace platform
