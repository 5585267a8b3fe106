#include "framework/tab_ctrl.h"

#include <QPainter>
#include <QStyleOptionTab>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

#include "framework/control.h"
#include "framework/control_kinds.h"
#include "framework/qt_text.h"

namespace framework {

namespace {

// Tabs whose current tab shows the focus mark whenever the strip has the keyboard, however it
// got it: the style marks only a focus that Tab brought, and a sheet gives its strip the focus
// as it opens and after Ctrl+Tab, where the arrow keys then turn its pages.
class FocusMarkedTabBar : public QTabBar {
 public:
  using QTabBar::QTabBar;

 protected:
  void initStyleOption(QStyleOptionTab* option, int tabIndex) const override {
    QTabBar::initStyleOption(option, tabIndex);
    if (option->state & QStyle::State_HasFocus) option->state |= QStyle::State_KeyboardFocusChange;
  }
};

// The tabs in a row at the top, the panel's frame drawn below them.
class TabStripWidget : public QWidget {
 public:
  TabStripWidget(CControl* control, QWidget* parent) : QWidget(parent), m_tabs(new FocusMarkedTabBar(this)) {
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->move(2, 0);
    // The strip's focus is its tabs': the next Tab goes on from them, not into them.
    setFocusProxy(m_tabs);
    QObject::connect(m_tabs, &QTabBar::currentChanged, this, [control](int) {
      if (CWnd* parent = control->GetParent())
        parent->SendMessage(platform::WM_COMMAND, MAKEWPARAM(control->GetDlgCtrlID(), TCN_SELCHANGE), reinterpret_cast<LPARAM>(control->m_hWnd));
    });
  }
  QTabBar* Tabs() const { return m_tabs; }
  // As wide as its tabs, never wider than the strip: tabs that do not fit scroll by the arrows.
  void Relayout() { m_tabs->resize(std::min(m_tabs->sizeHint().width(), std::max(width() - 4, 1)), m_tabs->sizeHint().height()); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    frame.rect = QRect(0, m_tabs->height() - 1, width(), height() - m_tabs->height() + 1);
    frame.shape = QTabBar::RoundedNorth;
    frame.tabBarSize = m_tabs->size();
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
  }
  void resizeEvent(QResizeEvent*) override { Relayout(); }

 private:
  QTabBar* m_tabs;
};

}  // namespace

QWidget* CreateTabWidget(CControl* control, QWidget* parent) { return new TabStripWidget(control, parent); }

bool AnswerTabMessage(QWidget* widget, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  auto* strip = static_cast<TabStripWidget*>(widget);
  QTabBar* tabs = strip->Tabs();
  const int index = static_cast<int>(static_cast<intptr_t>(wParam));
  const bool inside = index >= 0 && index < tabs->count();
  switch (message) {
    case TCM_INSERTITEM: {
      if (index < 0 || !lParam) return result = -1, true;
      const QSignalBlocker quiet(tabs);
      result = tabs->insertTab(std::min(index, tabs->count()), ToQString(reinterpret_cast<const char*>(lParam)));
      strip->Relayout();
      strip->update();
      return true;
    }
    case TCM_GETITEMCOUNT: result = tabs->count(); return true;
    case TCM_GETCURSEL: result = tabs->currentIndex(); return true;
    case TCM_SETCURSEL: {
      if (!inside) return result = -1, true;
      result = tabs->currentIndex();
      const QSignalBlocker quiet(tabs);
      tabs->setCurrentIndex(index);
      return true;
    }
    case TCM_GETITEMRECT: {
      if (!inside || !lParam) return result = 0, true;
      const QRect tab = tabs->tabRect(index).translated(tabs->pos());
      *reinterpret_cast<CRect*>(lParam) = CRect{tab.left(), tab.top(), tab.left() + tab.width(), tab.top() + tab.height()};
      result = 1;
      return true;
    }
    default: return false;
  }
}

int CTabCtrl::InsertItem(int index, const std::string& text) {
  return m_control ? static_cast<int>(m_control->SendMessage(TCM_INSERTITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.c_str()))) : -1;
}
int CTabCtrl::GetItemCount() const { return m_control ? static_cast<int>(m_control->SendMessage(TCM_GETITEMCOUNT)) : 0; }
int CTabCtrl::GetCurSel() const { return m_control ? static_cast<int>(m_control->SendMessage(TCM_GETCURSEL)) : -1; }
int CTabCtrl::SetCurSel(int index) { return m_control ? static_cast<int>(m_control->SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(index))) : -1; }
bool CTabCtrl::GetItemRect(int index, CRect& rect) const {
  return m_control && m_control->SendMessage(TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect)) != 0;
}

}  // namespace framework
