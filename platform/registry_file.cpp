#include "platform/registry_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSettings>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <ctime>

#include "platform/file_system.h"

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
  std::unique_ptr<QSettings> settings;
  bool dirty = false;     // local writes not yet in the file
  bool readable = true;   // false when the file could neither be read nor moved aside
};

RegistryFile::RegistryFile(const std::string& path) : m_impl(std::make_unique<Impl>()) {
  m_impl->path = path;
  m_impl->settings = std::make_unique<QSettings>(ToQt(path), QSettings::IniFormat);
  if (m_impl->settings->status() == QSettings::NoError) return;
  m_impl->settings.reset();
  if (SetAsideUnreadableFile(path).empty() && FileExists(path)) {
    // It stays where it is, so it must never be written over: keep the values in memory only.
    m_impl->readable = false;
  }
  m_impl->settings = std::make_unique<QSettings>(ToQt(path), QSettings::IniFormat);
  if (!m_impl->readable) m_impl->settings->clear();
}

RegistryFile::~RegistryFile() {
  if (m_impl->dirty) Sync();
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
  m_impl->settings->sync();
  if (m_impl->settings->status() != QSettings::NoError) return false;
  m_impl->dirty = false;
  SyncFolderOf(m_impl->path);
  return true;
}

}  // namespace platform
