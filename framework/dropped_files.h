#pragma once
// Files dropped on a window from a file manager or another program, as the window system offers
// them (a list of URIs): the local files among them, each as the player holds a path, and those
// whose names the code page cannot hold. Remote places (sftp://, smb://, a file URI naming
// another host) are no files of this machine and are not taken.
#include <QList>
#include <QUrl>
#include <optional>
#include <string>
#include <vector>

namespace framework {

class CWnd;

// The name of a local file's URI as the file system holds it (its bytes, percent escapes
// undone, whatever they are); nothing for a URI that names no local file.
std::optional<std::string> LocalFileBytes(const QUrl& url);

struct DroppedNames {
  std::vector<std::string> held;    // paths in the code page, in the drop's order
  std::vector<std::string> unheld;  // names the code page cannot hold, spelled for showing
};
DroppedNames SortDroppedFiles(const QList<QUrl>& urls);

// The heading, then one line each for the first few names and a count of the rest.
std::string ListedNames(const std::string& heading, const std::vector<std::string>& names);
// A box over owner naming files left out because their names hold letters the code page
// cannot hold; nothing for an empty list. User-interface thread.
void ReportNamesNotHeld(const std::vector<std::string>& names, CWnd* owner);

}  // namespace framework
