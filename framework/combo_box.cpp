/*
 * Answers a combo box's CB_ messages from a Qt QComboBox and wraps them as CComboBox calls.
 * CreateComboWidget builds the widget from the dialog style: typing is on unless the style is a
 * drop-down list, and CBS_SORT is noted in a widget property. AnswerComboMessage then serves each
 * CB_ message from the widget's items; for any message it does not know it returns false and
 * leaves result alone. CComboBox's methods send these messages through the control's SendMessage,
 * so they return exactly the CB_ answers, CB_ERR included. ReportedSelection and
 * KeepTypedTextAsTyped are also used by the ComboBoxEx.
 */
#include "framework/combo_box.h"

#include <QComboBox>
#include <QVariant>

#include "framework/control.h"
#include "framework/control_kinds.h"
#include "framework/qt_text.h"

namespace framework {

namespace {

// Prefix or exact search as CB_FINDSTRING and CB_FINDSTRINGEXACT do it.
int FindItem(const QComboBox* combo, WPARAM startAfter, LPARAM text, bool exact) {
  const int count = combo->count();
  // An empty list or null text finds nothing.
  if (count == 0 || !text) return CB_ERR;
  const QString wanted = ToQString(reinterpret_cast<const char*>(text));
  const int after = static_cast<int>(static_cast<intptr_t>(startAfter));
  // A start outside the list, such as -1, begins at item 0; otherwise the search begins after it
  // and wraps. For example, with count 5 and after 3, the order is 4, 0, 1, 2, 3.
  const int first = after < 0 || after >= count ? 0 : after + 1;
  for (int step = 0; step < count; ++step) {
    const int index = (first + step) % count;
    const QString item = combo->itemText(index);
    // Exact needs the whole text equal, ignoring case; otherwise the item only has to begin with
    // the wanted text.
    if (exact ? item.compare(wanted, Qt::CaseInsensitive) == 0 : item.startsWith(wanted, Qt::CaseInsensitive)) return index;
  }
  return CB_ERR;
}

// Casting to signed first makes a WPARAM of -1 fail the lower bound instead of reading as a huge
// index.
bool ValidIndex(const QComboBox* combo, WPARAM index) { return static_cast<intptr_t>(index) >= 0 && static_cast<intptr_t>(index) < combo->count(); }

// Returns the position after the last item that sorts at or before text, ignoring case, so equal
// texts keep their insertion order. For example, items a, b, b, c and text B give 3.
int SortedPosition(const QComboBox* combo, const QString& text) {
  int position = 0;
  while (position < combo->count() && combo->itemText(position).compare(text, Qt::CaseInsensitive) <= 0) ++position;
  return position;
}

}  // namespace

// The editable widget no longer adds typed text as a new item on Enter and no longer completes it
// from the items; the item list changes only through messages.
void KeepTypedTextAsTyped(QComboBox* combo) {
  if (!combo->isEditable()) return;
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setCompleter(nullptr);
}

int ReportedSelection(const QComboBox* combo) {
  const int index = combo->currentIndex();
  // Nothing is current, so CB_GETCURSEL reports CB_ERR.
  if (index < 0) return CB_ERR;
  // Typing over the selected item leaves the toolkit's current index where it was; the item is
  // no longer what the field shows.
  if (combo->isEditable() && combo->currentText() != combo->itemText(index)) return CB_ERR;
  return index;
}

QWidget* CreateComboWidget(CControl* control, uint32_t style, QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->setEditable((style & CBS_DROPDOWNLIST) != CBS_DROPDOWNLIST);  // all but drop-down lists take typing
  KeepTypedTextAsTyped(combo);
  // CB_ADDSTRING reads this flag to put a new item at its sorted position.
  combo->setProperty("tavoroSorted", (style & CBS_SORT) != 0);
  combo->setCurrentIndex(-1);
  // activated fires only on the user's choice, so CB_SETCURSEL raises no CBN_SELCHANGE. The
  // connection ends with the widget, which is its context object.
  QObject::connect(combo, &QComboBox::activated, combo, [control](int) {
    if (CWnd* owner = control->GetParent())
      owner->SendMessage(platform::WM_COMMAND, MAKEWPARAM(control->GetDlgCtrlID(), CBN_SELCHANGE), reinterpret_cast<LPARAM>(control->m_hWnd));
  });
  return combo;
}

// Returns true with result set for each message served here, and false, with result untouched, for
// any other message.
bool AnswerComboMessage(QComboBox* combo, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
      const QString text = lParam ? ToQString(reinterpret_cast<const char*>(lParam)) : QString();
      int index = combo->count();
      // For CB_INSERTSTRING, a negative index such as -1 appends, an index equal to count appends,
      // and an index past the end answers CB_ERR; CB_INSERTSTRING never sorts.
      if (message == CB_INSERTSTRING && static_cast<intptr_t>(wParam) >= 0) {
        if (static_cast<intptr_t>(wParam) > combo->count()) return result = CB_ERR, true;
        index = static_cast<int>(wParam);
      } else if (message == CB_ADDSTRING && combo->property("tavoroSorted").toBool()) {
        index = SortedPosition(combo, text);
      }
      // Inserting into an empty drop list must not select the item, as the control does not.
      const int selected = combo->currentIndex();
      combo->insertItem(index, text);
      // Keeps the same item selected, shifted past the new one. For example, selected 2 with an
      // insert at 1 becomes 3; an insert at 3 leaves 2 as it was; no selection stays none.
      combo->setCurrentIndex(selected < 0 ? -1 : (selected >= index ? selected + 1 : selected));
      result = index;
      return true;
    }
    case CB_DELETESTRING:
      // An invalid index changes nothing.
      if (!ValidIndex(combo, wParam)) return result = CB_ERR, true;
      combo->removeItem(static_cast<int>(wParam));
      result = combo->count();
      return true;
    case CB_RESETCONTENT: combo->clear(); result = 0; return true;
    case CB_GETCOUNT: result = combo->count(); return true;
    case CB_GETCURSEL: result = ReportedSelection(combo); return true;
    case CB_SETCURSEL:
      // Any index outside the list, -1 included, clears the selection and still answers CB_ERR.
      if (!ValidIndex(combo, wParam)) {
        combo->setCurrentIndex(-1);
        return result = CB_ERR, true;
      }
      combo->setCurrentIndex(static_cast<int>(wParam));
      result = static_cast<LRESULT>(wParam);
      return true;
    case CB_GETLBTEXTLEN:
      // The byte length of the item's converted text, without the terminator, so that GetLBText
      // can size its buffer.
      result = ValidIndex(combo, wParam) ? static_cast<LRESULT>(FromQString(combo->itemText(static_cast<int>(wParam))).size()) : CB_ERR;
      return true;
    case CB_GETLBTEXT: {
      // The caller's buffer holds the item's whole text (CB_GETLBTEXTLEN + 1 bytes).
      if (!ValidIndex(combo, wParam) || !lParam) return result = CB_ERR, true;
      const std::string item = FromQString(combo->itemText(static_cast<int>(wParam)));
      result = CopyTextOut(item, static_cast<WPARAM>(item.size()) + 1, lParam);
      return true;
    }
    case CB_GETITEMDATA:
      // Item data lives as an unsigned 64-bit value in the item's default user role; an item never
      // given data reads back 0, because an empty QVariant converts to 0.
      result = ValidIndex(combo, wParam) ? static_cast<LRESULT>(combo->itemData(static_cast<int>(wParam)).toULongLong()) : CB_ERR;
      return true;
    case CB_SETITEMDATA:
      if (!ValidIndex(combo, wParam)) return result = CB_ERR, true;
      combo->setItemData(static_cast<int>(wParam), QVariant::fromValue<qulonglong>(static_cast<uintptr_t>(lParam)));
      result = 0;
      return true;
    case CB_FINDSTRING: result = FindItem(combo, wParam, lParam, false); return true;
    case CB_FINDSTRINGEXACT: result = FindItem(combo, wParam, lParam, true); return true;
    case CB_SELECTSTRING: {
      const int found = FindItem(combo, wParam, lParam, false);
      if (found != CB_ERR) combo->setCurrentIndex(found);
      result = found;
      return true;
    }
    case CB_GETDROPPEDCONTROLRECT: {
      if (!lParam) return result = CB_ERR, true;
      // The closed box and the list it drops, in screen coordinates.
      const QPoint origin = combo->mapToGlobal(QPoint(0, 0));
      const QVariant dropped = combo->property("tavoroDroppedHeight");
      // The rectangle reaches down to the recorded dropped height, but is never shorter than the
      // closed box. For example, a property of 120 with a 24-pixel box gives 120; no property
      // gives 24.
      const int height = dropped.isValid() ? std::max(dropped.toInt(), combo->height()) : combo->height();
      *reinterpret_cast<CRect*>(lParam) = CRect{origin.x(), origin.y(), origin.x() + combo->width(), origin.y() + height};
      result = 1;
      return true;
    }
    default: return false;
  }
}

