// The ComboBoxEx: items with images of an image list, item data, the selection, and the
// combo messages sent by number; what an editable combo box (a ComboBoxEx or a plain one) says is
// selected once the user has typed in its field.
#include <QApplication>
#include <QComboBox>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "control_host.h"
#include "framework/combo_box.h"
#include "framework/combo_box_ex.h"
#include "framework/control.h"
#include "framework/image_list.h"
#include "typed_keys.h"

using namespace framework;
using frameworktest::ControlHost;

namespace {

int Insert(CComboBoxEx& combo, intptr_t at, const char* text, int image, LPARAM data) {
  COMBOBOXEXITEM item;
  item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_LPARAM;
  item.iItem = at;
  item.pszText = const_cast<char*>(text);
  item.iImage = item.iSelectedImage = image;
  item.lParam = data;
  return combo.InsertItem(item);
}

}  // namespace

TEST(ComboBoxEx, ItemsGoWhereTheIndexSaysWithTheirImagesAndData) {
  ControlHost host;
  CComboBoxEx combo;
  ASSERT_TRUE(combo.Create("", WS_CHILD | 0x2 /* CBS_DROPDOWN */, CRect{0, 0, 200, 24}, &host, 1249));
  CImageList images;
  images.Create(16, 16, ILC_MASK, 3, 0);
  CBitmap strip, mask;
  strip.CreateBitmap(48, 16);
  mask.CreateBitmap(48, 16);
  mask.Image().fill(qRgb(255, 255, 255));
  for (int x = 16; x < 48; ++x) mask.Image().setPixel(x, 4, qRgb(0, 0, 0));
  images.Add(&strip, &mask);
  combo.SetImageList(&images);

  // As the scan dialog fills it: drives appended, a summary at the top, folders after them.
  EXPECT_EQ(Insert(combo, -1, "C:\\", 2, 0), 0);
  EXPECT_EQ(Insert(combo, -1, "D:\\", 2, 0), 1);
  EXPECT_EQ(Insert(combo, 0, "Local hard drives (C:,D:)", 2, 0), 0);
  EXPECT_EQ(Insert(combo, 3, "/music", 0, 77), 3);
  EXPECT_EQ(Insert(combo, 9, "beyond", 0, 0), -1) << "past the end";
  EXPECT_EQ(combo.GetCount(), 4);
  EXPECT_EQ(platform::SendMessage(combo.GetSafeHwnd(), 0x0146 /* CB_GETCOUNT */, 0, 0), 4);
  EXPECT_EQ(combo.GetItemText(0), "Local hard drives (C:,D:)");
  EXPECT_EQ(combo.GetItemData(3), 77);
  COMBOBOXEXITEM item;
  char text[8];
  item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_LPARAM;
  item.iItem = 3;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  ASSERT_TRUE(combo.GetItem(item));
  EXPECT_STREQ(text, "/music");
  EXPECT_EQ(item.iImage, 0);
  // The icons come from the image list, through its masks.
  auto* qt = qobject_cast<QComboBox*>(combo.Widget());
  ASSERT_NE(qt, nullptr);
  EXPECT_FALSE(qt->itemIcon(1).isNull());
  const QImage icon = qt->itemIcon(1).pixmap(16, 16).toImage();
  EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << "a masked pixel";
  EXPECT_EQ(qAlpha(icon.pixel(3, 4)), 255) << "a drawn pixel";

  EXPECT_EQ(combo.SetCurSel(3), 3);
  EXPECT_EQ(combo.GetCurSel(), 3);
  EXPECT_EQ(combo.GetEditText(), "/music");
  char buffer[4];
  EXPECT_EQ(platform::SendMessage(combo.GetSafeHwnd(), 0x000D /* WM_GETTEXT */, sizeof buffer, reinterpret_cast<LPARAM>(buffer)), 3);
  EXPECT_STREQ(buffer, "/mu");
  EXPECT_EQ(combo.SetCurSel(7), -1);
  EXPECT_EQ(combo.GetCurSel(), -1);
  EXPECT_EQ(combo.DeleteItem(3), 3);
  EXPECT_EQ(combo.DeleteItem(3), -1);
  combo.ResetContent();
  EXPECT_EQ(combo.GetCount(), 0);
}

