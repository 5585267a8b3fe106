#pragma once
// A child window that shows one picture drawn through its mask on the button face: the
// dialogs' logos (About, Sealtone), placed where the template reserves their corner.
#include <memory>

#include "framework/gdi_objects.h"
#include "framework/wnd.h"

namespace app {

class CMaskedPicture : public framework::CWnd {
 public:
  const framework::MessageMap* GetMessageMap() const override;

  // Makes the window at corner of parent, the picture's size; picture and mask are kept. False
  // without a picture.
  bool CreateAt(framework::CWnd* parent, framework::CPoint corner, std::unique_ptr<framework::CBitmap> picture,
                std::unique_ptr<framework::CBitmap> mask);

 private:
  platform::LRESULT OnPaint(platform::WPARAM, platform::LPARAM);

  std::unique_ptr<framework::CBitmap> m_picture;
  std::unique_ptr<framework::CBitmap> m_mask;
};

}  // namespace app
