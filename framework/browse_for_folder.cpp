/*
 * Asks for a folder, either from the test-answer script when one is active or through a Qt
 * directory dialog placed over the owner. Both paths end in the same check that the chosen folder
 * exists before it replaces folder, with a trailing separator.
 */
#include "framework/browse_for_folder.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>

#include "framework/dialog_placement.h"
#include "framework/placed_dialog.h"
#include "framework/qt_text.h"
#include "framework/test_answers.h"
#include "framework/wnd.h"
#include "platform/file_system.h"

namespace framework {

int BrowseForFolder(CWnd* owner, std::string& folder, const std::string& title) {
  std::string chosen;
  if (TestAnswers::Active()) {
    const std::optional<std::string> answer = TestAnswers::Take("folder");
    // The answer is reported back, with "cancel" for a missing or empty one, so the script run can
    // see what the picker was given.
    TestAnswers::Report("folder", answer && !answer->empty() ? *answer : "cancel");
    if (!answer || answer->empty()) return 0;
    chosen = *answer;
  } else {
    // A window that holds the mouse would take every click meant for the picker.
    ReleaseCapture();
    QPointer<QWidget> parent = DialogOwnerWidget(owner);
    // Starts in folder only when that names an existing folder; otherwise it starts in the home
    // folder.
    const QString start = !folder.empty() && platform::FolderExists(folder) ? ToQString(folder) : QDir::homePath();
    PlacedOverOwner<QFileDialog> picker(parent, parent, ToQString(title), start);
    picker.setFileMode(QFileDialog::Directory);
    picker.setOption(QFileDialog::ShowDirsOnly);
    if (picker.exec() != QDialog::Accepted) return 0;
    const QStringList picked = picker.selectedFiles();
    // An accepted dialog with no selection counts as a cancel.
    if (picked.isEmpty() || picked.front().isEmpty()) return 0;
    chosen = FromQString(picked.front());
  }
  // A scripted answer never passes through the dialog, so a path that does not exist is refused
  // here and folder is left unchanged.
  if (!platform::FolderExists(chosen)) return 0;
  folder = platform::WithTrailingSeparator(chosen);
  return 1;
}

}  // namespace framework
