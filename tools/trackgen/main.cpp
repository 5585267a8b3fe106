// trackgen [options] OUTPUT
// Writes a track file from encoded audio. Options, in any order:
//   --layout 1|2               the file layout (default 2)
//   --song PATH[,clip][,frames][,seek=MS]
//                              a song file from .aac (ADTS), .ac3, .mp3 or .wav; "clip" marks an
//                              excerpt, "frames" stores seek times in sample frames, seek= sets
//                              the seek-point spacing (default 1000 ms); repeat for more
//   --text KEY[:ENC]=VALUE     a text item; VALUE is UTF-8 and stored as encoding ENC: 3 UTF-8
//                              (default), 4 UCS-2, any other number as the bytes given
//   --picture N=PATH           data block N (1 or 2), kind 1, from the file's bytes
//   --stream-info FI,FO,CS,CL,CFI,CFO
//                              fades and clip window in ms
//   --master                   a master marker (the file cannot be played)
//   --unsigned                 no signature block and digest table
//   --key PEM --cert DER...    sign with this key under these certificates (chain order);
//                              default: the project's test signer under its test CA
//   --algorithm 7|8            MD5 or SHA-1 with RSA (default 8)
//   --partial LOCATOR          a download in progress of LOCATOR (layout 2)
//   --cut N                    drop the last N bytes of the file (an unfinished download)
//   --mark ITEM[;ITEM...]      a Sealtone mark chunk; repeat for more. Items: key=N (the chunk's
//                              mark key, default 0); audio=N[,other][,rate=K][,codec=C]
//                              [,pattern=START/INCLUDE/SKIP/REPEAT/GAP] an entry for song file N
//                              (preferred unless "other"; bit rate and codec those of the song
//                              file unless given); text=CODE=VALUE a UTF-8 text entry (CODE 1
//                              title, 2 album, 3 copyright, 4 artist, 5 record label, 6 artist
//                              site); ansi=CODE=VALUE the same with the bytes as given;
//                              trailer=N bytes after the signature
//   --mp3 PATH                 write an MP3 file in place of a track: PATH's stream with the marks
//                              of --mark in data frames at the end of its audio (audio=0 names
//                              the stream: its audio from the first frame header to the end)
//   --mark-keys ROOT,KEY1,KEY2...
//                              DSA keys (PEM) that sign the marks: the root signs the first
//                              certificate, each key the next, the last one the mark; default the
//                              project's Sealtone test keys
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media/track_file_format.h"
#include "platform/ansi_text.h"
#include "platform/file_system.h"
#include "tools/trackgen/big_endian_writer.h"
#include "tools/trackgen/mp3_data_frame_writer.h"
#include "tools/trackgen/option_text.h"
#include "tools/trackgen/sealtone_writer.h"
#include "tools/trackgen/song_file_builder.h"
#include "tools/trackgen/track_writer.h"

namespace {

using trackgen::ParseNumber;
using trackgen::Split;

int Fail(const std::string& message) {
  std::fprintf(stderr, "trackgen: %s\n", message.c_str());
  return 1;
}

// The output whole or not at all: a full disk fails the write, however late it shows.
int WriteOutput(const std::string& output, const std::vector<uint8_t>& file) {
  if (platform::ReplaceFileContents(platform::PathFromFileSystem(output), std::string_view(reinterpret_cast<const char*>(file.data()), file.size()))) return 0;
  return Fail("cannot write " + output);
}

// UTF-8 to little-endian UCS-2 (code points past U+FFFF are refused).
bool Utf8ToUcs2(const std::string& text, std::vector<uint8_t>& out) {
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<uint8_t>(text[i]);
    uint32_t cp = 0;
    size_t n = 1;
    if (b < 0x80) cp = b;
    else if ((b & 0xE0) == 0xC0) cp = b & 0x1F, n = 2;
    else if ((b & 0xF0) == 0xE0) cp = b & 0x0F, n = 3;
    else return false;
    if (i + n > text.size()) return false;
    for (size_t k = 1; k < n; ++k) cp = cp << 6 | (static_cast<uint8_t>(text[i + k]) & 0x3F);
    out.push_back(static_cast<uint8_t>(cp));
    out.push_back(static_cast<uint8_t>(cp >> 8));
    i += n;
  }
  return true;
}

