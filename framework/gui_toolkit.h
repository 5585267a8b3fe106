#pragma once
// The window toolkit's application object for a program that may end before it needs a window:
// made on first need only (a start that hands its command line to a running player never pays
// for it), and kept until this object is destroyed, after the program's application object.
#include <memory>
#include <optional>

class QApplication;

namespace framework {

// The fewest bits a pixel the toolkit draws with: on a palette screen (8 bits) it paints nothing;
// a 15-bit screen is direct colour, as a 16-bit one is.
inline constexpr int kFewestDrawableScreenBits = 15;
// The screen's bits a pixel when the toolkit cannot draw on it; nothing when it can, or when no
// toolkit runs.
std::optional<int> UndrawableScreenDepth();

// The toolkit's application object, with the C library's numbers left in the "C" locale.
std::unique_ptr<QApplication> MakeToolkitApplication(int& argc, char** argv);

class CGuiToolkit {
 public:
  // argc and argv must outlive this object, as the toolkit keeps them.
  CGuiToolkit(int& argc, char** argv);
  ~CGuiToolkit();
  CGuiToolkit(const CGuiToolkit&) = delete;
  CGuiToolkit& operator=(const CGuiToolkit&) = delete;

  // Makes the toolkit's application object; later calls do nothing.
  void Start();

 private:
  int& m_argc;
  char** m_argv;
  std::unique_ptr<QApplication> m_application;
};

}  // namespace framework
