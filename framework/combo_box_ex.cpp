/*
 * Implements the ComboBoxEx on a QComboBox. Each public method sends a message through Call, and
 * DefWindowProc answers it from the widget. Item data is kept in Qt::UserRole and each item's
 * image index in the next role, so both read back unchanged. The image list is not owned; setting
 * a new one rebuilds every item's icon from the stored indexes. Messages the widget does not
 * serve, and every message when there is no QComboBox widget, go on to CCommonCtrl.
 */
#include "framework/combo_box_ex.h"

#include <QComboBox>
#include <QIcon>
#include <QPixmap>
#include <algorithm>

#include "framework/control_kinds.h"
#include "framework/control_messages.h"
#include "framework/image_list.h"
#include "framework/qt_text.h"

namespace framework {

namespace {

// kComboKind masks the style's kind bits; CreateWidget compares the result with kDropDownList.
constexpr uint32_t kComboKind = 0x3;
constexpr uint32_t kDropDownList = 0x3;

constexpr int kDataRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;

// Returns an empty icon, which shows no image, when there is no list or the index lies outside it.
QIcon IconOf(const CImageList* images, int index) {
  if (!images || index < 0 || index >= images->GetImageCount()) return {};
  QImage picture = images->ImagePixels(index).convertToFormat(QImage::Format_ARGB32);
  // With masks, each pixel whose mask is light (gray 128 or more) becomes fully transparent, so
  // white in the mask marks the background.
  if (images->HasMasks()) {
    const QImage mask = images->MaskPixels(index);
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        if (qGray(mask.pixel(x, y)) >= 128) picture.setPixel(x, y, 0);
  }
  return QIcon(QPixmap::fromImage(picture));
}

}  // namespace

CComboBoxEx::CComboBoxEx() : CCommonCtrl("ComboBoxEx32") {}
CComboBoxEx::~CComboBoxEx() {
  if (m_hWnd) DestroyWindow();
}

QWidget* CComboBoxEx::CreateWidget(QWidget* parentWidget) {
  auto* combo = new QComboBox(parentWidget);
  // An editor is made unless the kind bits equal kDropDownList.
  combo->setEditable((GetStyle() & kComboKind) != kDropDownList);
  KeepTypedTextAsTyped(combo);
  // Only the user's choice raises CBN_SELCHANGE; the connection ends with the widget, which is its
  // context object.
  QObject::connect(combo, qOverload<int>(&QComboBox::activated), combo, [this](int) {
    if (CWnd* parent = GetParent())
      parent->SendMessage(platform::WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), CBN_SELCHANGE), reinterpret_cast<LPARAM>(m_hWnd));
  });
  return combo;
}