bool TextChunk(const std::string& spec, trackgen::Chunk& chunk) {
  const size_t eq = spec.find('=');
  if (eq == std::string::npos) return false;
  const std::vector<std::string> keyParts = Split(spec.substr(0, eq), ':');
  uint32_t key = 0, encoding = 3;
  if (!ParseNumber(keyParts[0], key) || key > 0xFFFF) return false;
  if (keyParts.size() > 1 && (!ParseNumber(keyParts[1], encoding) || encoding > 0xFFFF)) return false;
  const std::string value = spec.substr(eq + 1);
  std::vector<uint8_t> bytes;
  if (encoding == 4) {
    if (!Utf8ToUcs2(value, bytes)) return false;
  } else {
    bytes.assign(value.begin(), value.end());
  }
  if (bytes.size() > 0xFFFF) return false;
  chunk = {media::kChunkText, static_cast<uint16_t>(key), {}};
  trackgen::BigEndianWriter w(chunk.payload);
  w.U16(static_cast<uint16_t>(encoding));
  w.U16(static_cast<uint16_t>(bytes.size()));
  w.Bytes(bytes);
  return true;
}

// The audio data of a song-file chunk as a mark describes it.
trackgen::SealtoneAudio SongAudio(const trackgen::Chunk& song) {
  const std::vector<uint8_t>& c = song.payload;
  const auto be32 = [&](size_t at) {
    return (uint32_t{c[at]} << 24) | (uint32_t{c[at + 1]} << 16) | (uint32_t{c[at + 2]} << 8) | c[at + 3];
  };
  const uint32_t seekAt = be32(media::kSongFileSeekTableAt);
  const uint32_t audioAt = be32(seekAt);
  return {c.data() + audioAt, be32(media::kSongFileDataLengthAt), song.subId, be32(media::kSongFileBitRateAt)};
}

}  // namespace

