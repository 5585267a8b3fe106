/*
 * CreateAt takes ownership of a picture and an optional mask and makes a child window the
 * picture's size. WM_PAINT reaches OnPaint through the message map, which fills the background
 * with the parent's face colour and then draws the picture through the mask.
 */
#include "app/dialogs/masked_picture.h"

#include "faceplate/gdi_helpers.h"
#include "framework/dc.h"
#include "framework/sys_colors.h"

namespace app {

const framework::MessageMap* CMaskedPicture::GetMessageMap() const {
  static const framework::MessageMap map(framework::CWnd::StaticMap(), {
      framework::MapMessage<CMaskedPicture>(platform::WM_PAINT, &CMaskedPicture::OnPaint),
  });
  return &map;
}

bool CMaskedPicture::CreateAt(framework::CWnd* parent, framework::CPoint corner, std::unique_ptr<framework::CBitmap> picture,
                              std::unique_ptr<framework::CBitmap> mask) {
  // Returns before taking ownership of anything, so a failed call creates no window and leaves any
  // earlier picture and mask in place.
  if (!picture || picture->IsNull()) return false;
  m_picture = std::move(picture);
  m_mask = std::move(mask);
  const framework::CSize size = m_picture->GetSize();
  // The rectangle runs from corner by the picture's size; for example, a 32x16 picture at (10,5)
  // gives (10,5)-(42,21).
  return Create("", framework::WS_CHILD | framework::WS_VISIBLE,
                framework::CRect{corner.x, corner.y, corner.x + size.cx, corner.y + size.cy}, parent, 0);
}

platform::LRESULT CMaskedPicture::OnPaint(platform::WPARAM, platform::LPARAM) {
  framework::CPaintDC dc(this);
  framework::CRect client;
  GetClientRect(client);
  // The face of the window it stands on shows around the picture, as through the mask.
  framework::CWnd* under = GetParent();
  // Without a parent, the system button-face colour fills the window instead.
  FillSolidRect(&dc, client, under ? under->FaceColor() : framework::GetSysColor(framework::COLOR_BTNFACE));
  DrawBitmap(&dc, m_picture.get(), nullptr, 0, 0, -1, -1, 0, 0, m_mask.get());
  return 0;
}

}  // namespace app
