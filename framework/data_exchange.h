#pragma once
// Dialog data exchange: a dialog's DoDataExchange lists, once, which member goes with which
// control, and UpdateData runs that list in either direction: FALSE shows the members in the
// controls, TRUE reads and checks the controls into the members. A field that fails (a number
// that is no number) shows the framework's message, gets the focus back with its text
// selected, and ends the exchange: the members read after it stay as they were and UpdateData
// answers FALSE.
#include <string>
#include <string_view>
#include <type_traits>

#include "framework/wnd.h"

namespace framework {

class CComboBox;
class CDialog;

// The message shown for a field that does not hold an integer.
inline constexpr char kEnterIntegerMessage[] = "Please enter an integer.";
// The message for an integer outside its range; the two %d are the range's ends.
inline constexpr char kIntegerRangeMessage[] = "Please enter an integer between %d and %d.";

class CDataExchange {
 public:
  CDataExchange(CDialog* dialog, bool saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}

  CDialog* const m_pDlgWnd;
  const bool m_bSaveAndValidate;

  // The control with id, remembered as the one a failure gives the focus to; null when the
  // dialog has none.
  CWnd* PrepareCtrl(UINT id);
  CWnd* PrepareEditCtrl(UINT id) {
    m_editLast = true;
    return PrepareCtrl(id);
  }
  // Ends the exchange as failed: the last prepared control takes the focus (an edit field with
  // its whole text selected).
  void Fail();
  bool Failed() const { return m_failed; }

 private:
  CWnd* m_lastControl = nullptr;
  bool m_editLast = false;
  bool m_failed = false;
};

void DDX_Text(CDataExchange* pDX, UINT id, std::string& value);
// A decimal integer with optional sign and surrounding blanks; anything else fails the field.
void DDX_Text(CDataExchange* pDX, UINT id, int& value);
void DDX_Text(CDataExchange* pDX, UINT id, unsigned& value);
// After DDX_Text of a string: when reading, a text longer than count characters (bytes of the
// user's code page) shows the framework's message and fails the field. Showing sets no limit,
// so a longer text that the program proposes is shown whole.
void DDV_MaxChars(CDataExchange* pDX, const std::string& value, int count);
// The message of DDV_MaxChars; "%1" stands for the count.
inline constexpr char kMaxCharsMessage[] = "Please enter no more than %1 characters.";
// For a text too long for count places of the code page that has no more than count letters (a
// letter of UTF-8 beyond ASCII takes two to four places): a paragraph to add to the message that
// says why; empty for any other text.
std::string LettersTakePlacesNote(std::string_view text, size_t count);
// After the DDX_Text of an integer: a value read outside minimum..maximum fails that field with a
// message that names the range.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minimum, int maximum);
// A check box's state: 0 unchecked, 1 checked.
void DDX_Check(CDataExchange* pDX, UINT id, int& value);
// The radio group that starts at id (the buttons that follow it up to the next WS_GROUP): the
// index of the checked one, -1 for none.
void DDX_Radio(CDataExchange* pDX, UINT id, int& value);
// A combo box's selected item's text; showing selects the first item that begins with value
// (a drop list), or sets the edit text.
void DDX_CBString(CDataExchange* pDX, UINT id, std::string& value);
// A combo box's selected index (CB_ERR for none).
void DDX_CBIndex(CDataExchange* pDX, UINT id, int& value);
// Attaches a control wrapper (CComboBox, CSliderCtrl, ...) to the control with id.
template <typename Wrapper>
  requires(!std::is_base_of_v<CWnd, Wrapper>)
void DDX_Control(CDataExchange* pDX, UINT id, Wrapper& wrapper) {
  if (CWnd* control = pDX->PrepareCtrl(id)) wrapper.Attach(control);
}
// Puts window in the place of the template's control with id, once (SubclassDlgItem).
void DDX_Control(CDataExchange* pDX, UINT id, CWnd& window);

}  // namespace framework
