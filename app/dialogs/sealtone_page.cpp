#include "app/dialogs/sealtone_page.h"

#include "app/desktop_open.h"
#include "app/dialogs/song_properties_dlg.h"
#include "faceplate/gdi_helpers.h"
#include "faceplate/link_hand_cursor.h"
#include "app/program_web_address.h"
#include "framework/control.h"
#include "framework/cursor.h"
#include "framework/dc.h"
#include "framework/list_tree_messages.h"
#include "framework/tree_ctrl.h"
#include "platform/ascii_case.h"
#include "resources/face_bitmap_ids.h"
#include "resources/song_properties_ids.h"

namespace app {

namespace {

// The three texts the title static shows: while the check is pending, for a mark without a
// readable record, and for a track without marks.
constexpr char kChecking[] = "Checking for Sealtone properties...";
constexpr char kInvalidMark[] = "This track has an invalid Sealtone mark.\nIt may have been tampered with or corrupted.";
constexpr char kNoMark[] = "This track does not have a Sealtone mark.";
constexpr framework::COLORREF kLinkBlue = framework::RGB(0, 0, 220);
// Indexed in step with SongProperties::sealTexts: text i goes to kTextIds[i], and index 5 is the
// artist site.
constexpr unsigned kTextIds[] = {IDC_SEAL_TITLE, IDC_SEAL_ARTIST, IDC_SEAL_ALBUM, IDC_SEAL_COPYRIGHT, IDC_SEAL_LABEL, IDC_SEAL_SITE};
constexpr unsigned kCaptionIds[] = {IDC_SEAL_TITLE_CAPTION, IDC_SEAL_ARTIST_CAPTION, IDC_SEAL_ALBUM_CAPTION,
                                    IDC_SEAL_COPYRIGHT_CAPTION, IDC_SEAL_LABEL_CAPTION, IDC_SEAL_SITE_CAPTION};

}  // namespace

std::string BrowsableAddress(const std::string& text) {
  if (platform::StartsWithIgnoringAsciiCase(text, "http://") || platform::StartsWithIgnoringAsciiCase(text, "https://")) return text;
  if (platform::StartsWithIgnoringAsciiCase(text, "www.")) return "http://" + text;
  return {};
}

CSealtonePage::CSealtonePage(CSongPropertiesDlg* sheet)
    : CPropertyPage(IDD_SEALTONE_PAGE), m_sheet(sheet), m_site(kLinkBlue, 400, false, true) {}

CSealtonePage::~CSealtonePage() {
  // Destroys the window here, while the subclassed controls and bitmaps held as members still
  // exist.
  if (m_hWnd) DestroyWindow();
}

const framework::MessageMap* CSealtonePage::GetMessageMap() const {
  static const framework::MessageMap map(framework::CPropertyPage::StaticMap(), {
      framework::MapMessage<CSealtonePage>(platform::WM_PAINT, &CSealtonePage::OnPaint),
      framework::MapMessage<CSealtonePage>(platform::WM_MOUSEMOVE, &CSealtonePage::OnMouseMove),
      framework::MapMessage<CSealtonePage>(platform::WM_LBUTTONUP, &CSealtonePage::OnLButtonUp),
      framework::MapMessage<CSealtonePage>(framework::WM_NOTIFY, &CSealtonePage::OnNotify),
  });
  return &map;
}

// Without a sheet the palette is null, and pictures are loaded and drawn without one.
framework::CPalette* CSealtonePage::Palette() const { return m_sheet ? m_sheet->GetPalette() : nullptr; }

framework::CRect CSealtonePage::ControlRect(unsigned id) const {
  framework::CRect rect;
  if (framework::CWnd* control = GetDlgItem(id)) {
    control->GetWindowRect(rect);
    framework::CPoint topLeft{rect.left, rect.top};
    ScreenToClient(topLeft);
    // Only the top-left corner is converted from screen coordinates; the width and height carry
    // over unchanged.
    rect = framework::CRect{topLeft.x, topLeft.y, topLeft.x + rect.Width(), topLeft.y + rect.Height()};
  }
  return rect;
}

framework::CPoint CSealtonePage::LogoCorner() const {
  const framework::CRect place = ControlRect(IDC_SEAL_LOGO_PLACE);
  return {place.left, place.top};
}

// The title static shows the page's messages at the top, where nothing else is while the
// captions are hidden; a mark's song title stands in its row, beside "Song Title:", as the other
// texts stand beside theirs.
void CSealtonePage::PlaceTitleBesideItsCaption() {
  framework::CWnd* title = GetDlgItem(IDC_SEAL_TITLE);
  const framework::CRect caption = ControlRect(IDC_SEAL_TITLE_CAPTION);
  const framework::CRect value = ControlRect(IDC_SEAL_ARTIST);
  // Nothing moves if the title or either reference control is missing or has an empty rectangle.
  if (!title || caption.IsRectEmpty() || value.IsRectEmpty()) return;
  // The title takes the top of its caption's row and the left edge, width and height of the artist
  // text.
  title->MoveWindow(value.left, caption.top, value.Width(), value.Height());
}

void CSealtonePage::TakeSiteRect() {
  // Cleared first, so without a site window the rectangle stays empty and AddressAt never matches
  // it.
  m_siteRect = framework::CRect();
  if (!m_site.GetSafeHwnd()) return;
  m_site.GetWindowRect(m_siteRect);
  framework::CPoint corner{m_siteRect.left, m_siteRect.top};
  ScreenToClient(corner);
  m_siteRect = framework::CRect{corner.x, corner.y, corner.x + m_siteRect.Width(), corner.y + m_siteRect.Height()};
}

void CSealtonePage::Show(unsigned id, bool show) {
  if (framework::CWnd* control = GetDlgItem(id)) control->ShowWindow(show ? framework::SW_SHOW : framework::SW_HIDE);
}

bool CSealtonePage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  framework::SubclassDlgItem(m_site, IDC_SEAL_SITE, this);
  m_certificates.SubclassDlgItem(IDC_SEAL_CERT_TREE, this);
  framework::CPalette* palette = Palette();
  // The masks and the invalid-mark picture do not depend on the track and are loaded once here.
  // The logo itself is loaded in Fill, because it depends on the compression.
  m_logoMask = LoadFaceplateBitmap(IDB_LOGO_MASK, palette);
  m_invalid = LoadFaceplateBitmap(IDB_MARK_INVALID, palette);
  m_invalidMask = LoadFaceplateBitmap(IDB_MARK_INVALID_MASK, palette);
  // While the properties are still being gathered, only the checking text is shown. The owner must
  // call Fill later, or the page keeps that text and m_filled stays false.
  if (m_pending) {
    SetDlgItemText(IDC_SEAL_TITLE, kChecking);
    TakeSiteRect();
  } else {
    Fill();
  }
  return true;
}

