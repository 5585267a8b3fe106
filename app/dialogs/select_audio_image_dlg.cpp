/*
 * Turns each song file of the media node into a list line with SongFileLine and preselects the
 * first file with the highest bit rate. Selection changes update the clip and entire-song buttons.
 * OK stores the selected line and the clip flag for the caller to read after IDOK.
 */
#include "app/dialogs/select_audio_image_dlg.h"

#include "engine/media_format.h"
#include "engine/media_node.h"
#include "framework/message_box.h"
#include "framework/control.h"
#include "framework/list_box.h"
#include "framework/resource/resource_module.h"
#include "resources/player_dialog_ids.h"
#include "resources/player_string_ids.h"

namespace app {

namespace {

// The data-rate names by the highest bit rate (kbit/s) each stands for.
struct RateName {
  uint32_t upToKbps;
  unsigned stringId;
};
// Kept in ascending order, because SongFileLine takes the first bound that is at least the rate.
// The last bound, UINT32_MAX, catches every remaining rate.
constexpr RateName kRateNames[] = {
    {14, IDS_SPEED_14_4}, {28, IDS_SPEED_28_8}, {63, IDS_SPEED_ISDN_1}, {127, IDS_SPEED_ISDN_2}, {UINT32_MAX, IDS_SPEED_CD},
};

}  // namespace

std::string SongFileLine(uint32_t bitRateKbps, uint32_t codecType) {
  unsigned rateId = IDS_SPEED_CD;
  // For example, 64 kbit/s passes 14, 28 and 63 and stops at 127, giving the second ISDN name. A
  // rate of 14 stops at the first entry.
  for (const RateName& name : kRateNames)
    if (bitRateKbps <= name.upToKbps) {
      rateId = name.stringId;
      break;
    }
  return framework::LoadText(rateId) + " - " + framework::LoadText(codecType == engine::kCodecLinearPcm ? IDS_UNCOMPRESSED : IDS_COMPRESSED);
}

CSelectAudioImageDlg::CSelectAudioImageDlg(engine::CMediaNode* media, framework::CWnd* parent)
    : CDialog(IDD_SELECT_AUDIO_IMAGE, parent), m_media(media) {}

bool CSelectAudioImageDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Without a media node the list stays empty, so OK and double presses do nothing.
  if (!m_media) return true;
  framework::CListBox list(GetControl(IDC_SONG_FILES));
  int best = -1;
  uint32_t bestRate = 0, bestKind = 0;
  const int count = m_media->GetSongFileCount();
  for (int i = 0; i < count; ++i) {
    engine::CMediaFormat format;
    m_media->GetSongFileInfo(i, &format);
    list.AddString(SongFileLine(format.GetBitrate(), format.GetCodecType()));
    // The first of the highest rate wins.
    if (best < 0 || format.GetBitrate() > bestRate) best = i, bestRate = format.GetBitrate(), bestKind = format.GetSongKind();
  }
  if (best >= 0) {
    list.SetCurSel(best);
    ShowKind(bestKind);
  }
  return true;
}

void CSelectAudioImageDlg::ShowKind(uint32_t songKind) {
  const bool clipOnly = songKind == engine::kSongKindClip;
  CheckDlgButton(IDC_CLIP_ONLY, clipOnly ? framework::BST_CHECKED : framework::BST_UNCHECKED);
  CheckDlgButton(IDC_ENTIRE_SONG, clipOnly ? framework::BST_UNCHECKED : framework::BST_CHECKED);
  // A clip-only file cannot play as the entire song, so that button is also disabled.
  if (framework::CWnd* entire = GetDlgItem(IDC_ENTIRE_SONG)) entire->EnableWindow(!clipOnly);
}

bool CSelectAudioImageDlg::OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) {
  // Every notification from the list is consumed here and never passed to the base handler.
  if (framework::LOWORD(wParam) == IDC_SONG_FILES) {
    OnListNotification(framework::HIWORD(wParam));
    return true;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CSelectAudioImageDlg::OnListNotification(unsigned code) {
  if (code == framework::LBN_DBLCLK) {
    // Goes through OnOK, so a double press ends the dialog only when a line is selected.
    OnOK();
  } else if (code == framework::LBN_SELCHANGE && m_media) {
    const int line = framework::CListBox(GetControl(IDC_SONG_FILES)).GetCurSel();
    if (line < 0) return;
    engine::CMediaFormat format;
    m_media->GetSongFileInfo(line, &format);
    ShowKind(format.GetSongKind());
  }
}

void CSelectAudioImageDlg::OnOK() {
  const int line = framework::CListBox(GetControl(IDC_SONG_FILES)).GetCurSel();
  // OK without a chosen line does nothing: no song file is taken that the user did not choose.
  if (line < 0) return;
  m_songFileIndex = line;
  // The clip flag is 1 whenever "entire song" is not checked, which includes a clip-only file
  // where ShowKind disabled that button.
  m_clipFlag = IsDlgButtonChecked(IDC_ENTIRE_SONG) == framework::BST_CHECKED ? 0 : 1;
  EndDialog(framework::IDOK);
}

}  // namespace app
