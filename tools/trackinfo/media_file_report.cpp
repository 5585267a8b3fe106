/*
 * Reports .mp3 and .wav files by opening them with the player's own readers. Each report writes
 * "kind" and the reader's "result", and writes the format fields only when the open returns
 * kEngineOk. For an MP3 it adds the stream measure, the tags found, the text items and the
 * Sealtone section.
 */
#include "tools/trackinfo/media_file_report.h"

#include <strings.h>

#include <cstring>

#include "engine/engine_errors.h"
#include "media/mp3_file_source.h"
#include "media/track_file_format.h"
#include "media/wav_reader.h"
#include "tools/trackinfo/sealtone_report.h"

namespace tools {
namespace {

bool EndsWith(const std::string& path, const char* extension) {
  const size_t n = std::strlen(extension);
  return path.size() >= n && strcasecmp(path.c_str() + path.size() - n, extension) == 0;
}

// Any version other than the first two is written as "2.5".
const char* VersionText(int version) {
  switch (version) {
    case media::kMpegVersion1: return "1";
    case media::kMpegVersion2: return "2";
    default: return "2.5";
  }
}

void WriteMp3Texts(JsonWriter& json, media::CMp3FileSource& source) {
  static const struct {
    const char* name;
    int key;
  } kTexts[] = {{"title", media::kTextTitle},
                {"artist", media::kTextArtist},
                {"album", media::kTextAlbum},
                {"year", media::kTextYear},
                {"comment", media::kTextComment}};
  json.Key("texts");
  json.BeginObject();
  for (const auto& text : kTexts) {
    json.Key(text.name);
    char buffer[64];
    // The buffer is passed with its size; a negative return means the item is absent and is
    // written as null.
    if (source.GetTextItem(text.key, buffer, sizeof buffer) >= 0)
      json.Text(buffer);
    else
      json.Null();
  }
  json.EndObject();
}

void ReportMp3(JsonWriter& json, const std::string& path) {
  media::CMp3FileSource source(nullptr);
  const int result = source.Open(path, 0);
  json.NumberMember("result", result);
  if (result != engine::kEngineOk) return;
  const media::CMp3FileInfo& info = source.GetFileInfo();
  const media::Mp3StreamMeasure& measure = source.GetStreamMeasure();
  json.NumberMember("duration_ms", source.GetDuration());
  json.NumberMember("audio_start", info.firstFrameOffset);
  json.NumberMember("audio_end", info.audioEnd);
  json.TextMember("version", VersionText(info.firstHeader.version));
  json.NumberMember("layer", info.firstHeader.layer);
  json.NumberMember("sample_rate", info.firstHeader.sampleRate);
  json.NumberMember("channels", info.firstHeader.channels);
  json.NumberMember("bit_rate", measure.bitRate);
  json.BoolMember("vbr", measure.vbr);
  json.Key("frames");
  // The frame count is null unless the measure actually counted frames.
  if (measure.counted)
    json.Number(measure.frames);
  else
    json.Null();
  json.Key("tags");
  json.BeginObject();
  json.BoolMember("id3v1", info.hasId3v1);
  // ID3v2 and Lyrics3 tags are reported as present when their byte counts are positive.
  json.BoolMember("id3v2", info.id3v2Bytes > 0);
  json.BoolMember("lyrics3", info.lyrics3Bytes > 0);
  json.EndObject();
  WriteMp3Texts(json, source);
  WriteSealtone(json, source);
}

void ReportWav(JsonWriter& json, const std::string& path) {
  media::CWavReader reader(nullptr);
  const int result = reader.Open(path, 0);
  json.NumberMember("result", result);
  if (result != engine::kEngineOk) return;
  const media::WaveFormatRecord& format = reader.GetFormatBlock();
  json.NumberMember("duration_ms", reader.GetDuration());
  json.NumberMember("format_tag", format.formatTag);
  json.NumberMember("channels", format.channels);
  json.NumberMember("sample_rate", format.samplesPerSec);
  json.NumberMember("bits", format.bitsPerSample);
  json.NumberMember("data_bytes", static_cast<uint32_t>(reader.GetDataLength()));
}

}  // namespace

// For any other extension nothing is written and false is returned, leaving the caller to write
// its own kind.
bool ReportMediaFile(JsonWriter& json, const std::string& path) {
  if (EndsWith(path, ".mp3")) {
    json.TextMember("kind", "mp3");
    ReportMp3(json, path);
    return true;
  }
  if (EndsWith(path, ".wav")) {
    json.TextMember("kind", "wav");
    ReportWav(json, path);
    return true;
  }
  return false;
}

}  // namespace tools
