#pragma once
// The Sealtone page's certificate tree: per verified mark, its signing certificate at the root
// with the authorities beneath and the parts of the track it validated; certificate items carry
// their identifier, headings and data names 0. Certificate items are drawn as links (blue,
// underlined) unless they show the focused selection. A double press on a certificate asks the
// Sealtone service for the status of that certificate and the ones after it.
#include <string>

#include "app/dialogs/song_properties_data.h"
#include "framework/gdi_objects.h"
#include "framework/notify_map.h"
#include "framework/tree_ctrl.h"

namespace app {

class CCertTreeCtrl : public framework::CTreeCtrl {
 public:
  // The colour of a certificate's label.
  static constexpr framework::COLORREF kCertificateColor = framework::RGB(0, 0, 220);

  CCertTreeCtrl() = default;
  const framework::MessageMap* GetMessageMap() const override { return StaticMap(); }
  static const framework::MessageMap* StaticMap();

  // Adds the tree of one mark after the last root item; false for no item.
  bool Fill(const SealtoneCertCopy* item);
  // The status query for a double press at client x on item: statusBase, "1", then
  // "&cNN=ID" for each following sibling from the last back and the item itself last. Empty
  // at x up to 18 or on a heading or data name.
  std::string StatusQuery(framework::HTREEITEM item, int clientX, const std::string& statusBase) const;

 private:
  void OnCustomDraw(framework::NMHDR* header, framework::LRESULT* result);

  framework::CFont m_underlined;  // made once, from the control's own font
};

}  // namespace app
