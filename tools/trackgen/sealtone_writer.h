#pragma once
// Writes Sealtone mark blocks signed with DSA keys in PEM form: the certificate chain (each
// certificate signed by the key before it, the first by the root key), the entries, and the
// block's DSA signature over SHA-1. The default keys are the project's test keys in tools/keys/.
#include <cstdint>
#include <string>
#include <vector>

#include "media/sealtone_digest.h"

namespace trackgen {

struct SealtoneAuthority {
  std::string name;
  std::string keyPem;
  uint32_t identifier = 0;
};

struct SealtoneSigner {
  std::string rootKeyPem;
  std::vector<SealtoneAuthority> chain;  // the last one signs the mark
};

// The test signer: root, "Tavoro TEST Sealtone Authority", "Tavoro TEST Sealtone Label".
SealtoneSigner TestSealtoneSigner(const std::string& keysFolder);

struct SealtoneAudioEntry {
  size_t songFile = 0;  // which song file (track) or stream (MP3, always 0) it describes
  bool preferred = true;
  bool hasBitRate = false, hasCodec = false;  // else those of the song file
  uint32_t bitRateKbps = 0;
  uint16_t codec = 0;
  media::SealtonePattern pattern;
};

struct SealtoneTextEntry {
  uint16_t field = 0;     // third code: 1 title, 2 album, 3 copyright, 4 artist, 5 label, 6 site
  uint16_t encoding = 1;  // second code: 1 UTF-8, any other the bytes as given
  std::string text;
};

struct SealtoneMarkSpec {
  uint16_t key = 0;
  std::vector<SealtoneAudioEntry> audio;
  std::vector<SealtoneTextEntry> texts;
  uint32_t trailer = 0;  // bytes after the signature
};

// What an audio entry covers: the audio bytes with the codec type and bit rate they are stored as.
struct SealtoneAudio {
  const uint8_t* data = nullptr;
  size_t length = 0;
  uint16_t codec = 0;
  uint32_t bitRateKbps = 0;
};

// Parses "ITEM;ITEM..." with the items key=N, audio=N[,other][,rate=K][,codec=C]
// [,pattern=START/INCLUDE/SKIP/REPEAT/GAP], text=CODE=VALUE (UTF-8), ansi=CODE=VALUE and
// trailer=N. False with a message.
bool ParseSealtoneMarkSpec(const std::string& text, SealtoneMarkSpec& spec, std::string& error);

// The certificate chain bytes.
bool BuildSealtoneChain(const SealtoneSigner& signer, std::vector<uint8_t>& chain, std::string& error);

// The mark block; `audio` is indexed by the entries' song-file numbers.
bool BuildSealtoneMark(const SealtoneMarkSpec& spec, const std::vector<SealtoneAudio>& audio,
                       const SealtoneSigner& signer, std::vector<uint8_t>& block, std::string& error);

}  // namespace trackgen
