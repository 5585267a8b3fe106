#include "tools/trackinfo/file_reports.h"

#include <strings.h>

#include <cstring>

#include "foundation/url_scheme.h"
#include "media/launch_file.h"
#include "media/song_list.h"
#include "media/stream_locator.h"
#include "media/text_field.h"
#include "platform/file_system.h"
#include "tools/trackinfo/json_writer.h"

namespace tools {
namespace {

using media::FieldText;

std::string_view WithoutLineEnd(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

bool HasExtension(const std::string& path, const char* extension) {
  const size_t n = std::strlen(extension);
  return path.size() >= n && strcasecmp(path.c_str() + path.size() - n, extension) == 0;
}

void WriteEntries(JsonWriter& json, const media::CSongList& list) {
  json.Key("entries");
  json.BeginArray();
  for (int i = 0; i < list.GetCount(); ++i) {
    media::songlist_entry entry;
    const int complete = list.GetEntry(i, entry);
    json.BeginObject();
    json.Key("complete"), json.Bool(complete == 1);
    json.Key("kind"), json.Number(entry.kind);
    json.Key("path"), json.Text(FieldText(entry.path));
    json.Key("title"), json.Text(FieldText(entry.title));
    json.Key("artist"), json.Text(FieldText(entry.artist));
    json.Key("album"), json.Text(FieldText(entry.album));
    json.Key("duration"), json.Number(entry.duration);
    json.Key("genre"), json.Text(FieldText(entry.genre));
    json.Key("action"), json.Text(FieldText(entry.action));
    json.Key("volume_name"), json.Text(FieldText(entry.volume_name));
    json.Key("extra"), json.Text(FieldText(entry.extra));
    json.Key("blob_count"), json.Number(entry.blob_count);
    json.Key("blob"), json.Text(FieldText(entry.blob));
    json.EndObject();
  }
  json.EndArray();
}

void ReportSongList(JsonWriter& json, const std::string& path) {
  media::CSongList list;
  // Loading creates a missing file; a tool that only looks must not leave files behind.
  const int result = platform::FileExists(path) ? list.Load(path) : 1;
  json.Key("result"), json.Number(result);
  json.Key("version"), json.Number(list.GetVersion());
  json.Key("name"), json.Text(list.GetName());
  json.Key("count"), json.Number(list.GetCount());
  json.Key("extension");
  if (list.GetVersion() == 4) {
    json.BeginObject();
    json.Key("value"), json.Number(list.GetExtensionValue());
    json.Key("text"), json.Text(list.GetExtensionText());
    json.EndObject();
  } else {
    json.Null();
  }
  WriteEntries(json, list);
}

void WriteLocator(JsonWriter& json, std::string_view text) {
  size_t prefix = 0;
  const int scheme = foundation::GetUrlScheme(text, &prefix);
  media::StreamLocator locator;
  int parsed = 0;
  const bool download = foundation::IsDownloadScheme(scheme);
  if (scheme == foundation::kSchemeStream || scheme == foundation::kSchemeDownload) {
    parsed = media::ParseStreamLocator(text.substr(prefix), download, locator);
  } else if (scheme == foundation::kSchemeProxyStream || scheme == foundation::kSchemeProxyDownload) {
    parsed = media::ParseProxiedStreamLocator(text, download, locator);
  }
  json.BeginObject();
  json.Key("scheme"), json.Number(scheme);
  json.Key("parsed");
  if (parsed != 1) {
    json.Bool(false);
  } else {
    json.BeginObject();
    json.Key("host"), json.Text(FieldText(locator.host));
    json.Key("port"), json.Number(locator.port);
    json.Key("media_number"), json.Number(locator.media_number);
    json.Key("media_name"), json.Text(FieldText(locator.media_name));
    json.Key("proxy_url"), json.Text(FieldText(locator.proxy_url));
    json.Key("server_host"), json.Text(FieldText(locator.server_host));
    json.Key("server_port"), json.Number(locator.server_port);
    json.EndObject();
  }
  json.EndObject();
}

void ReportTrackLink(JsonWriter& json, const std::string& path) {
  media::CLaunchFile document;
  // The document is read, never wiped: the tool leaves every file as it found it.
  const bool accepted = document.Read(path);
  json.Key("result"), json.Number(accepted ? 0 : 1);
  if (!accepted) return;
  json.Key("first_line"), json.Text(WithoutLineEnd(document.GetFirstLine()));
  json.Key("single_locator"), json.Bool(document.IsSingleLocator());
  json.Key("title"), json.Text(document.GetTitle());
  json.Key("merchant"), json.Text(document.GetMerchant());
  json.Key("error_url");
  if (document.GetErrorLine().empty()) {
    json.Null();
  } else {
    media::LaunchTrack errorTrack;
    document.ReadTrack(0, errorTrack);
    json.Text(FieldText(errorTrack.url));
  }
  json.Key("track_count"), json.Number(document.GetTrackCount());
  json.Key("tracks");
  json.BeginArray();
  for (int i = 0; i < document.GetTrackCount(); ++i) {
    media::LaunchTrack track;
    document.ReadTrack(i, track);
    const std::string_view url = WithoutLineEnd(FieldText(track.url));
    json.BeginObject();
    json.Key("url"), json.Text(url);
    json.Key("proxy"), json.Text(FieldText(track.proxy));
    json.Key("title"), json.Text(FieldText(track.title));
    json.Key("artist"), json.Text(FieldText(track.artist));
    json.Key("album"), json.Text(FieldText(track.album));
    json.Key("genre"), json.Text(FieldText(track.genre));
    json.Key("action"), json.Text(FieldText(track.action));
    json.Key("duration"), json.Number(track.duration);
    json.Key("size"), json.Number(track.size);
    json.Key("url_locator"), WriteLocator(json, url);
    json.Key("proxy_locator"), WriteLocator(json, FieldText(track.proxy));
    json.EndObject();
  }
  json.EndArray();

  media::CSongList list;
  list.LoadFromLinkFile(document);
  json.Key("list");
  json.BeginObject();
  json.Key("name"), json.Text(list.GetName());
  json.Key("count"), json.Number(list.GetCount());
  WriteEntries(json, list);
  json.EndObject();
}

}  // namespace

std::string ReportFile(const std::string& path) {
  JsonWriter json;
  json.BeginObject();
  json.Key("path"), json.Text(path);
  json.Key("kind");
  if (HasExtension(path, ".qsl") || HasExtension(path, ".qsi")) {
    json.Text("songlist");
    ReportSongList(json, path);
  } else if (HasExtension(path, ".qvv") || HasExtension(path, ".qvvs")) {
    json.Text("tracklink");
    ReportTrackLink(json, path);
  } else {
    json.Null();
    json.Key("result"), json.Number(1);
  }
  json.EndObject();
  return json.Result();
}

}  // namespace tools
