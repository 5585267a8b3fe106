#include "platform/registry.h"

#include <array>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <utility>

#include "platform/ansi_text.h"
#include "platform/environment_folder.h"
#include "platform/file_system.h"
#include "platform/mutex.h"
#include "platform/registry_file.h"
#include "platform/registry_names.h"

namespace platform {

namespace {

const char* RootFileName(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::CurrentUser: return "HKEY_CURRENT_USER.ini";
    case RegistryRoot::LocalMachine: return "HKEY_LOCAL_MACHINE.ini";
    case RegistryRoot::ClassesRoot: return "HKEY_CLASSES_ROOT.ini";
  }
  return "HKEY_CURRENT_USER.ini";
}

std::string StoreFolderFromEnvironment() {
  if (auto dir = FolderFromEnvironment("TAVORO_REGISTRY_DIR", FolderPathRule::kAny)) return *dir;
  if (auto config = FolderFromEnvironment("XDG_CONFIG_HOME", FolderPathRule::kAny)) return *config + "tavoro/";
  return UserHomeFolder().value_or("./") + ".config/tavoro/";
}

// The open store files, one per root, opened on first use.
class Store {
 public:
  Mutex& Lock() RETURN_CAPABILITY(m_lock) { return m_lock; }

  RegistryFile& File(RegistryRoot root) REQUIRES(m_lock) {
    auto& file = m_files[static_cast<size_t>(root)];
    if (!file) {
      if (m_folder.empty()) {
        m_folder = StoreFolderFromEnvironment();
        CreateFolderTree(m_folder);
      }
      file = std::make_unique<RegistryFile>(m_folder + RootFileName(root));
      // Pending writes reach the files at exit. Registered after Qt's settings have set up their
      // own process-wide state, this runs before that state is torn down.
      static const bool closesAtExit = std::atexit(CloseRegistryStore) == 0;
      (void)closesAtExit;
    }
    return *file;
  }

  void Close() {
    MutexLock guard(m_lock);
    for (auto& file : m_files) file.reset();
    m_folder.clear();
    m_told = false;
  }

  // After a write: true when the listener is to hear of it (the first write since the store was
  // last flushed whole).
  bool NoteWrite() REQUIRES(m_lock) { return !std::exchange(m_told, true); }

  // The listener arranged no flush: the next write tells it again.
  void ForgetTold() {
    MutexLock guard(m_lock);
    m_told = false;
  }

  RegistryFlushResult FlushAll() {
    MutexLock guard(m_lock);
    RegistryFlushResult first;
    for (auto& file : m_files) {
      if (!file || !file->HasPending()) continue;
      RegistryFlushResult result = file->Sync();
      if (first.written) first = std::move(result);
    }
    m_told = false;
    return first;
  }

  std::string Folder() {
    MutexLock guard(m_lock);
    return m_folder.empty() ? StoreFolderFromEnvironment() : m_folder;
  }

