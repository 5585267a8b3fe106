#include "tools/trackinfo/sealtone_report.h"

#include "engine/file_source.h"
#include "media/sealtone_record.h"

namespace tools {
namespace {

// JSON names of the record's fields, in flag order.
constexpr const char* kFieldNames[media::kSealtoneFlagCount] = {"title",        "artist",      "album", "copyright",
                                                                "record_label", "artist_site", "audio"};

bool AnyItemValidated(const media::CSealtoneRecord* record, int field) {
  for (int i = 0; record && i < record->GetCertCount(); ++i)
    if (record->GetCert(i)->IsValidated(field)) return true;
  return false;
}

}  // namespace

void WriteSealtone(JsonWriter& json, engine::CFileSource& source) {
  const media::CSealtoneRecord* record = source.GetSealtoneRecord();
  json.Key("sealtone");
  json.BeginObject();
  json.BoolMember("has_marks", source.HasSealtoneMarks() != 0);
  json.BoolMember("valid", record != nullptr);
  json.BoolMember("audio_validated", AnyItemValidated(record, media::kSealtoneAudioData));
  json.Key("texts");
  json.BeginObject();
  for (int field = 0; field < media::kSealtoneTextCount; ++field) {
    json.Key(kFieldNames[field]);
    json.BeginObject();
    const char* text = record ? record->GetText(field) : nullptr;
    json.Key("value");
    if (text) json.Text(text);
    else json.Null();
    json.BoolMember("validated", AnyItemValidated(record, field));
    json.EndObject();
  }
  json.EndObject();
  json.Key("items");
  json.BeginArray();
  for (int i = 0; record && i < record->GetCertCount(); ++i) {
    const media::CSealtoneCertItem* item = record->GetCert(i);
    json.BeginObject();
    json.Key("certificates");
    json.BeginArray();
    for (int c = 0; c < item->GetChain().GetCertCount(); ++c) json.Text(item->GetChain().GetCertName(c));
    json.EndArray();
    json.Key("validated");
    json.BeginArray();
    for (int field = 0; field < media::kSealtoneFlagCount; ++field)
      if (item->IsValidated(field)) json.Text(kFieldNames[field]);
    json.EndArray();
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
}

}  // namespace tools
