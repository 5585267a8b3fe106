#pragma once
// What a benchmark of the player's dialogs needs before the first one opens: a scratch folder for
// the run (removed when the process exits), the player's settings store and program folder in
// it, Qt's application object and the program's texts.
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>

#include "app/program_texts/program_texts.h"
#include "platform/file_system.h"

namespace benchsupport {

// Prepares all that once and returns the scratch folder, with its separator; empty when it
// cannot be made. beforeApplication runs with the folder before Qt's application object is made,
// for the environment a benchmark sets for itself.
inline std::string PrepareDialogBench(const char* programName,
                                      const std::function<void(const std::string& folder)>& beforeApplication = {}) {
  static const std::string prepared = [&]() -> std::string {
    std::string folder = platform::GetTempFolder() + "tavoro-bench-XXXXXX";
    if (!mkdtemp(folder.data())) return "";
    folder += "/";
    static const std::string made = folder;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(made, ignored);
    });
    setenv("TAVORO_REGISTRY_DIR", (folder + "registry/").c_str(), 1);
    setenv("TAVORO_PROGRAM_DIR", folder.c_str(), 1);
    if (beforeApplication) beforeApplication(folder);
    static int argc = 1;
    static std::string name = programName;
    static char* argv[] = {name.data(), nullptr};
    new QApplication(argc, argv);
    app::InstallProgramTexts();
    return folder;
  }();
  return prepared;
}

// The peer's window: a plain Qt dialog with the player's title, its content (made with the dialog
// as parent) above a column of push buttons. The caller fills the content and shows it.
inline void LayOutPeerDialog(QDialog& dialog, const char* title, QWidget* content, std::initializer_list<const char*> buttons) {
  dialog.setWindowTitle(title);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(content);
  for (const char* text : buttons) layout->addWidget(new QPushButton(text, &dialog));
}

}  // namespace benchsupport