 private:
  Mutex m_lock;
  std::string m_folder GUARDED_BY(m_lock);  // empty while no file is open
  std::array<std::unique_ptr<RegistryFile>, 3> m_files GUARDED_BY(m_lock);
  bool m_told GUARDED_BY(m_lock) = false;  // the listener heard of writes not yet flushed
};

std::atomic<RegistryPendingListener> g_pendingListener{nullptr};

Store& TheStore();

// Tells the listener, once the store's lock is let go, that writes wait for a flush.
void TellOfWrite(bool tell) {
  if (!tell) return;
  RegistryPendingListener listener = g_pendingListener.load();
  if (!listener || !listener()) TheStore().ForgetTold();
}

// Never destroyed: threads that outlive main may still use it, and exit closes it explicitly.
Store& TheStore() {
  static Store* store = new Store;
  return *store;
}

// Finds the stored spelling of name among the stored names, without regard to case.
std::optional<std::string> FindStored(const std::vector<std::string>& stored, std::string_view name,
                                      std::string (*decode)(const std::string&)) {
  for (const std::string& candidate : stored)
    if (SameRegistryName(decode(candidate), name)) return candidate;
  return std::nullopt;
}

std::string JoinGroup(const std::string& group, const std::string& child) {
  return group.empty() ? child : group + "/" + child;
}

// Maps a key path onto the file's group, following stored spellings. With create, missing keys
// are made (each marked so that it exists while empty); without, a missing key gives nothing.
// Called with the store lock held.
std::optional<std::string> ResolveKey(RegistryFile& file, std::string_view path, bool create) {
  auto names = SplitKeyPath(path);
  if (!names) return std::nullopt;
  std::string group;
  for (const std::string& name : *names) {
    auto stored = FindStored(file.ChildGroups(group), name, DecodeKeyName);
    if (stored) {
      group = JoinGroup(group, *stored);
      continue;
    }
    if (!create) return std::nullopt;
    group = JoinGroup(group, EncodeKeyName(name));
    file.Set(JoinGroup(group, kKeyMarker), "");
  }
  return group;
}

std::optional<std::string> ResolveValue(RegistryFile& file, const std::string& group, std::string_view name) {
  std::vector<std::string> stored = file.ChildKeys(group);
  std::erase(stored, std::string(kKeyMarker));
  return FindStored(stored, name, DecodeValueName);
}

// The stored spelling of the path's names, joined by backslashes.
std::string StoredPath(const std::string& group) {
  std::string path;
  size_t start = 0;
  while (start < group.size()) {
    size_t end = group.find('/', start);
    if (end == std::string::npos) end = group.size();
    if (!path.empty()) path += '\\';
    path += DecodeKeyName(group.substr(start, end - start));
    start = end + 1;
  }
  return path;
}

std::string ChildPath(const std::string& parent, std::string_view child) {
  if (parent.empty()) return std::string(child);
  if (child.empty()) return parent;
  return parent + "\\" + std::string(child);
}

// The decoded names of a key's subkeys (keys true) or values.
std::vector<std::string> ChildNames(RegistryRoot root, const std::string& path, bool keys) {
  Store& store = TheStore();
  MutexLock guard(store.Lock());
  RegistryFile& file = store.File(root);
  std::vector<std::string> names;
  auto group = ResolveKey(file, path, false);
  if (!group) return names;
  for (const std::string& stored : keys ? file.ChildGroups(*group) : file.ChildKeys(*group)) {
    if (keys)
      names.push_back(DecodeKeyName(stored));
    else if (stored != kKeyMarker)
      names.push_back(DecodeValueName(stored));
  }
  return names;
}

// A value as the file keeps it, its text not yet read into the code page.
std::optional<RegistryValue> QueryStoredValue(RegistryRoot root, const std::string& path, std::string_view name) {
  Store& store = TheStore();
  MutexLock guard(store.Lock());
  RegistryFile& file = store.File(root);
  auto group = ResolveKey(file, path, false);
  if (!group) return std::nullopt;
  auto stored = ResolveValue(file, *group, name);
  if (!stored) return std::nullopt;
  auto text = file.Get(JoinGroup(*group, *stored));
  if (!text) return std::nullopt;
  return DecodeRegistryValue(*text);
}

// Writes value as the file is to keep it. With readAs, a stored text that reads as *readAs
// stays: it says the same and may hold letters the code page lacks.
bool SetStoredValue(RegistryRoot root, const std::string& path, std::string_view name, const RegistryValue& value,
                    const std::string* readAs) {
  Store& store = TheStore();
  bool tell = false;
  {
    MutexLock guard(store.Lock());
    RegistryFile& file = store.File(root);
    auto group = ResolveKey(file, path, true);
    if (!group) return false;
    std::optional<std::string> known = ResolveValue(file, *group, name);
    std::string stored = known.value_or(EncodeValueName(name));
    if (readAs && known) {
      const auto current = file.Get(JoinGroup(*group, stored));
      const std::optional<RegistryValue> held = current ? DecodeRegistryValue(*current) : std::nullopt;
      if (held && held->type == RegistryType::String && StoredTextToAnsi(held->text) == *readAs) return true;
    }
    file.Set(JoinGroup(*group, stored), EncodeRegistryValue(value));
    tell = store.NoteWrite();
  }
  TellOfWrite(tell);
  return true;
}

}  // namespace

RegistryValue RegistryValue::String(std::string text) {
  RegistryValue value;
  value.type = RegistryType::String;
  value.text = std::move(text);
  return value;
}

RegistryValue RegistryValue::Dword(uint32_t number) {
  RegistryValue value;
  value.type = RegistryType::Dword;
  value.dword = number;
  return value;
}

RegistryValue RegistryValue::Binary(std::vector<uint8_t> bytes) {
  RegistryValue value;
  value.type = RegistryType::Binary;
  value.bytes = std::move(bytes);
  return value;
}

std::optional<RegistryKey> RegistryKey::Open(RegistryRoot root, std::string_view path) {
  Store& store = TheStore();
  MutexLock guard(store.Lock());
  auto group = ResolveKey(store.File(root), path, false);
  if (!group) return std::nullopt;
  return RegistryKey(root, StoredPath(*group));
}

