#pragma once
// Lays out a track file of either layout from its chunks and, for a finished second-layout file,
// adds the signature block and the signed chunk-digest table. Signing uses OpenSSL: an RSA key
// in PEM and the DER certificates of its chain, the first issued by the root.
#include <cstdint>
#include <string>
#include <vector>

namespace trackgen {

struct Chunk {
  uint16_t type;
  uint16_t subId;
  std::vector<uint8_t> payload;
};

struct Signer {
  std::string keyPem;
  std::vector<std::string> certificates;  // chain order
  std::string attributes = "signer=trackgen";
  uint16_t algorithm = 8;  // 7 MD5 with RSA, 8 SHA-1 with RSA
};

struct TrackLayout {
  int layout = 2;
  bool sign = true;
  Signer signer;
  // A download in progress (layout 2 only): the resume text and the server's value; `reserved`
  // unused directory entries stay free.
  bool partial = false;
  std::string resumeText;
  uint32_t downloadValue = 0;
  uint32_t reserved = 2;
};

// The digest rule of the reader: the whole chunk for texts and signature blocks; for a song file
// the record, its extra-record offset (or four zeros), the seek table and the extra records.
// False for a chunk without a rule.
bool ChunkDigest(const Chunk& chunk, uint8_t digest[20]);

// The file's bytes, or false with a message.
bool WriteTrack(std::vector<Chunk> chunks, const TrackLayout& layout, std::vector<uint8_t>& file, std::string& error);

}  // namespace trackgen
