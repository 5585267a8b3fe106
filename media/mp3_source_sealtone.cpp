// The MP3 file source's Sealtone check: every mark of the table in the data frames that verifies
// for this stream is loaded into the record, with the audio validated.
#include "media/mp3_file_scanner.h"
#include "media/mp3_file_source.h"
#include "media/mp3_sealtone.h"
#include "media/sealtone_record.h"

namespace media {

void CMp3FileSource::CheckSealtoneMarks(CMp3FileScanner& scanner) {
  SealtoneMarkTable table;
  if (!ReadSealtoneMarkTable(scanner, table)) return;
  for (const auto& mark : table.marks) {
    if (!VerifySealtoneMarkForStream(m_info, *mark, *m_file)) continue;
    if (!m_sealtoneRecord) m_sealtoneRecord = std::make_shared<CSealtoneRecord>();
    m_sealtoneRecord->Load(*mark, true);
  }
}

}  // namespace media
