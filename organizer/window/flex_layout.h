#pragma once
// The layout of a resizable window's controls: each registered control's rectangle as it was
// when every control first existed, and its two constraints. Relayout places every control for
// a new client size; the window never lays its controls out smaller than they started.
#include <list>
#include <memory>

#include "framework/gdi_types.h"
#include "organizer/window/flex_constraints.h"

namespace framework {
class CWnd;
}

class CNSFlexLayoutItem {
 public:
  CNSFlexLayoutItem(int id, const CNSFlexHorizontalConstraint& horizontal, const CNSFlexVerticalConstraint& vertical)
      : m_id(id), m_horizontal(horizontal.Clone()), m_vertical(vertical.Clone()) {}

  int m_id;
  framework::CRect m_initial;  // in the owner's client coordinates
  std::unique_ptr<CNSFlexHorizontalConstraint> m_horizontal;
  std::unique_ptr<CNSFlexVerticalConstraint> m_vertical;
};

class CNSFlexLayout {
 public:
  explicit CNSFlexLayout(framework::CWnd* owner) : m_owner(owner) {}
  virtual ~CNSFlexLayout() = default;

  // Registers a control; the layout keeps copies of the constraints.
  void AddItem(int id, const CNSFlexHorizontalConstraint& horizontal, const CNSFlexVerticalConstraint& vertical);
  void SetInitialSize(int width, int height);
  // Forgets the controls' rectangles: a window made again has them taken anew.
  void ForgetRecorded() { m_recorded = false; }
  // Forgets the controls too, for an owner that registers them with each window it makes.
  void Clear();
  // Takes every control's rectangle; false, and nothing recorded, while one does not exist.
  bool Record();
  // Places every control for a client area of width x height.
  void Relayout(int width, int height);

  bool IsRecorded() const { return m_recorded; }
  int InitialWidth() const { return m_initialWidth; }
  int InitialHeight() const { return m_initialHeight; }
  const std::list<CNSFlexLayoutItem>& Items() const { return m_items; }

 private:
  framework::CWnd* m_owner;
  int m_initialWidth = 0;
  int m_initialHeight = 0;
  std::list<CNSFlexLayoutItem> m_items;
  bool m_recorded = false;
};
