#include "platform/registry_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <QEvent>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>

#include "platform/file_lock.h"
#include "platform/file_system.h"
#include "platform/registry_names.h"

namespace platform {

namespace {

QString ToQt(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::string FromQt(const QString& text) { return text.toStdString(); }

std::vector<std::string> FromQt(const QStringList& list) {
  std::vector<std::string> result;
  result.reserve(static_cast<size_t>(list.size()));
  for (const QString& item : list) result.push_back(FromQt(item));
  return result;
}

// Makes the rename of a freshly written file durable: the new directory entry is only safe on
// disk once the folder itself is synced.
void SyncFolderOf(const std::string& path) {
  size_t slash = path.rfind(kPathSeparator);
  std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

std::string TimeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
  return text;
}

// Qt's settings write themselves from the event loop of a thread that has one; here every write
// goes through Sync, under the store's own lock.
class StoreSettings : public QSettings {
 public:
  explicit StoreSettings(const std::string& path) : QSettings(ToQt(path), QSettings::IniFormat) {}

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::UpdateRequest) return true;
    return QSettings::event(event);
  }
};

// A missing file is readable (an empty store); an existing one must read as store text.
bool ReadableStoreFile(const std::string& path) {
  if (!FileExists(path)) return !FolderExists(path);
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return !in.bad() && IsStoreText(bytes);
}

}  // namespace

std::string SetAsideUnreadableFile(const std::string& path) {
  const std::string base = path + ".unreadable-" + TimeStamp();
  std::string target = base;
  for (int attempt = 2; attempt < 100 && !MoveFile(path, target, false); ++attempt) {
    if (!FileExists(path)) return {};
    target = base + "-" + std::to_string(attempt);
  }
  if (FileExists(path)) {
    std::fprintf(stderr, "tavoro: settings file %s cannot be read and could not be moved aside; using defaults\n",
                 path.c_str());
    return {};
  }
  std::fprintf(stderr, "tavoro: settings file %s cannot be read; kept as %s, using defaults\n", path.c_str(),
               target.c_str());
  return target;
}

struct RegistryFile::Impl {
  std::string path;
  std::unique_ptr<StoreSettings> settings;
  bool dirty = false;     // local writes not yet in the file
  bool readable = true;   // false when the file could neither be read nor moved aside
};

RegistryFile::RegistryFile(const std::string& path) : m_impl(std::make_unique<Impl>()) {
  m_impl->path = path;
  if (ReadableStoreFile(path)) {
    m_impl->settings = std::make_unique<StoreSettings>(path);
    if (m_impl->settings->status() == QSettings::NoError) return;
    m_impl->settings.reset();
  }
  if (SetAsideUnreadableFile(path).empty() && FileExists(path)) {
    // It stays where it is, so it must never be written over: keep the values in memory only.
    m_impl->readable = false;
  }
  m_impl->settings = std::make_unique<StoreSettings>(path);
  if (!m_impl->readable) m_impl->settings->clear();
}

RegistryFile::~RegistryFile() {
  if (m_impl->dirty) Sync();
  // Settings still holding changes (a failed sync) write them once more as they go.
  FileLock lock;
  lock.Acquire(m_impl->path + ".guard", true);
  m_impl->settings.reset();
}

void RegistryFile::Refresh() {
  if (!m_impl->dirty && m_impl->readable) m_impl->settings->sync();
}

std::optional<std::string> RegistryFile::Get(const std::string& key) {
  Refresh();
  QVariant value = m_impl->settings->value(ToQt(key));
  if (!value.isValid()) return std::nullopt;
  return FromQt(value.toString());
}

void RegistryFile::Set(const std::string& key, const std::string& value) {
  m_impl->settings->setValue(ToQt(key), ToQt(value));
  m_impl->dirty = true;
}

void RegistryFile::Remove(const std::string& key) {
  m_impl->settings->remove(ToQt(key));
  m_impl->dirty = true;
}

std::vector<std::string> RegistryFile::ChildGroups(const std::string& group) { return Children(group, true); }

std::vector<std::string> RegistryFile::ChildKeys(const std::string& group) { return Children(group, false); }

std::vector<std::string> RegistryFile::Children(const std::string& group, bool groups) {
  Refresh();
  QSettings& settings = *m_impl->settings;
  settings.beginGroup(ToQt(group));
  std::vector<std::string> result = FromQt(groups ? settings.childGroups() : settings.childKeys());
  settings.endGroup();
  return result;
}

bool RegistryFile::Sync() {
  if (!m_impl->readable) return false;
  // Qt's own lock file outlives a process killed while it writes and then holds every other
  // writer up for half a minute. Every writer of the store takes this kernel lock first, so a
  // lock file found while holding it was left by a dead writer and can go.
  FileLock lock;
  if (!lock.Acquire(m_impl->path + ".guard", true)) return false;
  DeleteFile(m_impl->path + ".lock");
  m_impl->settings->sync();
  if (m_impl->settings->status() != QSettings::NoError) return false;
  m_impl->dirty = false;
  SyncFolderOf(m_impl->path);
  return true;
}

}  // namespace platform
