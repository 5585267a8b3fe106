/*
 * Builds and drives the Song Properties sheet. Each constructor records which source the sheet
 * stands over and adds both pages. OnInitDialog leaves a single OK button and starts a one-shot
 * timer, and OnTimer gathers everything through LoadProperties, then fills both pages. The pages
 * read the gathered SongProperties back through Properties and GetPalette, so LoadProperties must
 * run before either page's Fill shows anything. Over a path, m_record stays empty until gathering
 * reads it.
 */
#include "app/dialogs/song_properties_dlg.h"

#include <cstring>

#include "app/dialogs/sealtone_page.h"
#include "app/dialogs/song_properties_page.h"
#include "app/dialogs/media_by_serial.h"
#include "engine/media_node.h"
#include "framework/message_box.h"
#include "framework/cursor.h"

namespace app {

namespace {

// The sheet shows and paints first; the gathering, which may read files under the wait cursor,
// runs only after this delay.
constexpr unsigned kGatherDelayMs = 100;

}  // namespace

CSongPropertiesDlg::CSongPropertiesDlg(const std::string& caption, const media::songlist_entry& record, framework::CPalette* palette,
                                       framework::CWnd* parent, int startPage)
    : CPropertySheet(caption, parent, static_cast<unsigned>(startPage)),
      m_sourceKind(Source::kRecord),
      m_palette(palette),
      m_record(record) {
  AddPages(startPage);
}

CSongPropertiesDlg::CSongPropertiesDlg(const std::string& caption, const std::string& path, framework::CPalette* palette,
                                       framework::CWnd* parent, int startPage)
    : CPropertySheet(caption, parent, static_cast<unsigned>(startPage)), m_sourceKind(Source::kPath), m_palette(palette), m_path(path) {
  AddPages(startPage);
}

CSongPropertiesDlg::CSongPropertiesDlg(const std::string& caption, MediaBySerial* serials, uintptr_t mediaSerial,
                                       framework::CPalette* palette, framework::CWnd* parent, int startPage)
    : CPropertySheet(caption, parent, static_cast<unsigned>(startPage)),
      m_sourceKind(Source::kMedia),
      m_palette(palette),
      m_serials(serials),
      m_mediaSerial(mediaSerial) {
  AddPages(startPage);
}

CSongPropertiesDlg::~CSongPropertiesDlg() {
  // The pages' windows go with the sheet's, before the page objects.
  if (m_hWnd) DestroyWindow();
}

void CSongPropertiesDlg::AddPages(int startPage) {
  // No Apply button, since nothing on the pages is edited.
  m_psh.dwFlags |= framework::PSH_NOAPPLYNOW;
  m_songPage = std::make_unique<CSongPropertiesPage>(this);
  m_sealtonePage = std::make_unique<CSealtonePage>(this);
  AddPage(m_songPage.get());
  AddPage(m_sealtonePage.get());
  // Only the start page waits for the timer. The other page fills as soon as its window is made,
  // or from OnTimer if that window exists by then.
  if (startPage == kSealtonePage) m_sealtonePage->SetPending();
  else m_songPage->SetPending();
}

const framework::MessageMap* CSongPropertiesDlg::GetMessageMap() const {
  static const framework::MessageMap map(framework::CPropertySheet::StaticMap(), {
      framework::MapMessage<CSongPropertiesDlg>(platform::WM_TIMER, &CSongPropertiesDlg::OnTimer),
  });
  return &map;
}

std::string CSongPropertiesDlg::GetItemPath() const {
  // The record's path is a fixed array that may be full without a terminator, so strnlen bounds
  // the copy to the array's size.
  if (m_sourceKind == Source::kRecord) return std::string(m_record.path, strnlen(m_record.path, sizeof m_record.path));
  if (m_sourceKind == Source::kPath) return m_path;
  return "Streaming track";
}

const media::songlist_entry* CSongPropertiesDlg::GetTrackRecord() const {
  // Over a path, the record means something only once LoadProperties has read it into m_record.
  if (m_sourceKind == Source::kRecord || (m_sourceKind == Source::kPath && m_gathered)) return &m_record;
  return nullptr;
}

bool CSongPropertiesDlg::OnInitDialog() {
  const bool result = CPropertySheet::OnInitDialog();
  // One button: OK where Cancel was.
  framework::CWnd* ok = GetDlgItem(framework::IDOK);
  framework::CWnd* cancel = GetDlgItem(framework::IDCANCEL);
  if (ok && cancel) {
    framework::CRect place;
    cancel->GetWindowRect(place);
    framework::CPoint corner{place.left, place.top};
    ScreenToClient(corner);
    ok->MoveWindow(corner.x, corner.y, place.Width(), place.Height());
    cancel->ShowWindow(framework::SW_HIDE);
  }
  SetTimer(kGatherTimer, kGatherDelayMs);
  return result;
}

platform::LRESULT CSongPropertiesDlg::OnTimer(platform::WPARAM id, platform::LPARAM) {
  if (id != kGatherTimer) return 0;
  // Killed before the gathering, so the gathering runs once however long it takes.
  KillTimer(kGatherTimer);
  framework::HCURSOR previous = framework::SetCursor(framework::LoadStandardCursor(framework::IDC_WAIT));
  LoadProperties();
  m_songPage->Fill();
  m_sealtonePage->Fill();
  framework::SetCursor(previous);
  return 0;
}

void CSongPropertiesDlg::LoadProperties() {
  switch (m_sourceKind) {
    case Source::kRecord: m_properties = GatherFromRecord(m_record); break;
    case Source::kPath:
      // Reads into m_record, which GetTrackRecord returns from here on.
      ReadTrackRecord(m_path, m_record);
      m_properties = GatherFromRecord(m_record);
      break;
    case Source::kMedia: {
      // The media object may have been closed since the sheet was opened: then there is none.
      engine::CMediaObject* media = m_serials ? m_serials->FindBySerial(m_mediaSerial) : nullptr;
      // dynamic_cast yields null for a media object of another kind, and GatherFromMedia then
      // gives empty texts.
      m_properties = GatherFromMedia(dynamic_cast<engine::CMediaNode*>(media));
      break;
    }
  }
  m_gathered = true;
}

void ShowSongPropertiesForRecord(const media::songlist_entry* record, framework::CPalette* palette, framework::CWnd* parent) {
  if (!record) return;
  // The constructor copies the record, so the caller's pointer need only live for this call.
  // DoModal returns when the sheet closes.
  CSongPropertiesDlg sheet("Song Properties", *record, palette, parent, CSongPropertiesDlg::kSongPage);
  sheet.DoModal();
}

}  // namespace app
