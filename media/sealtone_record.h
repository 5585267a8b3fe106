#pragma once
// CSealtoneRecord: what the user interface shows of a track's verified Sealtone marks: six texts
// the marks vouch for and, per verified mark, a CSealtoneCertItem with a copy of its certificate
// chain and seven flags telling which parts of the track that mark validated. A later mark
// replaces the texts it carries and adds one more item.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/sealtone_cert_chain.h"

namespace media {

class CSealtoneMark;

// Flag indexes of a certificate item; the same order names the record's texts.
enum SealtoneField : int {
  kSealtoneTitle = 0,
  kSealtoneArtist = 1,
  kSealtoneAlbum = 2,
  kSealtoneCopyright = 3,
  kSealtoneRecordLabel = 4,
  kSealtoneArtistSite = 5,
  kSealtoneAudioData = 6,
};
inline constexpr int kSealtoneTextCount = 6;
inline constexpr int kSealtoneFlagCount = 7;

// The certificate tree's label of each flag.
const char* SealtoneFlagLabel(int index);

// The codec type an audio entry's second code names: 1 to 7 as they are, anything else 8.
int SealtoneCodeToStreamCode(int code);

class CSealtoneCertItem {
 public:
  explicit CSealtoneCertItem(std::unique_ptr<CSealtoneCertChain> chain) : m_chain(std::move(chain)) {}
  virtual ~CSealtoneCertItem() = default;
  void SetValidated(int index, bool value);
  bool IsValidated(int index) const;
  const CSealtoneCertChain& GetChain() const { return *m_chain; }

 private:
  std::unique_ptr<CSealtoneCertChain> m_chain;
  uint8_t m_validated[kSealtoneFlagCount] = {};
};

class CSealtoneRecord {
 public:
  CSealtoneRecord() = default;
  CSealtoneRecord(const CSealtoneRecord&) = delete;
  CSealtoneRecord& operator=(const CSealtoneRecord&) = delete;
  virtual ~CSealtoneRecord() = default;

  // Adds a verified mark: an item with its chain, flag 6 set to audioValidated, and the mark's
  // text entries stored in place of earlier texts of the same fields. Returns 1.
  int Load(const CSealtoneMark& mark, bool audioValidated);
  int GetCertCount() const { return static_cast<int>(m_items.size()); }
  // Item i in load order; null when out of range.
  const CSealtoneCertItem* GetCert(int i) const;
  // The text of a field (kSealtoneTitle ... kSealtoneArtistSite) in the ANSI code page; null
  // when no mark carried it.
  const char* GetText(int field) const;

 private:
  std::optional<std::string> m_texts[kSealtoneTextCount];
  std::vector<std::unique_ptr<CSealtoneCertItem>> m_items;
};

}  // namespace media
