/*
 * Fills and draws the certificate tree and builds status queries from it. Fill stores each
 * certificate's identifier as its item data, and 0 for headings and data names. OnCustomDraw and
 * StatusQuery both use that 0 to tell certificates from the rest. At prepaint, drawing asks for
 * item notifications, then gives certificate items link colours and an underlined font.
 */
#include "app/dialogs/cert_tree.h"

#include <cstdio>
#include <iterator>
#include <vector>

#include "framework/dc.h"
#include "framework/sys_colors.h"

namespace app {

namespace {

constexpr int kLeftMargin = 18;  // the tree's lines and buttons, not an item
constexpr char kAuthorities[] = "Authorities in this certificate";
constexpr char kValidated[] = "Data Validated by this certificate";
constexpr const char* kDataNames[] = {"Song Title", "Artist", "Album Title", "Copyright", "Record Label", "Artist Site",
                                      "Audio Data"};

}  // namespace

const framework::MessageMap* CCertTreeCtrl::StaticMap() {
  static const framework::MessageMap map(
      framework::CTreeCtrl::StaticMap(),
      {framework::MapNotifyReflect<CCertTreeCtrl>(framework::NM_CUSTOMDRAW, &CCertTreeCtrl::OnCustomDraw)});
  return &map;
}

void CCertTreeCtrl::OnCustomDraw(framework::NMHDR* header, framework::LRESULT* result) {
  auto* draw = reinterpret_cast<framework::NMTVCUSTOMDRAW*>(header);
  if (draw->nmcd.dwDrawStage == framework::CDDS_PREPAINT) {
    *result = framework::CDRF_NOTIFYITEMDRAW;
    return;
  }
  *result = framework::CDRF_DODEFAULT;
  // Only the item-prepaint stage of a certificate item (non-zero data) with a device context is
  // restyled; everything else keeps the default drawing.
  if (draw->nmcd.dwDrawStage != framework::CDDS_ITEMPREPAINT || draw->nmcd.lItemlParam == 0 || !draw->nmcd.hdc) return;
  const bool focusedSelection =
      reinterpret_cast<framework::HTREEITEM>(draw->nmcd.dwItemSpec) == GetSelectedItem() && HasFocus();
  draw->clrText = focusedSelection ? framework::GetSysColor(framework::COLOR_HIGHLIGHTTEXT) : kCertificateColor;
  draw->clrTextBk = focusedSelection ? framework::GetSysColor(framework::COLOR_HIGHLIGHT) : framework::GetSysColor(framework::COLOR_WINDOW);
  if (!m_underlined.Texts()) {
    // The underlined font copies the control's own font and changes only the underline, so its
    // face and size match.
    framework::LOGFONT underlined = Font().GetLogFont();
    underlined.lfUnderline = true;
    m_underlined.CreateFontIndirect(underlined);
  }
  draw->nmcd.hdc->SelectObject(&m_underlined);
  *result = framework::CDRF_NEWFONT;
}

bool CCertTreeCtrl::Fill(const SealtoneCertCopy* item) {
  if (!item || !m_hWnd) return false;
  const auto& certs = item->certificates;
  if (certs.empty()) return true;
  auto insert = [this](const std::string& text, framework::LPARAM data, framework::HTREEITEM parent) {
    framework::HTREEITEM added = InsertItem(text, parent, framework::TVI_LAST);
    SetItemData(added, data);
    return added;
  };
  // The last certificate becomes the root, and the authorities list every certificate from last to
  // first, the root's own included: certificates A, B, C give root C with authorities C, B, A.
  const auto& top = certs.back();
  framework::HTREEITEM root = insert(top.first, top.second, framework::TVI_ROOT);
  framework::HTREEITEM authorities = insert(kAuthorities, 0, root);
  for (auto cert = certs.rbegin(); cert != certs.rend(); ++cert) insert(cert->first, cert->second, authorities);
  framework::HTREEITEM validated = insert(kValidated, 0, root);
  // Flags index kDataNames, so a set validated[6] adds "Audio Data" under the heading.
  for (size_t flag = 0; flag < std::size(kDataNames); ++flag)
    if (item->validated[flag]) insert(kDataNames[flag], 0, validated);
  return true;
}

std::string CCertTreeCtrl::StatusQuery(framework::HTREEITEM item, int clientX, const std::string& statusBase) const {
  // At x 18 or less the press is on the lines or buttons, not on a label, so there is no query.
  if (!m_hWnd || !item || clientX <= kLeftMargin) return {};
  const auto id = static_cast<uint32_t>(GetItemData(item));
  if (id == 0) return {};
  std::string query = statusBase + "1";
  int number = 0;
  auto append = [&query, &number](uint32_t value) {
    char part[32];
    std::snprintf(part, sizeof part, "&c%.2d=%d", number++, static_cast<int>(value));
    query += part;
  };
  // Only items under a parent add their following siblings, from the last back: for X, Y, Z under
  // one parent, pressing X gives c00 for Z, c01 for Y and c02 for X.
  if (GetParentItem(item)) {
    std::vector<framework::HTREEITEM> following;
    for (framework::HTREEITEM next = GetNextSiblingItem(item); next; next = GetNextSiblingItem(next))
      following.push_back(next);
    for (auto sibling = following.rbegin(); sibling != following.rend(); ++sibling)
      append(static_cast<uint32_t>(GetItemData(*sibling)));
  }
  append(id);
  return query;
}

}  // namespace app
