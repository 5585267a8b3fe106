#pragma once
// A property page whose controls follow its size: each page registers its controls with
// their constraints in its constructor; the page's size at creation is the size they were
// designed for.
#include <memory>

#include "framework/property_page.h"
#include "organizer/window/flex_layout.h"

class CDocument;

class CNSFlexPropertyPage : public framework::CPropertyPage {
 public:
  CNSFlexPropertyPage(framework::UINT templateId, framework::UINT captionId = 0);
  ~CNSFlexPropertyPage() override;
  const framework::MessageMap* GetMessageMap() const override { return StaticMap(); }
  static const framework::MessageMap* StaticMap();

  void AddControl(int id, const CNSFlexHorizontalConstraint& horizontal, const CNSFlexVerticalConstraint& vertical);
  // Called once the page's dialog is initialised while its frame shows a document; nothing here.
  virtual void OnUpdate(framework::CWnd* sender, framework::LPARAM hint, void* hintObject);

  bool OnInitDialog() override;
  bool OnApply() override;
  CNSFlexLayout& Layout() { return *m_layout; }

 protected:
  framework::LRESULT OnCreate(framework::WPARAM, framework::LPARAM createStruct);
  framework::LRESULT OnSize(framework::WPARAM type, framework::LPARAM size);

 private:
  std::unique_ptr<CNSFlexLayout> m_layout;
};
