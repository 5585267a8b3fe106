/*
 * Ties a property page's window messages to its CNSFlexLayout. WM_CREATE resets the recording and
 * takes the creation size as the design size, and WM_SIZE lays the controls out for the new client
 * size. Controls registered through AddControl are recorded on the first resize. OnApply asks the
 * owning sheet to refit the page after a successful apply.
 */
#include "organizer/window/flex_property_page.h"

#include "framework/frame_wnd.h"
#include "organizer/window/flex_property_sheet.h"

using namespace framework;

namespace {
}  // namespace

CNSFlexPropertyPage::CNSFlexPropertyPage(UINT templateId, UINT captionId)
    : CPropertyPage(templateId, captionId), m_layout(std::make_unique<CNSFlexLayout>(this)) {}

CNSFlexPropertyPage::~CNSFlexPropertyPage() {
  // The layout goes first, as the page's own teardown follows.
  m_layout.reset();
}

const MessageMap* CNSFlexPropertyPage::StaticMap() {
  static const MessageMap map(CPropertyPage::StaticMap(), {
      MapMessage<CNSFlexPropertyPage>(platform::WM_CREATE, &CNSFlexPropertyPage::OnCreate),
      MapMessage<CNSFlexPropertyPage>(platform::WM_SIZE, &CNSFlexPropertyPage::OnSize)});
  return &map;
}

void CNSFlexPropertyPage::AddControl(int id, const CNSFlexHorizontalConstraint& horizontal, const CNSFlexVerticalConstraint& vertical) {
  m_layout->AddItem(id, horizontal, vertical);
}

void CNSFlexPropertyPage::OnUpdate(CWnd*, LPARAM, void*) {}

LRESULT CNSFlexPropertyPage::OnCreate(WPARAM, LPARAM createStruct) {
  // The page's window may be made again (the organizer's is, after Escape closed it): its
  // controls' rectangles are taken anew.
  m_layout->ForgetRecorded();
  // The creation structure's cx and cy become the size against which growth is measured.
  if (const auto* creating = reinterpret_cast<const CREATESTRUCT*>(createStruct)) m_layout->SetInitialSize(creating->cx, creating->cy);
  return 0;
}

bool CNSFlexPropertyPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  CFrameWnd* frame = GetParentFrame();
  // OnUpdate runs only when the parent frame has an active document.
  if (frame && frame->GetActiveDocument()) OnUpdate(nullptr, 0, nullptr);
  return true;
}

LRESULT CNSFlexPropertyPage::OnSize(WPARAM type, LPARAM size) {
  if (type == platform::SIZE_MINIMIZED) return 0;
  // WM_SIZE packs the client width in the low word and the height in the high word; a minimized
  // page keeps its layout.
  m_layout->Relayout(static_cast<int>(size & 0xFFFF), static_cast<int>((size >> 16) & 0xFFFF));
  Invalidate();
  return 0;
}

bool CNSFlexPropertyPage::OnApply() {
  if (!CPropertyPage::OnApply()) return false;
  // The refit message is sent only while the sheet's window exists.
  if (CPropertySheet* sheet = GetSheet(); sheet && sheet->GetSafeHwnd()) sheet->SendMessage(WM_NSFLEX_REFITPAGE, 0, 0);
  return true;
}
