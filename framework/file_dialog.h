#pragma once
// The common file dialog. In a headless run (test_answers.h) it shows nothing and takes the path
// from the answer script under the key "open" or "save"; without an answer it is cancelled.
// With OFN_PATHMUSTEXIST a file in a folder that does not exist is refused with a message box
// naming the folder, and the user chooses again (a headless run takes the next answer).
#include <string>

namespace framework {

class CWnd;

inline constexpr unsigned OFN_READONLY = 0x1;
inline constexpr unsigned OFN_OVERWRITEPROMPT = 0x2;
inline constexpr unsigned OFN_HIDEREADONLY = 0x4;
inline constexpr unsigned OFN_PATHMUSTEXIST = 0x800;
inline constexpr unsigned OFN_FILEMUSTEXIST = 0x1000;
inline constexpr unsigned OFN_EXPLORER = 0x80000;

class CFileDialog {
 public:
  // filter: "Description|patterns|Description|patterns||", patterns separated by ';'.
  CFileDialog(bool openFileDialog, const std::string& defaultExtension = {}, const std::string& fileName = {},
              unsigned flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const std::string& filter = {}, CWnd* parent = nullptr);

  void SetInitialFolder(const std::string& folder) { m_initialFolder = folder; }
  // The dialog's caption (empty: the toolkit's own).
  void SetTitle(const std::string& title) { m_title = title; }
  // IDOK (1) with a path, or IDCANCEL (2).
  int DoModal();
  const std::string& GetPathName() const { return m_path; }
  std::string GetFileName() const;
  std::string GetFileExt() const;
  // The filter in Qt's form, "Description (*.a *.b);;...".
  static std::string QtFilter(const std::string& filter);

 private:
  // The next scripted answer: IDOK with the path, or IDCANCEL.
  int TakeAnswer();
  // The toolkit's dialog, run again after each refused choice: IDOK with the path, or IDCANCEL.
  int RunToolkitDialog();
  // True, after telling the user, when OFN_PATHMUSTEXIST refuses the chosen path.
  bool RefuseMissingFolder() const;

  bool m_open;
  std::string m_defaultExtension;
  unsigned m_flags;
  std::string m_filter;
  std::string m_initialFolder;
  std::string m_title;
  std::string m_path;
  CWnd* m_parent;
};

}  // namespace framework
