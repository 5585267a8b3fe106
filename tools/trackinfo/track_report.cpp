#include "tools/trackinfo/track_report.h"

#include <openssl/x509.h>
#include <strings.h>

#include <cstring>
#include <memory>

#include "engine/media_format.h"
#include "media/track_file_source.h"
#include "tools/trackinfo/sealtone_report.h"

namespace tools {
namespace {

const char* StateText(media::TrackSignature state) {
  switch (state) {
    case media::TrackSignature::kOk: return "ok";
    case media::TrackSignature::kBad: return "bad";
    default: return "none";
  }
}

// The certificate's subject as one line ("/C=US/O=..."), or empty when it does not decode.
std::string Subject(const std::vector<uint8_t>& der) {
  const unsigned char* p = der.data();
  std::unique_ptr<X509, decltype(&X509_free)> cert(d2i_X509(nullptr, &p, static_cast<long>(der.size())), X509_free);
  if (!cert) return std::string();
  char line[512];
  X509_NAME_oneline(X509_get_subject_name(cert.get()), line, sizeof line);
  return line;
}

void WriteSongFiles(JsonWriter& json, media::CTrackFileSource& reader) {
  json.Key("song_files");
  json.BeginArray();
  const auto& records = reader.GetSongFileRecords();
  for (size_t i = 0; i < records.size(); ++i) {
    const media::SongFileRecord& r = records[i];
    const std::vector<media::SeekPoint> table = reader.ReadSeekTable(static_cast<int>(i));
    json.BeginObject();
    json.NumberMember("codec", r.codecType);
    json.NumberMember("sample_rate", r.sampleRate);
    json.NumberMember("channels", r.channels);
    json.NumberMember("bit_rate", r.bitRate);
    json.Key("duration_ms");
    if (table.empty()) json.Null();
    else json.Number(table.back().timeMs);
    json.TextMember("kind", (r.flags & media::kSongFlagClip) ? "clip" : "entire song");
    json.NumberMember("seek_points", r.seekCount);
    json.EndObject();
  }
  json.EndArray();
}

}  // namespace

bool IsTrackFile(const std::string& path) {
  for (const char* extension : {".vqt", ".qv1", ".vqm", ".qvd"}) {
    const size_t n = std::strlen(extension);
    if (path.size() >= n && strcasecmp(path.c_str() + path.size() - n, extension) == 0) return true;
  }
  return false;
}

void ReportTrack(JsonWriter& json, const std::string& path) {
  media::CTrackFileSource reader(nullptr);
  // Mark mode 1, as the player opens tracks: the preferred entries' digests are compared.
  const int result = reader.Open(path, 1);
  json.NumberMember("result", result);
  json.Key("track");
  json.BeginObject();
  json.NumberMember("result", result);
  json.NumberMember("duration_ms", reader.GetDuration());
  json.NumberMember("layout", reader.GetLayout());
  json.Key("texts");
  json.BeginArray();
  for (const media::TrackText& text : reader.GetTexts()) {
    json.BeginObject();
    json.NumberMember("key", text.key);
    json.NumberMember("encoding", text.encoding);
    json.TextMember("value", text.text);
    json.EndObject();
  }
  json.EndArray();
  json.Key("pictures");
  json.BeginArray();
  for (int which : {1, 2}) {
    uint16_t kind = 0;
    size_t size = 0;
    if (!reader.GetPictureInfo(which, &kind, &size)) continue;
    json.BeginObject();
    json.NumberMember("kind", kind);
    json.NumberMember("bytes", static_cast<int64_t>(size));
    json.EndObject();
  }
  json.EndArray();
  WriteSongFiles(json, reader);
  json.Key("chosen");
  if (reader.GetSongFileCount() > 0) json.Number(reader.GetCurrentSongFile());
  else json.Null();
  json.TextMember("header_digest", StateText(reader.GetHeaderDigestState()));
  json.TextMember("signature", StateText(reader.GetSignatureState()));
  json.Key("chain");
  json.BeginArray();
  for (const auto& der : reader.GetChainCertificates()) json.Text(Subject(der));
  json.EndArray();
  json.BoolMember("partial", reader.IsPartial());
  json.Key("resume");
  if (reader.IsPartial()) {
    std::string text;
    int state = 0;
    uint32_t present = 0, value = 0;
    reader.GetResumeInfo(&text, &state, &present, &value);
    json.BeginObject();
    json.TextMember("text", text);
    json.NumberMember("state", state);
    json.NumberMember("bytes_present", present);
    json.NumberMember("download_value", value);
    json.EndObject();
  } else {
    json.Null();
  }
  WriteSealtone(json, reader);
  json.EndObject();
}

}  // namespace tools
