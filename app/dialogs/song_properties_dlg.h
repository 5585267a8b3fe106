#pragma once
// Song Properties: a modal sheet with the "Song Properties" and "Sealtone" pages, over a track
// record, a file path or the engine's media object (named by its listener serial, so that a
// media object closed meanwhile is simply not there). Shortly after it shows (timer 10, 100 ms)
// it gathers everything once, with the wait cursor, and fills both pages; the pages only copy
// what it gathered. It keeps copies of all it shows and points into nothing it was given.
#include <memory>
#include <string>

#include "app/dialogs/song_properties_data.h"
#include "framework/gdi_objects.h"
#include "framework/property_sheet.h"
#include "media/song_list_entry.h"

namespace app {

class MediaBySerial;
class CSongPropertiesPage;
class CSealtonePage;

class CSongPropertiesDlg : public framework::CPropertySheet {
 public:
  static constexpr int kSongPage = 0;
  static constexpr int kSealtonePage = 1;
  // The timer after which the sheet gathers and fills its pages.
  static constexpr uintptr_t kGatherTimer = 10;

  // The pages build their pictures with palette (the caller's, not owned; may be null).
  // Over a track record (copied now).
  CSongPropertiesDlg(const std::string& caption, const media::songlist_entry& record, framework::CPalette* palette,
                     framework::CWnd* parent, int startPage);
  // Over a file path: its record is read when the sheet gathers.
  CSongPropertiesDlg(const std::string& caption, const std::string& path, framework::CPalette* palette, framework::CWnd* parent,
                     int startPage);
  // Over the media object serials (the listener) knows by serial.
  CSongPropertiesDlg(const std::string& caption, MediaBySerial* serials, uintptr_t mediaSerial, framework::CPalette* palette,
                     framework::CWnd* parent, int startPage);
  ~CSongPropertiesDlg() override;
  const framework::MessageMap* GetMessageMap() const override;

  // Gathers what the pages show (once the timer fired, or when a test calls it).
  void LoadProperties();
  const SongProperties& Properties() const { return m_properties; }
  bool IsGathered() const { return m_gathered; }
  std::string GetItemPath() const;
  framework::CPalette* GetPalette() const { return m_palette; }
  // The record shown: the given one, or the one read from the path; null over a media object.
  const media::songlist_entry* GetTrackRecord() const;

  bool OnInitDialog() override;
  platform::LRESULT OnTimer(platform::WPARAM id, platform::LPARAM);

 private:
  enum class Source { kRecord, kPath, kMedia };
  void AddPages(int startPage);

  Source m_sourceKind;
  framework::CPalette* m_palette;
  media::songlist_entry m_record{};
  std::string m_path;
  MediaBySerial* m_serials = nullptr;
  uintptr_t m_mediaSerial = 0;
  std::unique_ptr<CSongPropertiesPage> m_songPage;
  std::unique_ptr<CSealtonePage> m_sealtonePage;
  SongProperties m_properties;
  bool m_gathered = false;
};

// The organizer's way in: the sheet over a pool record, modal, without Apply; nothing for a
// null record.
void ShowSongPropertiesForRecord(const media::songlist_entry* record, framework::CPalette* palette, framework::CWnd* parent);

}  // namespace app
