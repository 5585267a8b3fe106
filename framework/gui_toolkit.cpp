#include "framework/gui_toolkit.h"

#include <QApplication>

#include "framework/toolkit_style.h"
#include "platform/font_configuration_preload.h"

namespace framework {

CGuiToolkit::CGuiToolkit(int& argc, char** argv) : m_argc(argc), m_argv(argv) {}

CGuiToolkit::~CGuiToolkit() = default;

void CGuiToolkit::Start() {
  if (m_application) return;
  // The first text measured reads the font configuration unless a preload has; one that has not
  // ended yet is waited for rather than done twice. Before the application object: that sets the
  // process's locale, which the read (numbers in the configuration files) must not see change.
  platform::FontConfigurationPreload::Await(platform::kFontPreloadWaitMs);
  m_application = std::make_unique<QApplication>(m_argc, m_argv);
  QApplication::setStyle(new ToolkitStyle());  // the application owns it
}

}  // namespace framework
