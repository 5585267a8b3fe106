// The input is one Sealtone mark block. It is parsed as a mark and, on its own, as a certificate
// chain; every accessor is asked about every entry whether or not the mark verified, the record
// loads it, and the first entry's pattern digests the input itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "media/sealtone_mark.h"
#include "media/sealtone_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  media::CSealtoneMark mark;
  const bool verified = mark.Parse(data, size);
  for (int i = 0; i <= mark.GetEntryCount(); ++i) {
    uint16_t codes[4];
    mark.GetEntryCodes(i, &codes[0], &codes[1], &codes[2], &codes[3]);
    size_t length = 0;
    const uint8_t* body = mark.GetEntryData(i, &length);
    if (body && (body < data || body + length > data + size)) abort();
    const uint8_t* info = mark.GetEntryInfo(i, &length);
    if (info && (info < data || info + length > data + size)) abort();
    mark.IsEntryPreferred(i);
    media::SealtonePattern pattern;
    if (mark.GetEntryPattern(i, &pattern)) {
      media::CSealtoneDigest digest(pattern);
      digest.RunOverBuffer(data, size);
    }
  }
  media::CSealtoneRecord record;
  record.Load(mark, verified);
  for (int f = 0; f < media::kSealtoneTextCount; ++f) record.GetText(f);

  media::CSealtoneCertChain chain;
  chain.SetData(data, size);
  for (int i = 0; i < chain.GetCertCount(); ++i) {
    chain.GetCertName(i);
    chain.GetCertValue(i);
    if (chain.GetCertKey(i) && chain.GetKeyLength(i) > chain.GetData().size()) abort();
  }
  chain.GetChainSize();
  return 0;
}
