// The toolkit's own dialogs keep their state in its user settings (the file dialog's recent
// folders, which name the user's music, and its layout): with the toolkit's application object
// they are written to the program's settings folder, not to the user's configuration folder
// beside other programs' files. A program of its own: the toolkit's application is made once a
// process.
#include <QDialog>
#include <QFileDialog>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "framework/gui_toolkit.h"
#include "support/environment_override.h"
#include "support/registry_sandbox.h"

namespace {

TEST(ToolkitSettings, TheFileDialogsStateIsKeptInTheProgramsSettingsFolder) {
  testsupport::TempFolder home, store;
  testsupport::EnvironmentOverride homeVariable("HOME", home.Path().c_str());
  const std::string userConfig = home.Path() + ".config";
  testsupport::EnvironmentOverride configVariable("XDG_CONFIG_HOME", userConfig.c_str());
  // A settings folder whose name holds letters beyond ASCII: each letter survives.
  const std::string storeFolder = store.Path() + "nastaven\xc3\xad \xe8\xa8\xad\xe5\xae\x9a/";
  std::filesystem::create_directory(storeFolder);
  testsupport::EnvironmentOverride storeVariable("TAVORO_REGISTRY_DIR", storeFolder.c_str());
  static int argc = 1;
  static char name[] = "framework_settings_tests";
  static char* argv[] = {name, nullptr};
  framework::CGuiToolkit toolkit(argc, argv);
  toolkit.Start();
  {
    // The toolkit's own file dialog, as the user opens it and cancels it.
    QFileDialog dialog(nullptr, "Open", QString::fromStdString(home.Path()));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QTimer::singleShot(0, &dialog, &QDialog::reject);
    dialog.exec();
  }
  EXPECT_TRUE(std::filesystem::exists(storeFolder + "QtProject.conf")) << "the dialog kept no state";
  EXPECT_FALSE(std::filesystem::exists(userConfig + "/QtProject.conf"));
  EXPECT_FALSE(std::filesystem::exists(home.Path() + ".config/QtProject.conf"));
}

}  // namespace
