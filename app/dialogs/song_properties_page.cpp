/*
 * Shows the Song Properties page from what its sheet gathered. OnInitDialog attaches the four
 * labels and shows a reading notice. Fill copies the sheet's SongProperties into the labels and
 * text items and decodes the album art into a device bitmap with a fitted rectangle, and OnPaint
 * draws that bitmap there. Fill may run more than once and drops any earlier art first. The sheet
 * pointer is not owned and must outlive the page.
 */
#include "app/dialogs/song_properties_page.h"

#include "app/dialogs/song_properties_dlg.h"
#include "faceplate/gdi_helpers.h"
#include "framework/control.h"
#include "framework/dc.h"
#include "framework/sys_colors.h"
#include "resources/song_properties_ids.h"

namespace app {

namespace {

constexpr unsigned kEndEllipsis = framework::kLabelEndEllipsis;
constexpr unsigned kPathEllipsis = framework::kLabelPathEllipsis;
constexpr char kReading[] = "Reading Song Properties...";
constexpr int kBoldWeight = 700;
constexpr int kNormalWeight = 400;

}  // namespace

// The summary is bold and the path is cut in its middle, the others at their end; the window text
// colour is read once, here.
CSongPropertiesPage::CSongPropertiesPage(CSongPropertiesDlg* sheet)
    : CPropertyPage(IDD_SONG_PROPERTIES_PAGE),
      m_sheet(sheet),
      m_summary(framework::GetSysColor(framework::COLOR_WINDOWTEXT), kEndEllipsis, kBoldWeight, false, false),
      m_artist(framework::GetSysColor(framework::COLOR_WINDOWTEXT), kEndEllipsis, kNormalWeight, true, false),
      m_album(framework::GetSysColor(framework::COLOR_WINDOWTEXT), kEndEllipsis, kNormalWeight, false, false),
      m_path(framework::GetSysColor(framework::COLOR_WINDOWTEXT), kPathEllipsis, kNormalWeight, false, false) {}

CSongPropertiesPage::~CSongPropertiesPage() {
  if (m_hWnd) DestroyWindow();
}

const framework::MessageMap* CSongPropertiesPage::GetMessageMap() const {
  static const framework::MessageMap map(framework::CPropertyPage::StaticMap(), {
      framework::MapMessage<CSongPropertiesPage>(platform::WM_PAINT, &CSongPropertiesPage::OnPaint),
  });
  return &map;
}

bool CSongPropertiesPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // The labels are attached before any text is set, so the reading notice below shows in them.
  framework::SubclassDlgItem(m_summary, IDC_SONG_SUMMARY, this);
  framework::SubclassDlgItem(m_artist, IDC_SONG_ARTIST, this);
  framework::SubclassDlgItem(m_album, IDC_SONG_ALBUM, this);
  framework::SubclassDlgItem(m_path, IDC_SONG_PATH, this);
  // Hidden until Fill knows whether there is art.
  if (framework::CWnd* missing = GetDlgItem(IDC_ALBUM_ART_MISSING)) missing->ShowWindow(framework::SW_HIDE);
  m_summary.SetText(kReading);
  // A pending page keeps the notice until the sheet's timer calls Fill.
  if (!m_pending) Fill();
  return true;
}

