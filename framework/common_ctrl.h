#pragma once
// What the list view, the tree view and the ComboBoxEx share: a control drawn by the framework
// through device contexts into its window's image, with scroll bars, an in-place label editor,
// notifications to the parent (WM_NOTIFY, offered to the control's own reflected entries first)
// and the taking over of a control that a dialog template made.
//
// Thread contract: a control lives on the thread that created it (the user-interface thread).
// Every operation of the derived classes is a message sent to the control's handle, so a call
// from another thread is carried to the control's thread and waited for; nothing of Qt is
// touched anywhere else.
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "framework/control.h"
#include "framework/gdi_objects.h"
#include "framework/list_tree_messages.h"

class QScrollBar;
class QLineEdit;

namespace framework {
class CommonCtrlEvents;
}

namespace framework {
class CImageList;
}

namespace framework {

// The distance the mouse moves with a button held before a press becomes a drag.
inline constexpr int kDragThreshold = 4;

class CCommonCtrl : public CControl {
 public:
  explicit CCommonCtrl(std::string windowClass);
  ~CCommonCtrl() override;

  bool Create(const std::string& title, uint32_t style, const CRect& rect, CWnd* parent, UINT id) override;
  // Takes the place of the control with that id that parent's dialog template made: this
  // control is created with its class's style, rectangle, text and font, and the template's
  // control is destroyed. False when parent has no such control.
  bool SubclassDlgItem(UINT id, CWnd* parent);

  void SetFocus();
  bool HasFocus() const;
  // True while a label is being edited in place.
  bool IsEditingLabel() const { return m_editor != nullptr; }

 protected:
  QWidget* CreateWidget(QWidget* parentWidget) override;
  LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

  // A message to this control: handled at once on the control's own thread, carried there and
  // waited for from any other (platform::SendMessage).
  LRESULT Call(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  // Sends a notification: its head gets this control's handle and id; the control's reflected
  // entries (MapNotifyReflect) take it first, else the parent gets WM_NOTIFY. The answer.
  LRESULT SendNotify(NMHDR& header, UINT code);

  // The font rows are drawn with.
  const CFont& Font() const { return m_font; }
  // The client area less the scroll bars that show.
  CRect ViewRect() const;
  // Shows a scroll bar when its range exceeds the page; positions are clamped.
  void SetScrollRanges(int verticalCount, int verticalPage, int horizontalWidth, int horizontalPage);
  int VerticalPosition() const;
  int HorizontalPosition() const;
  void SetVerticalPosition(int position);
  void SetHorizontalPosition(int position);
  // A scroll bar moved (by the user or the program).
  virtual void OnScrolled() { Invalidate(false); }
  // The wheel turned by steps (positive: away from the user).
  virtual void OnWheel(int steps);

  // An edit box over rect with text selected; done gets the new text, or null when the edit
  // was cancelled (Escape, or the control went away). Enter and a click elsewhere end it.
  void BeginLabelEditor(const CRect& rect, const std::string& text, std::function<void(const std::string*)> done);
  // Ends the edit now, keeping (or with cancel dropping) what was typed.
  void EndLabelEditor(bool cancel);

  // The row Page Up (or with down Page Down) moves to from row `from` (-1: none yet) among count
  // rows of which perPage show whole: a page less one row on, so that the row left stays in
  // sight, at least one row, within the rows.
  static int PagedRow(int from, int perPage, int count, bool down);

  // The modifier keys held at this moment.
  static bool ShiftDown();
  static bool ControlDown();
  static bool AltDown();

  // Dotted focus frame, as every control draws about its focused item.
  static void DrawFocusFrame(CDC& dc, const CRect& rect, COLORREF color);
  // The drag image of an item: its icon (image of icons, none for -1 or no list) and its label
  // at textLeft, on the window colour, height pixels high; owned by the caller.
  CImageList* MakeItemDragImage(const CImageList* icons, int image, const std::string& label, int textLeft, int height) const;
  int TextWidth(const std::string& text) const;
  // Copies text into a caller's buffer of size bytes, cut to fit with its terminator.
  static void CopyToBuffer(const std::string& text, char* buffer, int size);
  // Reads a text of unknown length: read(buffer, size) fills the buffer and answers the length
  // it copied (or -1 for failure, which gives an empty text).
  static std::string ReadText(const std::function<int(char*, int)>& read);

 private:
  friend class CommonCtrlEvents;
  void LayoutScrollBars();

  CFont m_font;
  std::thread::id m_thread;  // set by Create, before any other thread can see the control
  QScrollBar* m_vertical = nullptr;
  QScrollBar* m_horizontal = nullptr;
  QLineEdit* m_editor = nullptr;
  CommonCtrlEvents* m_events = nullptr;  // owned by the widget
  std::function<void(const std::string*)> m_editDone;
};

}  // namespace framework
