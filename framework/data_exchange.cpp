/*
 * Moves each kind of dialog field between a member and its control. Each exchange function first
 * checks Failed, so once one field fails the rest are skipped. Next it gets the control from
 * PrepareCtrl or PrepareEditCtrl, which also records that control for Fail to focus. Reading
 * copies the control's text or state into the member, and showing copies the member into the
 * control. The validators act only when reading, and only while nothing has failed.
 */
#include "framework/data_exchange.h"

#include "platform/ansi_text.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <string>
#include <vector>

#include "framework/combo_box.h"
#include "framework/control.h"
#include "framework/dialog.h"
#include "framework/message_box.h"
#include "framework/radio_group.h"
#include "framework/resource/resource_module.h"

namespace framework {

namespace {

// The text as a long, or false when it is no decimal number in range.
bool ParseInteger(const std::string& text, long long low, long long high, long long& value) {
  // Blanks before and after the number are skipped. E.g. " -12 " gives -12, while "12a" and "1.5"
  // fail on their trailing characters.
  const char* start = text.c_str();
  while (*start == ' ' || *start == '\t') ++start;
  // A text that is empty or only blanks fails here, before strtoll could read it as 0.
  if (*start == '\0') return false;
  char* end = nullptr;
  errno = 0;
  const long long parsed = std::strtoll(start, &end, 10);
  // A number past the long long range fails, and so does a text with no digits.
  if (errno == ERANGE || end == start) return false;
  while (*end == ' ' || *end == '\t') ++end;
  // The range is checked on the long long, so with bounds 0..UINT_MAX an entry of -1 fails rather
  // than wrapping to a large unsigned.
  if (*end != '\0' || parsed < low || parsed > high) return false;
  value = parsed;
  return true;
}

// Shows value as decimal text, or reads it back through ParseInteger with the bounds of Integer.
// After a bad entry the member keeps its old value.
template <typename Integer>
void ExchangeInteger(CDataExchange* pDX, UINT id, Integer& value, long long low, long long high) {
  if (pDX->Failed()) return;
  CWnd* control = pDX->PrepareEditCtrl(id);
  auto* edit = dynamic_cast<CControl*>(control);
  if (!edit) return;
  if (!pDX->m_bSaveAndValidate) {
    edit->SetText(std::to_string(value));
    return;
  }
  long long parsed = 0;
  if (!ParseInteger(edit->GetText(), low, high, parsed)) {
    AfxMessageBox(kEnterIntegerMessage, MB_OK | MB_ICONEXCLAMATION);
    pDX->Fail();
    return;
  }
  // The bounds passed are the type's own, so the cast keeps the value.
  value = static_cast<Integer>(parsed);
}

}  // namespace

CWnd* CDataExchange::PrepareCtrl(UINT id) {
  m_editLast = false;
  // With no dialog this gives null, and each exchange function then leaves its member alone.
  m_lastControl = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(id) : nullptr;
  return m_lastControl;
}

// The failed flag is set even when no control was prepared; the focus moves only when there is
// one.
void CDataExchange::Fail() {
  m_failed = true;
  if (!m_lastControl) return;
  m_lastControl->SetFocus();
  if (m_editLast) m_lastControl->SendMessage(EM_SETSEL, 0, -1);
}

void DDX_Text(CDataExchange* pDX, UINT id, std::string& value) {
  if (pDX->Failed()) return;
  auto* control = dynamic_cast<CControl*>(pDX->PrepareEditCtrl(id));
  if (!control) return;
  if (pDX->m_bSaveAndValidate) value = control->GetText();
  else control->SetText(value);
}

std::string LettersTakePlacesNote(std::string_view text, size_t count) {
  const size_t letters = platform::AnsiCharCount(text);
  // The note is empty when the text fits in count bytes. It is also empty when even its letter
  // count is over count, because then the plain message is enough. E.g. with count 5, a 6-byte
  // text that AnsiCharCount counts as 5 letters gets the note.
  if (text.size() <= count || letters > count) return {};
  return "\n\nThis text has " + std::to_string(letters) + " letters but takes " + std::to_string(text.size()) +
         " places: a letter beyond the basic Latin alphabet takes two or more.";
}

void DDV_MaxChars(CDataExchange* pDX, const std::string& value, int count) {
  if (pDX->Failed() || !pDX->m_bSaveAndValidate) return;
  // A negative count acts as 0, so every non-empty text fails.
  const size_t limit = static_cast<size_t>(std::max(count, 0));
  if (value.size() <= limit) return;
  AfxMessageBox(ReplaceArguments(kMaxCharsMessage, std::to_string(count), std::string()) + LettersTakePlacesNote(value, limit),
                MB_OK | MB_ICONEXCLAMATION);
  pDX->Fail();
}

void DDX_Text(CDataExchange* pDX, UINT id, int& value) { ExchangeInteger(pDX, id, value, INT_MIN, INT_MAX); }
void DDX_Text(CDataExchange* pDX, UINT id, unsigned& value) { ExchangeInteger(pDX, id, value, 0, UINT_MAX); }

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minimum, int maximum) {
  if (!pDX->m_bSaveAndValidate || pDX->Failed() || (value >= minimum && value <= maximum)) return;
  // Room for the message plus both numbers: the two %d give up 4 characters, and each int prints
  // in at most 11, e.g. -2147483648.
  char text[sizeof kIntegerRangeMessage + 24];
  std::snprintf(text, sizeof text, kIntegerRangeMessage, minimum, maximum);
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
  pDX->Fail();
}

