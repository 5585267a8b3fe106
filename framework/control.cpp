#include "framework/control.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextEdit>

#include "framework/qt_text.h"

namespace framework {

namespace {

constexpr uint32_t kButtonKind = 0xF;
constexpr uint32_t kComboKind = 0x3;

}  // namespace

QWidget* CControl::CreateWidget(QWidget* parentWidget) {
  uint32_t style = GetStyle();
  QString text = ToQString(GetWindowText());
  QWidget* widget = nullptr;
  if (m_class == "BUTTON") {
    switch (style & kButtonKind) {
      case 2:
      case 3:
      case 5:
      case 6: widget = new QCheckBox(text, parentWidget); break;
      case 4:
      case 9: widget = new QRadioButton(text, parentWidget); break;
      case 7: widget = new QGroupBox(text, parentWidget); break;
      default: {
        auto* button = new QPushButton(text, parentWidget);
        button->setDefault((style & kButtonKind) == 1);
        widget = button;
      }
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      QObject::connect(button, &QAbstractButton::clicked, button, [this] {
        if (CWnd* parent = GetParent())
          parent->SendMessage(platform::WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED), reinterpret_cast<LPARAM>(m_hWnd));
      });
    }
  } else if (m_class == "STATIC") {
    auto* label = new QLabel(text, parentWidget);
    // Left, centred and right text wrap at word boundaries, as those static styles do.
    const uint32_t kind = style & 0x1F;
    label->setWordWrap(kind <= 2);
    widget = label;
  } else if (m_class == "EDIT") {
    if (style & 0x4)  // ES_MULTILINE
      widget = new QTextEdit(text, parentWidget);
    else
      widget = new QLineEdit(text, parentWidget);
  } else if (m_class == "LISTBOX") {
    widget = new QListWidget(parentWidget);
  } else if (m_class == "COMBOBOX") {
    auto* combo = new QComboBox(parentWidget);
    combo->setEditable((style & kComboKind) != 3);  // all but drop-down lists take typing
    widget = combo;
  } else if (m_class == "msctls_progress32" || m_class == "MSCTLS_PROGRESS32") {
    auto* bar = new QProgressBar(parentWidget);
    bar->setRange(0, 100);  // the control's default range
    bar->setValue(0);
    widget = bar;
  } else if (m_class == "SCROLLBAR") {
    widget = new QScrollBar((style & 1) ? Qt::Vertical : Qt::Horizontal, parentWidget);
  } else {
    widget = new QWidget(parentWidget);
  }
  return widget;
}

void CControl::Click() {
  if (auto* button = qobject_cast<QAbstractButton*>(Widget())) button->click();
}

void CControl::SetCheck(int check) {
  if (auto* button = qobject_cast<QAbstractButton*>(Widget())) button->setChecked(check == BST_CHECKED);
}

int CControl::GetCheck() const {
  auto* button = qobject_cast<QAbstractButton*>(Widget());
  return button && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void CControl::SetText(const std::string& text) {
  SetWindowText(text);
  QWidget* w = Widget();
  if (auto* label = qobject_cast<QLabel*>(w)) label->setText(ToQString(text));
  else if (auto* line = qobject_cast<QLineEdit*>(w)) line->setText(ToQString(text));
  else if (auto* edit = qobject_cast<QTextEdit*>(w)) edit->setPlainText(ToQString(text));
  else if (auto* button = qobject_cast<QAbstractButton*>(w)) button->setText(ToQString(text));
  else if (auto* group = qobject_cast<QGroupBox*>(w)) group->setTitle(ToQString(text));
}

std::string CControl::GetText() const {
  QWidget* w = Widget();
  if (auto* line = qobject_cast<QLineEdit*>(w)) return FromQString(line->text());
  if (auto* edit = qobject_cast<QTextEdit*>(w)) return FromQString(edit->toPlainText());
  if (auto* combo = qobject_cast<QComboBox*>(w)) return FromQString(combo->currentText());
  return GetWindowText();
}

}  // namespace framework