int main(int argc, char** argv) {
  trackgen::TrackLayout layout;
  layout.signer.keyPem = TRACKGEN_KEYS_DIR "/test_signing_key.pem";
  std::vector<std::string> certificates;
  std::vector<trackgen::Chunk> texts, pictures, songs, extras, marks;
  std::vector<trackgen::SealtoneMarkSpec> markSpecs;
  trackgen::SealtoneSigner markSigner = trackgen::TestSealtoneSigner(TRACKGEN_KEYS_DIR);
  uint32_t cut = 0;
  std::string output, mp3Input;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto next = [&](std::string& value) {
      if (i + 1 >= argc) return false;
      value = argv[++i];
      return true;
    };
    std::string value;
    if (arg == "--layout") {
      uint32_t n = 0;
      if (!next(value) || !ParseNumber(value, n) || (n != 1 && n != 2)) return Fail("--layout takes 1 or 2");
      layout.layout = static_cast<int>(n);
    } else if (arg == "--song") {
      if (!next(value)) return Fail("--song needs a file");
      const std::vector<std::string> parts = Split(value, ',');
      trackgen::SongFileOptions options;
      for (size_t k = 1; k < parts.size(); ++k) {
        if (parts[k] == "clip") options.clip = true;
        else if (parts[k] == "frames") options.seekInFrames = true;
        else if (parts[k].rfind("seek=", 0) == 0 && ParseNumber(parts[k].substr(5), options.seekIntervalMs) &&
                 options.seekIntervalMs > 0) continue;
        else return Fail("unknown song option " + parts[k]);
      }
      trackgen::SongFile song;
      std::string error;
      if (!trackgen::BuildSongFile(parts[0], options, song, error)) return Fail(error);
      songs.push_back({media::kChunkSongFile, song.codecType, std::move(song.chunk)});
    } else if (arg == "--text") {
      trackgen::Chunk chunk;
      if (!next(value) || !TextChunk(value, chunk)) return Fail("--text takes KEY[:ENC]=VALUE");
      texts.push_back(std::move(chunk));
    } else if (arg == "--picture") {
      const size_t eq = next(value) ? value.find('=') : std::string::npos;
      uint32_t which = 0;
      if (eq == std::string::npos || !ParseNumber(value.substr(0, eq), which) || which > 0xFFFF)
        return Fail("--picture takes N=PATH");
      std::ifstream in(value.substr(eq + 1), std::ios::binary);
      if (!in) return Fail("cannot read " + value.substr(eq + 1));
      trackgen::Chunk chunk{media::kChunkDataBlock, static_cast<uint16_t>(which), {0, 1, 0, 0}};
      chunk.payload.insert(chunk.payload.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      pictures.push_back(std::move(chunk));
    } else if (arg == "--stream-info") {
      const std::vector<std::string> parts = next(value) ? Split(value, ',') : std::vector<std::string>{};
      if (parts.size() != 6) return Fail("--stream-info takes six numbers");
      uint32_t v[6];
      for (int k = 0; k < 6; ++k)
        if (!ParseNumber(parts[k], v[k])) return Fail("--stream-info takes six numbers");
      trackgen::Chunk chunk{media::kChunkStreamInfo, 0, {}};
      trackgen::BigEndianWriter w(chunk.payload);
      w.U32(0);
      w.U32(0);
      w.U16(static_cast<uint16_t>(v[0]));
      w.U16(static_cast<uint16_t>(v[1]));
      w.U32(v[2]);
      w.U32(v[3]);
      w.U16(static_cast<uint16_t>(v[4]));
      w.U16(static_cast<uint16_t>(v[5]));
      extras.push_back(std::move(chunk));
    } else if (arg == "--master") {
      extras.push_back({media::kChunkMaster, 0, {}});
    } else if (arg == "--unsigned") {
      layout.sign = false;
    } else if (arg == "--key") {
      if (!next(layout.signer.keyPem)) return Fail("--key needs a file");
    } else if (arg == "--cert") {
      if (!next(value)) return Fail("--cert needs a file");
      certificates.push_back(value);
    } else if (arg == "--algorithm") {
      uint32_t a = 0;
      if (!next(value) || !ParseNumber(value, a) || (a != 7 && a != 8)) return Fail("--algorithm takes 7 or 8");
      layout.signer.algorithm = static_cast<uint16_t>(a);
    } else if (arg == "--partial") {
      if (!next(layout.resumeText)) return Fail("--partial needs a locator");
      layout.partial = true;
    } else if (arg == "--cut") {
      if (!next(value) || !ParseNumber(value, cut)) return Fail("--cut takes a byte count");
    } else if (arg == "--mark") {
      trackgen::SealtoneMarkSpec spec;
      std::string error;
      if (!next(value)) return Fail("--mark needs its items");
      if (!trackgen::ParseSealtoneMarkSpec(value, spec, error)) return Fail(error);
      markSpecs.push_back(std::move(spec));
    } else if (arg == "--mp3") {
      if (!next(mp3Input)) return Fail("--mp3 needs a file");
    } else if (arg == "--mark-keys") {
      const std::vector<std::string> keys = next(value) ? Split(value, ',') : std::vector<std::string>{};
      if (keys.size() < 2) return Fail("--mark-keys takes a root key and at least one more");
      markSigner = {keys[0], {}};
      for (size_t k = 1; k < keys.size(); ++k)
        markSigner.chain.push_back({"Sealtone Authority " + std::to_string(k), keys[k], static_cast<uint32_t>(k)});
    } else if (!arg.empty() && arg[0] != '-' && output.empty()) {
      output = arg;
    } else {
      return Fail("unknown argument " + arg);
    }
  }
  if (output.empty()) return Fail("usage: trackgen [options] OUTPUT (see the source's head for the options)");
  layout.signer.certificates = certificates.empty()
                                   ? std::vector<std::string>{TRACKGEN_KEYS_DIR "/test_ca_cert.der",
                                                              TRACKGEN_KEYS_DIR "/test_signing_cert.der"}
                                   : certificates;
  if (layout.partial && layout.layout != 2) return Fail("--partial needs layout 2");

  if (!mp3Input.empty()) {
    std::vector<uint8_t> file;
    std::string error;
    if (!trackgen::WriteMarkedMp3(mp3Input, markSpecs, markSigner, file, error)) return Fail(error);
    return WriteOutput(output, file);
  }
  std::vector<trackgen::SealtoneAudio> songAudio;
  for (const trackgen::Chunk& song : songs) songAudio.push_back(SongAudio(song));
  for (const trackgen::SealtoneMarkSpec& spec : markSpecs) {
    trackgen::Chunk chunk{media::kChunkSealtoneMark, spec.key, {}};
    std::string error;
    if (!trackgen::BuildSealtoneMark(spec, songAudio, markSigner, chunk.payload, error)) return Fail(error);
    marks.push_back(std::move(chunk));
  }

  // Texts first, then stream information and markers, pictures, marks, and the song files last.
  std::vector<trackgen::Chunk> chunks = std::move(texts);
  for (auto* group : {&extras, &pictures, &marks, &songs})
    for (auto& chunk : *group) chunks.push_back(std::move(chunk));
  std::vector<uint8_t> file;
  std::string error;
  if (!trackgen::WriteTrack(std::move(chunks), layout, file, error)) return Fail(error);
  file.resize(file.size() - std::min<size_t>(cut, file.size()));
  return WriteOutput(output, file);
}