// The item travels by address in lParam; DefWindowProc hands it to DoInsert.
int CComboBoxEx::InsertItem(const COMBOBOXEXITEM& item) { return static_cast<int>(Call(CBEM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item))); }
bool CComboBoxEx::GetItem(COMBOBOXEXITEM& item) const { return Call(CBEM_GETITEM, 0, reinterpret_cast<LPARAM>(&item)) != 0; }
bool CComboBoxEx::SetItem(const COMBOBOXEXITEM& item) { return Call(CBEM_SETITEM, 0, reinterpret_cast<LPARAM>(&item)) != 0; }
int CComboBoxEx::DeleteItem(int index) { return static_cast<int>(Call(CBEM_DELETEITEM, static_cast<WPARAM>(index))); }
void CComboBoxEx::ResetContent() { Call(CB_RESETCONTENT); }
int CComboBoxEx::GetCount() const { return static_cast<int>(Call(CB_GETCOUNT)); }
int CComboBoxEx::GetCurSel() const { return static_cast<int>(Call(CB_GETCURSEL)); }
int CComboBoxEx::SetCurSel(int index) { return static_cast<int>(Call(CB_SETCURSEL, static_cast<WPARAM>(index))); }
// The same two-step read as the plain combo box, but the string is cut to the reported length
// whatever CB_GETLBTEXT copied; a negative length gives an empty string.
std::string CComboBoxEx::GetItemText(int index) const {
  const auto length = static_cast<int>(Call(CB_GETLBTEXTLEN, static_cast<WPARAM>(index)));
  if (length < 0) return {};
  std::string text(static_cast<size_t>(length) + 1, '\0');
  Call(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}
// For an index outside the list, CB_ERR comes back as the data.
LPARAM CComboBoxEx::GetItemData(int index) const { return Call(CB_GETITEMDATA, static_cast<WPARAM>(index)); }
// Returns the list set before, or null when none was set.
CImageList* CComboBoxEx::SetImageList(CImageList* list) {
  return reinterpret_cast<CImageList*>(Call(CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list)));
}
// ReadText grows its buffer until WM_GETTEXT's text fits.
std::string CComboBoxEx::GetEditText() const {
  return ReadText([this](char* buffer, int size) {
    return static_cast<int>(Call(WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
  });
}

LRESULT CComboBoxEx::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  auto* combo = qobject_cast<QComboBox*>(Widget());
  if (!combo) return CCommonCtrl::DefWindowProc(message, wParam, lParam);
  // index and inside are worked out once from wParam; the cases whose wParam is no index ignore
  // them.
  const int index = static_cast<int>(static_cast<intptr_t>(wParam));
  const bool inside = index >= 0 && index < combo->count();
  switch (message) {
    // A null item pointer answers CB_ERR for insert and 0 for get and set.
    case CBEM_INSERTITEM: return lParam ? DoInsert(*reinterpret_cast<const COMBOBOXEXITEM*>(lParam)) : CB_ERR;
    case CBEM_GETITEM: return lParam && DoGet(*reinterpret_cast<COMBOBOXEXITEM*>(lParam));
    case CBEM_SETITEM: return lParam && DoSet(*reinterpret_cast<const COMBOBOXEXITEM*>(lParam));
    case CBEM_SETIMAGELIST: {
      // Swaps in the new list, then rebuilds every icon from its stored image index; a null list
      // leaves items without icons.
      CImageList* old = std::exchange(m_images, reinterpret_cast<CImageList*>(lParam));
      for (int i = 0; i < combo->count(); ++i) ApplyImage(i, combo->itemData(i, kImageRole).toInt());
      return reinterpret_cast<LRESULT>(old);
    }
    case CBEM_GETIMAGELIST: return reinterpret_cast<LRESULT>(m_images);
    case CB_DELETESTRING:
      if (!inside) return CB_ERR;
      combo->removeItem(index);
      return combo->count();
    case CB_RESETCONTENT: combo->clear(); return 0;
    case CB_GETCOUNT: return combo->count();
    case CB_GETCURSEL: return ReportedSelection(combo);
    case CB_SETCURSEL:
      if (!inside) {
        combo->setCurrentIndex(-1);
        return CB_ERR;
      }
      combo->setCurrentIndex(index);
      return index;
    case CB_GETLBTEXTLEN: return inside ? static_cast<LRESULT>(FromQString(combo->itemText(index)).size()) : CB_ERR;
    case CB_GETLBTEXT: {
      // Copies the whole text with its terminator, so the caller's buffer must hold length + 1
      // bytes; answers the length.
      if (!inside || !lParam) return CB_ERR;
      const std::string text = FromQString(combo->itemText(index));
      CopyToBuffer(text, reinterpret_cast<char*>(lParam), static_cast<int>(text.size()) + 1);
      return static_cast<LRESULT>(text.size());
    }
    // Read as a signed 64-bit value from the data role, so an LPARAM of -1 comes back as -1.
    case CB_GETITEMDATA: return inside ? static_cast<LRESULT>(combo->itemData(index, kDataRole).toLongLong()) : CB_ERR;
    case CB_SETITEMDATA:
      if (!inside) return CB_ERR;
      combo->setItemData(index, QVariant::fromValue<qlonglong>(lParam), kDataRole);
      return 0;
    case WM_GETTEXT: {
      // The text shown, into the caller's buffer of wParam bytes; the length copied.
      const std::string text = FromQString(combo->currentText());
      const int size = static_cast<int>(wParam);
      if (!lParam || size <= 0) return 0;
      CopyToBuffer(text, reinterpret_cast<char*>(lParam), size);
      // Answers the bytes actually copied: a 10-byte text into an 8-byte buffer gives 7.
      return static_cast<LRESULT>(std::min(text.size(), static_cast<size_t>(size - 1)));
    }
    default: return CCommonCtrl::DefWindowProc(message, wParam, lParam);
  }
}

int CComboBoxEx::DoInsert(const COMBOBOXEXITEM& item) {
  auto* combo = qobject_cast<QComboBox*>(Widget());
  const int count = combo->count();
  // A negative iItem appends, and an iItem past the end answers CB_ERR before anything is
  // inserted. For example, with count 3, iItem -1 or 3 inserts at 3, while iItem 4 gives CB_ERR.
  const int at = item.iItem < 0 || item.iItem > count ? count : static_cast<int>(item.iItem);
  if (item.iItem > count) return static_cast<int>(CB_ERR);
  // Text counts only with CBEIF_TEXT and a non-null pszText; otherwise the item's text is empty.
  combo->insertItem(at, (item.mask & CBEIF_TEXT) && item.pszText ? ToQString(item.pszText) : QString());
  // Without CBEIF_LPARAM the data is 0, and without CBEIF_IMAGE the stored image is -1, which
  // shows no icon.
  combo->setItemData(at, QVariant::fromValue<qlonglong>((item.mask & CBEIF_LPARAM) ? item.lParam : 0), kDataRole);
  ApplyImage(at, (item.mask & CBEIF_IMAGE) ? item.iImage : -1);
  return at;
}

bool CComboBoxEx::DoGet(COMBOBOXEXITEM& item) const {
  auto* combo = qobject_cast<QComboBox*>(Widget());
  const int index = static_cast<int>(item.iItem);
  if (index < 0 || index >= combo->count()) return false;
  // The text is cut to fit cchTextMax and terminated.
  if (item.mask & CBEIF_TEXT) CopyToBuffer(FromQString(combo->itemText(index)), item.pszText, item.cchTextMax);
  if (item.mask & CBEIF_IMAGE) item.iImage = combo->itemData(index, kImageRole).toInt();
  // Only one image index is kept per item, so the selected image reads back the same as the image.
  if (item.mask & CBEIF_SELECTEDIMAGE) item.iSelectedImage = combo->itemData(index, kImageRole).toInt();
  if (item.mask & CBEIF_LPARAM) item.lParam = static_cast<LPARAM>(combo->itemData(index, kDataRole).toLongLong());
  return true;
}

bool CComboBoxEx::DoSet(const COMBOBOXEXITEM& item) {
  auto* combo = qobject_cast<QComboBox*>(Widget());
  const int index = static_cast<int>(item.iItem);
  if (index < 0 || index >= combo->count()) return false;
  // Only the fields named in mask change; the others keep their values.
  if ((item.mask & CBEIF_TEXT) && item.pszText) combo->setItemText(index, ToQString(item.pszText));
  if (item.mask & CBEIF_IMAGE) ApplyImage(index, item.iImage);
  if (item.mask & CBEIF_LPARAM) combo->setItemData(index, QVariant::fromValue<qlonglong>(item.lParam), kDataRole);
  return true;
}

// Stores the index even when the current list lacks it, so a list set later can show it.
void CComboBoxEx::ApplyImage(int index, int image) {
  auto* combo = qobject_cast<QComboBox*>(Widget());
  combo->setItemData(index, image, kImageRole);
  combo->setItemIcon(index, IconOf(m_images, image));
}

}  // namespace framework
