#include "framework/file_dialog.h"

#include <QApplication>
#include <QFileDialog>

#include "framework/message_box.h"
#include "framework/qt_text.h"
#include "framework/test_answers.h"
#include "framework/wnd.h"

namespace framework {

CFileDialog::CFileDialog(bool openFileDialog, const std::string& defaultExtension, const std::string& fileName, unsigned flags,
                         const std::string& filter, CWnd* parent)
    : m_open(openFileDialog), m_defaultExtension(defaultExtension), m_flags(flags), m_filter(filter), m_path(fileName), m_parent(parent) {}

std::string CFileDialog::QtFilter(const std::string& filter) {
  std::string result;
  size_t pos = 0;
  while (pos < filter.size()) {
    size_t bar = filter.find('|', pos);
    if (bar == std::string::npos || bar == pos) break;
    std::string description = filter.substr(pos, bar - pos);
    size_t end = filter.find('|', bar + 1);
    if (end == std::string::npos) end = filter.size();
    std::string patterns = filter.substr(bar + 1, end - bar - 1);
    for (char& c : patterns)
      if (c == ';') c = ' ';
    if (!result.empty()) result += ";;";
    result += description + " (" + patterns + ")";
    pos = end + 1;
  }
  return result;
}

int CFileDialog::DoModal() {
  const std::string key = m_open ? "open" : "save";
  if (TestAnswers::Active()) {
    std::optional<std::string> answer = TestAnswers::Take(key);
    if (!answer || answer->empty()) {
      TestAnswers::Report(key, "cancel");
      return IDCANCEL;
    }
    m_path = *answer;
    TestAnswers::Report(key, m_path);
    return IDOK;
  }
  QWidget* parent = m_parent ? m_parent->Widget() : nullptr;
  QString start = ToQString(m_initialFolder.empty() ? m_path : m_initialFolder + "/" + m_path);
  QString filter = ToQString(QtFilter(m_filter));
  QFileDialog::Options options;
  if (!(m_flags & OFN_OVERWRITEPROMPT)) options |= QFileDialog::DontConfirmOverwrite;
  const QString caption = ToQString(m_title);
  QString chosen = m_open ? QFileDialog::getOpenFileName(parent, caption, start, filter, nullptr, options)
                          : QFileDialog::getSaveFileName(parent, caption, start, filter, nullptr, options);
  if (chosen.isEmpty()) return IDCANCEL;
  m_path = FromQString(chosen);
  if (!m_open && !m_defaultExtension.empty() && GetFileExt().empty()) m_path += "." + m_defaultExtension;
  return IDOK;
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