std::optional<RegistryKey> RegistryKey::Create(RegistryRoot root, std::string_view path) {
  Store& store = TheStore();
  bool tell = false;
  std::optional<std::string> group;
  {
    MutexLock guard(store.Lock());
    RegistryFile& file = store.File(root);
    group = ResolveKey(file, path, true);
    // Only a key that was made leaves something to write.
    tell = file.HasPending() && store.NoteWrite();
  }
  TellOfWrite(tell);
  if (!group) return std::nullopt;
  return RegistryKey(root, StoredPath(*group));
}

bool RegistryKey::Delete(RegistryRoot root, std::string_view path) {
  Store& store = TheStore();
  bool tell = false;
  {
    MutexLock guard(store.Lock());
    RegistryFile& file = store.File(root);
    auto group = ResolveKey(file, path, false);
    if (!group || group->empty()) return false;  // the root itself stays
    file.RemoveGroup(*group);
    tell = store.NoteWrite();
  }
  TellOfWrite(tell);
  return true;
}

std::optional<RegistryKey> RegistryKey::OpenSubKey(std::string_view path) const {
  return Open(m_root, ChildPath(m_path, path));
}

std::optional<RegistryKey> RegistryKey::CreateSubKey(std::string_view path) const {
  return Create(m_root, ChildPath(m_path, path));
}

std::optional<RegistryValue> RegistryKey::QueryValue(std::string_view name) const {
  std::optional<RegistryValue> value = QueryStoredValue(m_root, m_path, name);
  // An earlier build stored its texts in Windows-1252; the file keeps them until they are set anew.
  if (value && value->type == RegistryType::String) value->text = StoredTextToAnsi(value->text);
  return value;
}

std::optional<std::string> RegistryKey::QueryStoredString(std::string_view name) const {
  std::optional<RegistryValue> value = QueryStoredValue(m_root, m_path, name);
  if (!value || value->type != RegistryType::String) return std::nullopt;
  return std::move(value->text);
}

std::optional<std::string> RegistryKey::QueryString(std::string_view name) const {
  auto value = QueryValue(name);
  if (!value || value->type != RegistryType::String) return std::nullopt;
  return std::move(value->text);
}

std::optional<uint32_t> RegistryKey::QueryDword(std::string_view name) const {
  auto value = QueryValue(name);
  if (!value || value->type != RegistryType::Dword) return std::nullopt;
  return value->dword;
}

std::optional<std::vector<uint8_t>> RegistryKey::QueryBinary(std::string_view name) const {
  auto value = QueryValue(name);
  if (!value || value->type != RegistryType::Binary) return std::nullopt;
  return std::move(value->bytes);
}

bool RegistryKey::SetValue(std::string_view name, const RegistryValue& value) const {
  if (value.type != RegistryType::String) return SetStoredValue(m_root, m_path, name, value, nullptr);
  // A text is kept in the form QueryValue reads back whole under any code page.
  return SetStoredValue(m_root, m_path, name, RegistryValue::String(AnsiToStoredText(value.text)), &value.text);
}

bool RegistryKey::SetStoredString(std::string_view name, const std::string& stored) const {
  return SetStoredValue(m_root, m_path, name, RegistryValue::String(stored), nullptr);
}

bool RegistryKey::DeleteValue(std::string_view name) const {
  Store& store = TheStore();
  bool tell = false;
  {
    MutexLock guard(store.Lock());
    RegistryFile& file = store.File(m_root);
    auto group = ResolveKey(file, m_path, false);
    if (!group) return false;
    auto stored = ResolveValue(file, *group, name);
    if (!stored) return false;
    file.RemoveValue(JoinGroup(*group, *stored));
    tell = store.NoteWrite();
  }
  TellOfWrite(tell);
  return true;
}

std::vector<std::string> RegistryKey::SubKeyNames() const { return ChildNames(m_root, m_path, true); }

std::vector<std::string> RegistryKey::ValueNames() const { return ChildNames(m_root, m_path, false); }

bool RegistryKey::Flush() const {
  Store& store = TheStore();
  MutexLock guard(store.Lock());
  return static_cast<bool>(store.File(m_root).Sync());
}

RegistryFlushResult FlushRegistryStore() { return TheStore().FlushAll(); }

void SetRegistryPendingListener(RegistryPendingListener listener) { g_pendingListener.store(listener); }

void CloseRegistryStore() { TheStore().Close(); }

std::string RegistryStoreFolder() { return TheStore().Folder(); }

}  // namespace platform
