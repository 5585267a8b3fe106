#pragma once
// The "Sealtone" page (dialog 584): the texts the track's Sealtone marks vouch for, a logo for
// the kind of audio, and the tree of the certificates that signed the marks. The artist site
// and the logo open their addresses in the browser (http and https only), with the hand cursor
// over them; a double press on a certificate asks the Sealtone service for its status.
#include <memory>
#include <string>

#include "app/dialogs/cert_tree.h"
#include "app/dialogs/color_label.h"
#include "framework/gdi_objects.h"
#include "framework/property_page.h"

namespace app {

class CSongPropertiesDlg;

// The address a text names when it is one the browser may open: "http://" and "https://" as
// they stand, "www." with "http://" put in front; empty for anything else.
std::string BrowsableAddress(const std::string& text);

class CSealtonePage : public framework::CPropertyPage {
 public:
  explicit CSealtonePage(CSongPropertiesDlg* sheet);
  ~CSealtonePage() override;
  const framework::MessageMap* GetMessageMap() const override;

  void SetPending() { m_pending = true; }
  void Fill();
  bool IsFilled() const { return m_filled; }
  // The bitmap id of the logo shown (601, 635, 634), 0 for none.
  unsigned LogoId() const { return m_logoId; }
  framework::CRect LogoRect() const { return m_logoRect; }
  framework::CRect SiteRect() const { return m_siteRect; }
  // What a release of the button at point (page coordinates) opens; empty for nothing.
  std::string AddressAt(framework::CPoint point) const;
  // What a double press at tree client x on item asks for; empty for nothing.
  std::string StatusQueryFor(framework::HTREEITEM item, int treeX) const;
  CCertTreeCtrl& Certificates() { return m_certificates; }

  bool OnInitDialog() override;

 private:
  platform::LRESULT OnPaint(platform::WPARAM, platform::LPARAM);
  platform::LRESULT OnMouseMove(platform::WPARAM, platform::LPARAM);
  platform::LRESULT OnLButtonUp(platform::WPARAM, platform::LPARAM);
  platform::LRESULT OnNotify(platform::WPARAM, platform::LPARAM);
  // The sheet's palette, with which the page's pictures are built and drawn.
  framework::CPalette* Palette() const;
  framework::CPoint LogoCorner() const;
  // The rectangle of a control in the page's client coordinates; empty without the control.
  framework::CRect ControlRect(unsigned id) const;
  void PlaceTitleBesideItsCaption();
  void TakeSiteRect();
  void Show(unsigned id, bool show);

  CSongPropertiesDlg* m_sheet;
  bool m_pending = false;
  bool m_filled = false;
  CColorLabel m_site;
  CCertTreeCtrl m_certificates;
  std::unique_ptr<framework::CBitmap> m_logoMask, m_invalid, m_invalidMask, m_logo;
  unsigned m_logoId = 0;
  framework::CRect m_logoRect, m_siteRect;
  bool m_hasMarks = false, m_hasRecord = false, m_siteGiven = false;
};

}  // namespace app
