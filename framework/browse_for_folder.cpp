#include "framework/browse_for_folder.h"

#include <QDir>
#include <QFileDialog>

#include "framework/qt_text.h"
#include "framework/test_answers.h"
#include "framework/wnd.h"
#include "platform/file_system.h"

namespace framework {

int BrowseForFolder(CWnd* owner, std::string& folder, const std::string& title) {
  std::string chosen;
  if (TestAnswers::Active()) {
    const std::optional<std::string> answer = TestAnswers::Take("folder");
    TestAnswers::Report("folder", answer && !answer->empty() ? *answer : "cancel");
    if (!answer || answer->empty()) return 0;
    chosen = *answer;
  } else {
    QWidget* parent = owner ? owner->Widget() : nullptr;
    const QString start = !folder.empty() && platform::FolderExists(folder) ? ToQString(folder) : QDir::homePath();
    const QString picked = QFileDialog::getExistingDirectory(parent, ToQString(title), start, QFileDialog::ShowDirsOnly);
    if (picked.isEmpty()) return 0;
    chosen = FromQString(picked);
  }
  if (!platform::FolderExists(chosen)) return 0;
  folder = platform::WithTrailingSeparator(chosen);
  return 1;
}

}  // namespace framework