void CSealtonePage::Fill() {
  // A call before the window exists does nothing and leaves m_filled false.
  if (!m_sheet || !m_hWnd) return;
  const SongProperties& shown = m_sheet->Properties();
  m_hasMarks = shown.hasMarks;
  m_hasRecord = shown.hasRecord;
  // Reset before each fill, so a second Fill does not keep a logo or a site link from the previous
  // track.
  m_logo.reset();
  m_logoId = 0;
  m_logoRect = framework::CRect();
  m_siteGiven = false;
  if (m_hasMarks && m_hasRecord) {
    PlaceTitleBesideItsCaption();
    for (size_t i = 0; i < std::size(kTextIds); ++i) SetDlgItemText(kTextIds[i], shown.sealTexts[i]);
    // The site label is a coloured static of its own, which paints its window text.
    m_site.SetWindowText(shown.sealTexts[5]);
    m_site.Invalidate(true);
    m_siteGiven = !shown.sealTexts[5].empty();
    // Matches the start of the compression text set by DescribeFormat: "MP3 (MPEG..." gives the
    // MP3 logo and "AAC (MPEG..." gives the AAC logo. "AC-3 (Dolby Digital)" and "PCM Samples"
    // both get the other logo.
    m_logoId = platform::StartsWithIgnoringAsciiCase(shown.compression, "mp3") ? IDB_LOGO_MP3
               : platform::StartsWithIgnoringAsciiCase(shown.compression, "aac") ? IDB_LOGO_AAC
                                                            : IDB_LOGO_OTHER;
    m_logo = LoadFaceplateBitmap(m_logoId, Palette());
    const framework::CPoint corner = LogoCorner();
    // A logo that fails to load gives an empty rectangle, so clicks over the logo place open
    // nothing.
    const framework::CSize size = m_logo ? m_logo->GetSize() : framework::CSize{};
    m_logoRect = framework::CRect{corner.x, corner.y, corner.x + size.cx, corner.y + size.cy};
    for (const SealtoneCertCopy& item : shown.certificates) m_certificates.Fill(&item);
  } else if (m_hasMarks) {
    SetDlgItemText(IDC_SEAL_TITLE, kInvalidMark);
    Show(IDC_SEAL_GROUP, false);
    for (unsigned id : kCaptionIds) Show(id, false);
  } else {
    SetDlgItemText(IDC_SEAL_TITLE, kNoMark);
    Show(IDC_SEAL_CERT_TREE, false);
    Show(IDC_SEAL_CERT_CAPTION, false);
    Show(IDC_SEAL_GROUP, false);
    for (unsigned id : kCaptionIds) Show(id, false);
  }
  m_filled = true;
  TakeSiteRect();
  Invalidate(true);
}

