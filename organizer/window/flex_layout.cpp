/*
 * Implements CNSFlexLayout. AddItem collects controls with copies of their constraints, Record
 * takes each control's rectangle from the live window, and Relayout moves every control by the
 * window's growth over the initial size times its constraint factors. Recording is lazy: the first
 * Relayout after Clear or ForgetRecorded records.
 */
#include "organizer/window/flex_layout.h"

#include <vector>

#include "framework/wnd.h"

using framework::CRect;
using framework::CWnd;

namespace {

// A factor times the growth, truncated toward zero as a float multiplied by an int is.
int Share(float factor, int growth) { return static_cast<int>(factor * growth); }

}  // namespace

void CNSFlexLayout::AddItem(int id, const CNSFlexHorizontalConstraint& horizontal, const CNSFlexVerticalConstraint& vertical) {
  m_items.emplace_back(id, horizontal, vertical);
}

void CNSFlexLayout::SetInitialSize(int width, int height) {
  m_initialWidth = width;
  m_initialHeight = height;
}

void CNSFlexLayout::Clear() {
  m_items.clear();
  ForgetRecorded();
}

bool CNSFlexLayout::Record() {
  if (!m_owner) return false;
  // All rectangles are gathered before any item is changed, so a missing control returns false and
  // leaves the earlier recording as it was.
  std::vector<CRect> taken;
  for (const CNSFlexLayoutItem& item : m_items) {
    CWnd* control = m_owner->GetDlgItem(static_cast<framework::UINT>(item.m_id));
    if (!control) return false;
    CRect rect;
    control->GetWindowRect(rect);
    framework::CPoint topLeft{rect.left, rect.top};
    // Only the top-left corner is converted to client coordinates; width and height carry over
    // from the screen rectangle.
    m_owner->ScreenToClient(topLeft);
    taken.push_back(CRect{topLeft.x, topLeft.y, topLeft.x + rect.Width(), topLeft.y + rect.Height()});
  }
  auto rect = taken.begin();
  for (CNSFlexLayoutItem& item : m_items) {
    item.m_initial = *rect++;
    CWnd* control = m_owner->GetDlgItem(static_cast<framework::UINT>(item.m_id));
    // Each constraint's OnRegister is given the control's starting width or height.
    item.m_horizontal->OnRegister(control, item.m_initial.Width());
    item.m_vertical->OnRegister(control, item.m_initial.Height());
  }
  m_recorded = true;
  return true;
}

void CNSFlexLayout::Relayout(int width, int height) {
  if (m_items.empty()) return;
  if (!m_recorded && !Record()) return;
  // Growth is clamped at zero, so a window smaller than its initial size leaves controls at their
  // recorded place. From width 400 to 521, a (0.5, 1) constraint moves the left edge by 60 (60.5
  // truncated) and the right edge by 121.
  const int dx = width - m_initialWidth > 0 ? width - m_initialWidth : 0;
  const int dy = height - m_initialHeight > 0 ? height - m_initialHeight : 0;
  for (const CNSFlexLayoutItem& item : m_items) {
    CWnd* control = m_owner->GetDlgItem(static_cast<framework::UINT>(item.m_id));
    // A control that has gone since recording is skipped, and the rest are still placed.
    if (!control) continue;
    const int left = item.m_initial.left + Share(item.m_horizontal->NearFactor(), dx);
    const int top = item.m_initial.top + Share(item.m_vertical->NearFactor(), dy);
    const int right = item.m_initial.right + Share(item.m_horizontal->FarFactor(), dx);
    const int bottom = item.m_initial.bottom + Share(item.m_vertical->FarFactor(), dy);
    // Moved without repainting, then the control and each of its children is invalidated so they
    // draw at the new place.
    control->MoveWindow(left, top, right - left, bottom - top, false);
    control->Invalidate();
    for (CWnd* child : control->Children()) child->Invalidate();
  }
}
