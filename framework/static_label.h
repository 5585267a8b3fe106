#pragma once
// The widget of a text static (left, centred or right text): a toolkit label that shows the
// static's whole text in its room. The text stays as it was set (the window's text, which the
// program reads back); only what the label shows is laid out again whenever the text, the
// label's size or its font changes. Lines break at blanks, and a word wider than the label (a
// path) breaks after a '/' or, where a part is wider still, anywhere (text_breaks.h). With
// SS_PATHELLIPSIS a path too long for the label's lines has its folders shortened with "..."
// so that the file name at its end still shows (compact_path.h); with SS_ENDELLIPSIS text too
// long for them ends in "..." where a character ends. Either way the whole text is the tip.
#include <QLabel>
#include <cstdint>
#include <string>

namespace framework {

class StaticLabel : public QLabel {
 public:
  StaticLabel(const std::string& text, uint32_t style, QWidget* parent);
  void SetWholeText(const std::string& text);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void ShowInRoom();
  std::string m_whole;
  bool m_pathEllipsis;
  bool m_endEllipsis;
};

}  // namespace framework