void CSongPropertiesPage::Fill() {
  // Without the page's window there are no controls; OnInitDialog fills the page later unless it
  // is pending.
  if (!m_hWnd || !m_sheet) return;
  const SongProperties& shown = m_sheet->Properties();
  m_path.SetText(shown.path);
  m_summary.SetText(shown.summary);
  m_artist.SetText(shown.artist);
  m_album.SetText(shown.album);
  // Earlier art is dropped first, so a track without art shows the missing notice rather than the
  // previous picture.
  m_art.reset();
  m_artRect = framework::CRect();
  framework::CWnd* frame = GetDlgItem(IDC_ALBUM_ART_FRAME);
  framework::CWnd* missing = GetDlgItem(IDC_ALBUM_ART_MISSING);
  if (!shown.art.empty() && frame) {
    CGifImage image(shown.art.data(), shown.art.size());
    framework::CScreenDC screen;
    // An undecodable or zero-sized image leaves m_art empty, and the missing notice is shown.
    if (image.IsValid() && image.GetWidth() > 0 && image.GetHeight() > 0)
      m_art = image.CreateBitmap(&screen, 2, m_sheet->GetPalette(), &m_artTransparent, &m_artKey);
    if (m_art && !m_art->IsNull()) {
      m_artSize = {image.GetWidth(), image.GetHeight()};
      framework::CRect place;
      frame->GetWindowRect(place);
      framework::CPoint corner{place.left, place.top};
      ScreenToClient(corner);
      const framework::CRect target{corner.x, corner.y, corner.x + place.Width(), corner.y + place.Height()};
      // The art's own size is fitted, keeping its proportions, into the frame's place in page
      // client coordinates; DrawArt paints there.
      FitRectKeepAspect(framework::CRect{0, 0, m_artSize.cx, m_artSize.cy}, target, m_artRect);
    } else {
      m_art.reset();
    }
  }
  // With art, the frame and the notice are both hidden and the art is painted where the frame was.
  if (frame) frame->ShowWindow(m_art ? framework::SW_HIDE : framework::SW_SHOW);
  if (missing) missing->ShowWindow(m_art ? framework::SW_HIDE : framework::SW_SHOW);
  SetDlgItemText(IDC_SONG_COMPRESSION, shown.compression);
  SetDlgItemText(IDC_SONG_ENCODED_RATE, shown.encodedRate);
  SetDlgItemText(IDC_SONG_PLAYBACK_RATE, shown.playbackRate);
  SetDlgItemText(IDC_SONG_DATA_RATE, shown.dataRate);
  SetDlgItemText(IDC_SONG_CHANNELS, shown.channels);
  m_filled = true;
  // Repaints the whole page so that OnPaint draws the new art or clears the old.
  Invalidate(true);
}

void CSongPropertiesPage::DrawArt(framework::CDC* dc) {
  if (!m_art || m_artRect.Width() <= 0 || m_artRect.Height() <= 0) return;
  framework::CPalette* palette = m_sheet ? m_sheet->GetPalette() : nullptr;
  // Transparent art is drawn around its key colour and gets no frame.
  if (m_artTransparent) {
    DrawTransparentBitmap(dc, m_art.get(), m_artRect.left, m_artRect.top, m_artRect.Width(), m_artRect.Height(), m_artKey,
                          palette, true);
    return;
  }
  // The palette is selected and realized only for the blit, and the previous one is restored after
  // it.
  framework::CPalette* previousPalette = palette ? dc->SelectPalette(palette, false) : nullptr;
  if (palette) dc->RealizePalette();
  framework::CDC memory;
  memory.CreateCompatibleDC(dc);
  framework::CBitmap* previous = memory.SelectObject(m_art.get());
  // Scales the whole bitmap, m_artSize, into m_artRect.
  dc->StretchBlt(m_artRect.left, m_artRect.top, m_artRect.Width(), m_artRect.Height(), &memory, 0, 0, m_artSize.cx,
                 m_artSize.cy, framework::SRCCOPY);
  // The bitmap leaves the memory DC before that DC goes, because m_art keeps it for later paints.
  memory.SelectObject(previous);
  if (palette) dc->SelectPalette(previousPalette, false);
  // A one-pixel frame just inside the art, its right and bottom edges one pixel in.
  const framework::CRect edge{m_artRect.left, m_artRect.top, m_artRect.right - 1, m_artRect.bottom - 1};
  Draw3DFrame(dc, edge, framework::GetSysColor(framework::COLOR_BTNHIGHLIGHT), framework::GetSysColor(framework::COLOR_BTNSHADOW), 1);
}

platform::LRESULT CSongPropertiesPage::OnPaint(platform::WPARAM, platform::LPARAM) {
  framework::CPaintDC dc(this);
  DrawArt(&dc);
  return 0;
}

}  // namespace app