TEST(ComboBoxEx, AUsersChoiceIsToldToTheParentAsSelChange) {
  struct Watcher final : CWnd {
    std::vector<WPARAM> commands;
    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message == platform::WM_COMMAND) commands.push_back(wParam);
      return CWnd::WindowProc(hwnd, message, wParam, lParam);
    }
  } watcher;
  ASSERT_TRUE(watcher.Create("w", 0, CRect{0, 0, 200, 100}, nullptr, 0));
  CComboBoxEx inWatcher;
  ASSERT_TRUE(inWatcher.Create("", WS_CHILD | 0x3 /* CBS_DROPDOWNLIST */, CRect{0, 0, 200, 24}, &watcher, 1218));
  Insert(inWatcher, -1, "All tracks", -1, 0);
  Insert(inWatcher, -1, "Road Trip", -1, 5);
  auto* qt = qobject_cast<QComboBox*>(inWatcher.Widget());
  emit qt->activated(1);
  ASSERT_EQ(watcher.commands.size(), 1u);
  EXPECT_EQ(watcher.commands[0], MAKEWPARAM(1218, 1 /* CBN_SELCHANGE */));
  EXPECT_FALSE(qt->isEditable());
}

namespace {

// The text the combo's field shows, read as any window's text is.
std::string ShownText(CWnd& combo) {
  char text[64] = {};
  combo.SendMessage(WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  return text;
}

// Gives the control the focus in its window, made the active one, as a click on it does; false
// when the window system has not made the window active after a bounded number of event rounds.
bool FocusAsAClickDoes(CWnd& control) {
  constexpr int kRounds = 200;
  QWidget* window = control.Widget()->window();
  window->show();
  window->activateWindow();
  for (int round = 0; round < kRounds && QApplication::activeWindow() != window; ++round)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  control.SetFocus();
  return QApplication::focusWidget() == control.Widget();
}

}  // namespace

// Text typed over the chosen item is no item: the combo reports no selection (CB_ERR) until an
// item is chosen again, unless the field shows the chosen item's own text. What is typed stays as
// typed: the field completes nothing, and Enter adds no item.
TEST(EditableComboBoxes, TypedTextLeavesNoSelectionUnlessItIsTheChosenItems) {
  const std::vector<std::string> items = {"Local hard drives (/)", "/", "/music/old/"};
  struct Kind {
    const char* name;
    std::function<std::unique_ptr<CWnd>(ControlHost&)> make;
  };
  const Kind kinds[] = {
      {"ComboBoxEx",
       [&](ControlHost& host) {
         auto combo = std::make_unique<CComboBoxEx>();
         EXPECT_TRUE(combo->Create("", WS_CHILD | WS_VISIBLE | 0x2 /* CBS_DROPDOWN */, CRect{0, 0, 200, 24}, &host, 1249));
         for (const std::string& text : items) Insert(*combo, -1, text.c_str(), 0, 0);
         return std::unique_ptr<CWnd>(std::move(combo));
       }},
      {"plain combo box",
       [&](ControlHost& host) {
         auto combo = std::make_unique<CControl>("COMBOBOX");
         EXPECT_TRUE(combo->Create("", WS_CHILD | WS_VISIBLE | 0x2 /* CBS_DROPDOWN */, CRect{0, 0, 200, 24}, &host, 1165));
         for (const std::string& text : items) CComboBox(combo.get()).AddString(text);
         return std::unique_ptr<CWnd>(std::move(combo));
       }},
  };
  struct Case {
    const char* name;
    int chosen;  // the item chosen before the typing
    std::vector<std::string> keys;
    std::string shown;
    int selection;
  };
  const Case cases[] = {
      {"a folder typed over every drive", 0, {"<Ctrl+A>", "/home/me/Music"}, "/home/me/Music", CB_ERR},
      {"the same, and Enter", 0, {"<Ctrl+A>", "/home/me/Music", "<Enter>"}, "/home/me/Music", CB_ERR},
      {"the start of a recent folder, not completed to it", 0, {"<Ctrl+A>", "/music", "<Enter>"}, "/music", CB_ERR},
      {"a letter added to the chosen folder", 2, {"<End>", "x"}, "/music/old/x", CB_ERR},
      {"the chosen folder's own text typed again", 2, {"<Ctrl+A>", "/music/old/"}, "/music/old/", 2},
  };
  for (const Kind& kind : kinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kind.name) + ": " + c.name);
      ControlHost host;
      const std::unique_ptr<CWnd> combo = kind.make(host);
      // The field completes as the user types only while it has the focus.
      ASSERT_TRUE(FocusAsAClickDoes(*combo));
      ASSERT_EQ(combo->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(c.chosen), 0), c.chosen);
      for (const std::string& step : c.keys) frameworktest::PressKeys(*combo, step);
      EXPECT_EQ(ShownText(*combo), c.shown);
      EXPECT_EQ(combo->SendMessage(CB_GETCURSEL, 0, 0), c.selection);
      EXPECT_EQ(combo->SendMessage(CB_GETCOUNT, 0, 0), static_cast<LRESULT>(items.size()));
      // Choosing an item selects again, and shows it.
      ASSERT_EQ(combo->SendMessage(CB_SETCURSEL, 1, 0), 1);
      EXPECT_EQ(combo->SendMessage(CB_GETCURSEL, 0, 0), 1);
      EXPECT_EQ(ShownText(*combo), "/");
    }
  }
}