intptr_t CComboBox::Send(UINT message, uintptr_t wParam, intptr_t lParam) const {
  // A CComboBox with no control answers CB_ERR to every call without sending anything.
  return m_control ? m_control->SendMessage(message, wParam, lParam) : CB_ERR;
}

int CComboBox::AddString(const std::string& text) { return static_cast<int>(Send(CB_ADDSTRING, 0, reinterpret_cast<intptr_t>(text.c_str()))); }
int CComboBox::InsertString(int index, const std::string& text) {
  return static_cast<int>(Send(CB_INSERTSTRING, static_cast<uintptr_t>(index), reinterpret_cast<intptr_t>(text.c_str())));
}
int CComboBox::DeleteString(int index) { return static_cast<int>(Send(CB_DELETESTRING, static_cast<uintptr_t>(index), 0)); }
void CComboBox::ResetContent() { Send(CB_RESETCONTENT, 0, 0); }
int CComboBox::GetCount() const { return static_cast<int>(Send(CB_GETCOUNT, 0, 0)); }
int CComboBox::GetCurSel() const { return static_cast<int>(Send(CB_GETCURSEL, 0, 0)); }
int CComboBox::SetCurSel(int index) { return static_cast<int>(Send(CB_SETCURSEL, static_cast<uintptr_t>(index), 0)); }

