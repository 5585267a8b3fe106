#include "framework/file_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPointer>

#include <utility>
#include <vector>

#include "framework/command_ids.h"
#include "framework/dialog_placement.h"
#include "framework/placed_dialog.h"
#include "framework/message_box.h"
#include "framework/qt_text.h"
#include "framework/test_answers.h"
#include "framework/wnd.h"
#include "platform/file_system.h"

namespace framework {

CFileDialog::CFileDialog(bool openFileDialog, const std::string& defaultExtension, const std::string& fileName, unsigned flags,
                         const std::string& filter, CWnd* parent)
    : m_open(openFileDialog), m_defaultExtension(defaultExtension), m_flags(flags), m_filter(filter), m_path(fileName), m_parent(parent) {}

namespace {

// The patterns of a list written "*.a;*.b", "*.a, *.b" or "*.a *.b".
std::vector<std::string> PatternsOf(const std::string& list) {
  std::vector<std::string> patterns;
  std::string pattern;
  for (const char c : list + ";") {
    if (c == ';' || c == ',' || c == ' ') {
      if (!pattern.empty()) patterns.push_back(pattern);
      pattern.clear();
    } else {
      pattern += c;
    }
  }
  return patterns;
}

// The description without the pattern list it may end with ("Tracks (*.vqt)" -> "Tracks"), and
// that list.
std::pair<std::string, std::string> SplitDescription(const std::string& description) {
  std::string name = description;
  std::string listed;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  const size_t open = name.rfind('(');
  if (!name.empty() && name.back() == ')' && open != std::string::npos) {
    listed = name.substr(open + 1, name.size() - open - 2);
    name.erase(open);
    while (!name.empty() && name.back() == ' ') name.pop_back();
  }
  return {name, listed};
}

}  // namespace

std::string CFileDialog::QtFilter(const std::string& filter) {
  // The toolkit shows each entry's patterns itself, after its name: a name that lists them too
  // would show them twice, and an entry that gives its patterns only in its name keeps them.
  std::string result;
  size_t pos = 0;
  while (pos < filter.size()) {
    const size_t bar = filter.find('|', pos);
    if (bar == std::string::npos || bar == pos) break;
    size_t end = filter.find('|', bar + 1);
    if (end == std::string::npos) end = filter.size();
    auto [name, listed] = SplitDescription(filter.substr(pos, bar - pos));
    std::vector<std::string> patterns = PatternsOf(filter.substr(bar + 1, end - bar - 1));
    if (patterns.empty()) patterns = PatternsOf(listed);
    if (patterns.empty()) patterns.push_back("*");
    if (name.empty()) name = listed;
    std::string joined;
    for (const std::string& pattern : patterns) joined += (joined.empty() ? "" : " ") + pattern;
    if (!result.empty()) result += ";;";
    result += name + " (" + joined + ")";
    pos = end + 1;
  }
  return result;
}

int CFileDialog::DoModal() {
  if (!TestAnswers::Active()) return RunToolkitDialog();
  int result = TakeAnswer();
  while (result == IDOK && RefuseMissingFolder()) result = TakeAnswer();
  return result;
}

int CFileDialog::TakeAnswer() {
  const std::string key = m_open ? "open" : "save";
  std::optional<std::string> answer = TestAnswers::Take(key);
  if (!answer || answer->empty()) {
    TestAnswers::Report(key, "cancel");
    return IDCANCEL;
  }
  m_path = *answer;
  TestAnswers::Report(key, m_path);
  return IDOK;
}

int CFileDialog::RunToolkitDialog() {
  // A window that holds the mouse would take every click meant for the dialog.
  ReleaseCapture();
  QPointer<QWidget> owner = DialogOwnerWidget(m_parent);
  // Without a folder from the caller the dialog starts in the user's home, never in whatever
  // folder the process happens to run in.
  QString start = ToQString(m_initialFolder.empty() ? m_path : m_initialFolder + "/" + m_path);
  if (m_initialFolder.empty() && (m_path.empty() || m_path.front() != '/'))
    start = QDir::homePath() + (m_path.empty() ? QString() : "/" + ToQString(m_path));
  QString filter = ToQString(QtFilter(m_filter));
  PlacedOverOwner<QFileDialog> dialog(owner, owner, ToQString(m_title), start, filter);
  dialog.setAcceptMode(m_open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dialog.setFileMode(m_open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  if (!(m_flags & OFN_OVERWRITEPROMPT)) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  // The same dialog comes back after a refused choice: it is where the user left it.
  do {
    if (dialog.exec() != QDialog::Accepted) return IDCANCEL;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty()) return IDCANCEL;
    m_path = FromQString(chosen.front());
    if (!m_open && !m_defaultExtension.empty() && GetFileExt().empty()) m_path += "." + m_defaultExtension;
  } while (RefuseMissingFolder());
  return IDOK;
}

bool CFileDialog::RefuseMissingFolder() const {
  if (!(m_flags & OFN_PATHMUSTEXIST)) return false;
  std::string folder = platform::FolderOfPath(m_path);
  // A bare name lies in the current folder, which exists.
  if (folder.empty() || platform::FolderExists(folder)) return false;
  if (folder.size() > 1) folder.pop_back();
  MessageBoxFormatted(AFX_IDP_FOLDER_NOT_FOUND, MB_OK | MB_ICONEXCLAMATION, folder);
  return true;
}

std::string CFileDialog::GetFileName() const {
  size_t slash = m_path.find_last_of('/');
  return slash == std::string::npos ? m_path : m_path.substr(slash + 1);
}

std::string CFileDialog::GetFileExt() const {
  std::string name = GetFileName();
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

}  // namespace framework
