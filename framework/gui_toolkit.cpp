#include "framework/gui_toolkit.h"

#include <QApplication>
#include <QScreen>
#include <QSettings>
#include <clocale>

#include "framework/qt_text.h"
#include "framework/toolkit_style.h"
#include "framework/windows_on_screens.h"
#include "platform/font_configuration_preload.h"
#include "platform/registry.h"

namespace framework {

std::optional<int> UndrawableScreenDepth() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return std::nullopt;
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen || screen->depth() >= kFewestDrawableScreenBits) return std::nullopt;
  return screen->depth();
}

std::unique_ptr<QApplication> MakeToolkitApplication(int& argc, char** argv) {
  auto application = std::make_unique<QApplication>(argc, argv);
  // The application object sets the C library's whole locale from the environment. Numbers that
  // the program prints and parses (printf's "%.1f", its own files) keep the "C" decimal point;
  // Qt's own go through QLocale, which does not depend on it. The character type stays the
  // user's: the toolkit's compose and dead-key input need it.
  std::setlocale(LC_NUMERIC, "C");
  // The toolkit's own dialogs keep their state in its user settings ("QtProject": the file
  // dialog's recent folders, which name the user's music, and its layout). They belong with the
  // program's settings, not in the user's configuration folder beside other programs' files.
  const QString settings = ToQString(platform::RegistryStoreFolder());
  for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
    QSettings::setPath(format, QSettings::UserScope, settings);
  return application;
}

CGuiToolkit::CGuiToolkit(int& argc, char** argv) : m_argc(argc), m_argv(argv) {}

CGuiToolkit::~CGuiToolkit() = default;

void CGuiToolkit::Start() {
  if (m_application) return;
  // The first text measured reads the font configuration unless a preload has; one that has not
  // ended yet is waited for rather than done twice. Before the application object: that sets the
  // process's locale, which the read (numbers in the configuration files) must not see change.
  platform::FontConfigurationPreload::Await(platform::kFontPreloadWaitMs);
  m_application = MakeToolkitApplication(m_argc, m_argv);
  QApplication::setStyle(new ToolkitStyle());  // the application owns it
  KeepWindowsOnScreens();
}

}  // namespace framework
