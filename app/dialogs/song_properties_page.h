#pragma once
// The "Song Properties" page (dialog 583): the song's summary, artist, album and path in label
// windows, its album art fitted into the art frame (or "Album Art Not Available"), and the
// audio format. It shows what its sheet gathered and reads nothing itself.
#include <memory>

#include "framework/label_wnd.h"
#include "faceplate/gif_image.h"
#include "framework/property_page.h"

namespace app {

class CSongPropertiesDlg;

class CSongPropertiesPage : public framework::CPropertyPage {
 public:
  explicit CSongPropertiesPage(CSongPropertiesDlg* sheet);
  ~CSongPropertiesPage() override;
  const framework::MessageMap* GetMessageMap() const override;

  // The page waits for its sheet's data instead of filling at once.
  void SetPending() { m_pending = true; }
  // Copies the sheet's data into the controls (only while the page's window exists).
  void Fill();
  bool IsFilled() const { return m_filled; }
  // The rectangle the art is drawn in, empty without art.
  framework::CRect ArtRect() const { return m_artRect; }

  bool OnInitDialog() override;

 private:
  platform::LRESULT OnPaint(platform::WPARAM, platform::LPARAM);
  void DrawArt(framework::CDC* dc);

  CSongPropertiesDlg* m_sheet;
  bool m_pending = false;
  bool m_filled = false;
  framework::CLabelWnd m_summary, m_artist, m_album, m_path;
  // The art as a device bitmap, kept for painting; the encoded bytes are not kept.
  std::unique_ptr<framework::CBitmap> m_art;
  bool m_artTransparent = false;
  framework::COLORREF m_artKey = 0;
  framework::CSize m_artSize;
  framework::CRect m_artRect;
};

}  // namespace app
