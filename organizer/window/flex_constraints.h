#pragma once
// How far each edge of a control follows the growth of its window: a factor of 0 stays, 1
// moves with the window's far edge, 0.5 moves half as far. Horizontal and vertical are two
// classes of the same shape, so that one is never passed for the other.
namespace framework {
class CWnd;
}

class CNSFlexHorizontalConstraint {
 public:
  CNSFlexHorizontalConstraint(float nearFactor, float farFactor) : m_near(nearFactor), m_far(farFactor) {}
  virtual CNSFlexHorizontalConstraint* Clone() const { return new CNSFlexHorizontalConstraint(*this); }
  virtual ~CNSFlexHorizontalConstraint() = default;
  // Called when a control is recorded with this constraint; nothing here.
  virtual void OnRegister(framework::CWnd* window, int initialWidth);

  float NearFactor() const { return m_near; }  // the left edge's
  float FarFactor() const { return m_far; }    // the right edge's

 protected:
  CNSFlexHorizontalConstraint(const CNSFlexHorizontalConstraint&) = default;

 private:
  float m_near;
  float m_far;
};

class CNSFlexVerticalConstraint {
 public:
  CNSFlexVerticalConstraint(float nearFactor, float farFactor) : m_near(nearFactor), m_far(farFactor) {}
  virtual CNSFlexVerticalConstraint* Clone() const { return new CNSFlexVerticalConstraint(*this); }
  virtual ~CNSFlexVerticalConstraint() = default;
  virtual void OnRegister(framework::CWnd* window, int initialHeight);

  float NearFactor() const { return m_near; }  // the top edge's
  float FarFactor() const { return m_far; }    // the bottom edge's

 protected:
  CNSFlexVerticalConstraint(const CNSFlexVerticalConstraint&) = default;

 private:
  float m_near;
  float m_far;
};

// The shared constraints: fixed (0, 0), move (1, 1), stretch (0, 1).
extern const CNSFlexHorizontalConstraint NSFlexHorizontallyFixed;
extern const CNSFlexHorizontalConstraint NSFlexShiftRight;
extern const CNSFlexHorizontalConstraint NSFlexExpandRight;
extern const CNSFlexVerticalConstraint NSFlexVerticallyFixed;
extern const CNSFlexVerticalConstraint NSFlexShiftDown;
extern const CNSFlexVerticalConstraint NSFlexExpandDown;
