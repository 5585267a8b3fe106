#include "framework/gui_toolkit.h"

#include <QApplication>

namespace framework {

CGuiToolkit::CGuiToolkit(int& argc, char** argv) : m_argc(argc), m_argv(argv) {}

CGuiToolkit::~CGuiToolkit() = default;

void CGuiToolkit::Start() {
  if (!m_application) m_application = std::make_unique<QApplication>(m_argc, m_argv);
}

}  // namespace framework