void DDX_Check(CDataExchange* pDX, UINT id, int& value) {
  if (pDX->Failed()) return;
  auto* control = dynamic_cast<CControl*>(pDX->PrepareCtrl(id));
  if (!control) return;
  // When showing, any value other than BST_CHECKED shows as unchecked, so 2 gives an empty box.
  if (pDX->m_bSaveAndValidate) value = control->GetCheck();
  else control->SetCheck(value == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED);
}

void DDX_Radio(CDataExchange* pDX, UINT id, int& value) {
  if (pDX->Failed()) return;
  CWnd* first = pDX->PrepareCtrl(id);
  if (!first) return;
  // Reading starts from -1, and when several buttons are checked the last one wins.
  if (pDX->m_bSaveAndValidate) value = -1;
  int index = 0;
  for (CControl* radio : RadioGroupFrom(*first)) {
    if (pDX->m_bSaveAndValidate) {
      if (radio->GetCheck() == BST_CHECKED) value = index;
    } else {
      // When showing, a value outside the group, such as -1, unchecks every button.
      radio->SetCheck(index == value ? BST_CHECKED : BST_UNCHECKED);
    }
    ++index;
  }
}

void DDX_CBString(CDataExchange* pDX, UINT id, std::string& value) {
  if (pDX->Failed()) return;
  auto* control = dynamic_cast<CControl*>(pDX->PrepareCtrl(id));
  if (!control) return;
  CComboBox combo(control);
  if (pDX->m_bSaveAndValidate) {
    // Reading takes the field's text, which may have been typed and match no item.
    value = control->GetText();
    return;
  }
  // SelectString from -1 searches the whole list; the text is set directly only when nothing
  // matches.
  if (combo.SelectString(-1, value) == CB_ERR) control->SetText(value);
}

void DDX_CBIndex(CDataExchange* pDX, UINT id, int& value) {
  if (pDX->Failed()) return;
  CWnd* control = pDX->PrepareCtrl(id);
  if (!control) return;
  CComboBox combo(control);
  if (pDX->m_bSaveAndValidate) value = combo.GetCurSel();
  else combo.SetCurSel(value);
}

void DDX_Control(CDataExchange* pDX, UINT id, CWnd& window) {
  // A window that already has a handle is left alone, so running UpdateData again, in either
  // direction, does not subclass it a second time.
  if (window.GetSafeHwnd() || pDX->Failed()) return;
  SubclassDlgItem(window, id, pDX->m_pDlgWnd);
}

}  // namespace framework
