#include "framework/dropped_files.h"

#include <QByteArray>

#include "framework/message_box.h"
#include "platform/ansi_text.h"

namespace framework {

namespace {

constexpr char kNotHeldHeading[] = "These files were left out: their names hold letters the current language setting cannot hold.\n";
constexpr size_t kNamesShown = 10;

}  // namespace

std::optional<std::string> LocalFileBytes(const QUrl& url) {
  if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0) return std::nullopt;
  // Some programs name this machine as "localhost"; any other host is another machine's file.
  const QString host = url.host();
  if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0) return std::nullopt;
  // The escapes undone by hand: the toolkit's own reading takes the bytes as UTF-8 and puts a
  // stand-in for any that are not, which names no file.
  const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  if (bytes.isEmpty()) return std::nullopt;
  return bytes.toStdString();
}

DroppedNames SortDroppedFiles(const QList<QUrl>& urls) {
  DroppedNames names;
  for (const QUrl& url : urls) {
    const std::optional<std::string> bytes = LocalFileBytes(url);
    if (!bytes) continue;
    (platform::IsRepresentableFileName(*bytes) ? names.held : names.unheld).push_back(platform::PathFromFileSystem(*bytes));
  }
  return names;
}

std::string ListedNames(const std::string& heading, const std::vector<std::string>& names) {
  std::string text = heading;
  for (size_t i = 0; i < names.size() && i < kNamesShown; ++i) text += "\n" + names[i];
  if (names.size() > kNamesShown) text += "\n(and " + std::to_string(names.size() - kNamesShown) + " more)";
  return text;
}

void ReportNamesNotHeld(const std::vector<std::string>& names, CWnd* owner) {
  if (!names.empty()) AfxMessageBoxOver(owner, ListedNames(kNotHeldHeading, names), MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace framework