platform::LRESULT CSealtonePage::OnPaint(platform::WPARAM, platform::LPARAM) {
  framework::CPaintDC dc(this);
  // m_hasMarks is false until Fill sets it, so nothing is drawn while pending or for a track
  // without marks.
  if (!m_hasMarks) return 0;
  const framework::CPoint corner = LogoCorner();
  // The logo and the invalid-mark picture share the same corner; which one is drawn depends on
  // whether the record was read.
  if (m_hasRecord) DrawBitmap(&dc, m_logo.get(), Palette(), corner.x, corner.y, -1, -1, 0, 0, m_logoMask.get());
  else DrawBitmap(&dc, m_invalid.get(), Palette(), corner.x, corner.y, -1, -1, 0, 0, m_invalidMask.get());
  return 0;
}

std::string CSealtonePage::AddressAt(framework::CPoint point) const {
  // The site only counts when Fill gave it a text and BrowsableAddress accepts that text; the logo
  // only counts when there is a record.
  if (m_siteGiven && m_siteRect.PtInRect(point)) return BrowsableAddress(m_site.GetWindowText());
  if (m_hasRecord && m_logoRect.PtInRect(point)) return ProgramWebText(IDS_SEALTONE_SITE);
  return {};
}

platform::LRESULT CSealtonePage::OnMouseMove(platform::WPARAM, platform::LPARAM lParam) {
  // The int16_t casts keep coordinates left of or above the page negative instead of turning them
  // into large positive values.
  const framework::CPoint point{static_cast<int16_t>(framework::LOWORD(static_cast<uintptr_t>(lParam))),
                                static_cast<int16_t>(framework::HIWORD(static_cast<uintptr_t>(lParam)))};
  framework::SetCursor(AddressAt(point).empty() ? nullptr : LinkHandCursor());
  return 0;
}

platform::LRESULT CSealtonePage::OnLButtonUp(platform::WPARAM, platform::LPARAM lParam) {
  const framework::CPoint point{static_cast<int16_t>(framework::LOWORD(static_cast<uintptr_t>(lParam))),
                                static_cast<int16_t>(framework::HIWORD(static_cast<uintptr_t>(lParam)))};
  const std::string address = AddressAt(point);
  if (!address.empty()) OpenWithDesktop(address);
  return 0;
}

std::string CSealtonePage::StatusQueryFor(framework::HTREEITEM item, int treeX) const {
  return m_certificates.StatusQuery(item, treeX, ProgramWebText(IDS_SEALTONE_STATUS));
}

platform::LRESULT CSealtonePage::OnNotify(platform::WPARAM, platform::LPARAM lParam) {
  const auto* header = reinterpret_cast<const framework::NMHDR*>(lParam);
  // Only double presses on the certificate tree are handled; every other notification returns 0.
  if (!header || header->idFrom != IDC_SEAL_CERT_TREE || header->code != framework::NM_DBLCLK) return 0;
  framework::CPoint at{};
  // The notification carries no point, so the cursor position is read and converted to tree client
  // coordinates for the x test.
  framework::GetCursorPos(&at);
  m_certificates.ScreenToClient(at);
  const std::string query = StatusQueryFor(m_certificates.GetSelectedItem(), at.x);
  if (!query.empty()) OpenWithDesktop(query);
  return 0;
}

}  // namespace app