std::string CComboBox::GetLBText(int index) const {
  // Asks for the length, then fetches into a buffer one byte longer for the terminator. The copied
  // count, clamped to the length (or 0 on CB_ERR), trims the string: a length of 5 gives a 6-byte
  // buffer resized to 5. CB_ERR from the first message gives an empty string.
  const intptr_t length = Send(CB_GETLBTEXTLEN, static_cast<uintptr_t>(index), 0);
  if (length < 0) return {};
  std::string text(static_cast<size_t>(length) + 1, '\0');
  const intptr_t copied = Send(CB_GETLBTEXT, static_cast<uintptr_t>(index), reinterpret_cast<intptr_t>(text.data()));
  text.resize(copied < 0 ? 0 : std::min<size_t>(static_cast<size_t>(copied), static_cast<size_t>(length)));
  return text;
}

// For an index outside the list, the result is CB_ERR cast to uintptr_t.
uintptr_t CComboBox::GetItemData(int index) const { return static_cast<uintptr_t>(Send(CB_GETITEMDATA, static_cast<uintptr_t>(index), 0)); }
int CComboBox::SetItemData(int index, uintptr_t data) {
  return static_cast<int>(Send(CB_SETITEMDATA, static_cast<uintptr_t>(index), static_cast<intptr_t>(data)));
}
// A startAfter of -1, or any start outside the list, begins at the first item.
int CComboBox::FindString(int startAfter, const std::string& text) const {
  return static_cast<int>(Send(CB_FINDSTRING, static_cast<uintptr_t>(startAfter), reinterpret_cast<intptr_t>(text.c_str())));
}
int CComboBox::FindStringExact(int startAfter, const std::string& text) const {
  return static_cast<int>(Send(CB_FINDSTRINGEXACT, static_cast<uintptr_t>(startAfter), reinterpret_cast<intptr_t>(text.c_str())));
}
int CComboBox::SelectString(int startAfter, const std::string& text) {
  return static_cast<int>(Send(CB_SELECTSTRING, static_cast<uintptr_t>(startAfter), reinterpret_cast<intptr_t>(text.c_str())));
}

}  // namespace framework
