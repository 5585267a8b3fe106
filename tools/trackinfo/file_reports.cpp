/*
 * Builds the one-line JSON report for a single path. ReportFile opens the object and writes
 * "path", then lets ReportMediaFile claim .mp3 and .wav files. Otherwise it writes "kind" from the
 * extension, or from IsTrackFile, and hands the same open object to the matching reporter, which
 * adds "result" and its own fields; ReportFile closes the object in every branch. The song-list
 * writer is shared by song-list files and by the list built from a track-link document.
 */
#include "tools/trackinfo/file_reports.h"

#include <strings.h>

#include <cstring>

#include "foundation/url_scheme.h"
#include "media/launch_file.h"
#include "media/song_list.h"
#include "media/stream_locator.h"
#include "media/text_field.h"
#include "platform/file_system.h"
#include "tools/trackinfo/bookmark_report.h"
#include "tools/trackinfo/json_writer.h"
#include "tools/trackinfo/media_file_report.h"
#include "tools/trackinfo/track_report.h"

namespace tools {
namespace {

using media::FieldText;

// Strips any run of trailing CR and LF characters, so "a\r\n" becomes "a" and a text made only of
// line ends becomes empty.
std::string_view WithoutLineEnd(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// The suffix comparison ignores case, so "SONG.QSL" matches ".qsl"; a path equal to the extension
// itself also matches.
bool HasExtension(const std::string& path, const char* extension) {
  const size_t n = std::strlen(extension);
  return path.size() >= n && strcasecmp(path.c_str() + path.size() - n, extension) == 0;
}

void WriteEntries(JsonWriter& json, const media::CSongList& list) {
  json.Key("entries");
  json.BeginArray();
  for (int i = 0; i < list.GetCount(); ++i) {
    media::songlist_entry entry;
    // Only a return of 1 marks the entry complete; the entry's fields are written whatever
    // GetEntry returns.
    const int complete = list.GetEntry(i, entry);
    json.BeginObject();
    json.BoolMember("complete", complete == 1);
    json.NumberMember("kind", entry.kind);
    json.TextMember("path", FieldText(entry.path));
    json.TextMember("title", FieldText(entry.title));
    json.TextMember("artist", FieldText(entry.artist));
    json.TextMember("album", FieldText(entry.album));
    json.NumberMember("duration", entry.duration);
    json.TextMember("genre", FieldText(entry.genre));
    json.TextMember("action", FieldText(entry.action));
    json.TextMember("volume_name", FieldText(entry.volume_name));
    json.TextMember("extra", FieldText(entry.extra));
    json.NumberMember("blob_count", entry.blob_count);
    json.TextMember("blob", FieldText(entry.blob));
    json.EndObject();
  }
  json.EndArray();
}

void ReportSongList(JsonWriter& json, const std::string& path) {
  media::CSongList list;
  // A tool that only looks never writes: an old list is converted in memory only.
  const int result = list.Read(path);
  json.NumberMember("result", result);
  json.NumberMember("version", list.GetVersion());
  json.TextMember("name", list.GetName());
  json.NumberMember("count", list.GetCount());
  json.Key("extension");
  // Only a version-4 list has an extension; every other version writes null.
  if (list.GetVersion() == 4) {
    json.BeginObject();
    json.NumberMember("value", list.GetExtensionValue());
    json.TextMember("text", list.GetExtensionText());
    json.EndObject();
  } else {
    json.Null();
  }
  WriteEntries(json, list);
}

void WriteLocator(JsonWriter& json, std::string_view text) {
  size_t prefix = 0;
  // GetUrlScheme also gives the length of the scheme prefix. Plain stream and download locators
  // are parsed without that prefix, while proxied ones are parsed as the whole text. Any other
  // scheme leaves parsed at 0, which is reported as false.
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
  json.NumberMember("scheme", scheme);
  json.Key("parsed");
  if (parsed != 1) {
    json.Bool(false);
  } else {
    json.BeginObject();
    json.TextMember("host", FieldText(locator.host));
    json.NumberMember("port", locator.port);
    json.NumberMember("media_number", locator.media_number);
    json.TextMember("media_name", FieldText(locator.media_name));
    json.TextMember("proxy_url", FieldText(locator.proxy_url));
    json.TextMember("server_host", FieldText(locator.server_host));
    json.NumberMember("server_port", locator.server_port);
    json.EndObject();
  }
  json.EndObject();
}

void ReportTrackLink(JsonWriter& json, const std::string& path) {
  media::CLaunchFile document;
  // The document is read, never wiped: the tool leaves every file as it found it.
  const bool accepted = document.Read(path);
  json.NumberMember("result", accepted ? 0 : 1);
  if (!accepted) return;
  json.TextMember("first_line", WithoutLineEnd(document.GetFirstLine()));
  json.BoolMember("single_locator", document.IsSingleLocator());
  json.TextMember("title", document.GetTitle());
  json.TextMember("merchant", document.GetMerchant());
  json.Key("error_url");
  // When an error line is present, the URL reported for it is the one ReadTrack(0, ...) gives.
  if (document.GetErrorLine().empty()) {
    json.Null();
  } else {
    media::LaunchTrack errorTrack;
    document.ReadTrack(0, errorTrack);
    json.Text(FieldText(errorTrack.url));
  }
  json.NumberMember("track_count", document.GetTrackCount());
  json.Key("tracks");
  json.BeginArray();
  for (int i = 0; i < document.GetTrackCount(); ++i) {
    media::LaunchTrack track;
    document.ReadTrack(i, track);
    // The URL is trimmed of line ends before it is both written and parsed; the proxy text is used
    // untrimmed.
    const std::string_view url = WithoutLineEnd(FieldText(track.url));
    json.BeginObject();
    json.TextMember("url", url);
    json.TextMember("proxy", FieldText(track.proxy));
    json.TextMember("title", FieldText(track.title));
    json.TextMember("artist", FieldText(track.artist));
    json.TextMember("album", FieldText(track.album));
    json.TextMember("genre", FieldText(track.genre));
    json.TextMember("action", FieldText(track.action));
    json.NumberMember("duration", track.duration);
    json.NumberMember("size", track.size);
    json.Key("url_locator");
    WriteLocator(json, url);
    json.Key("proxy_locator");
    WriteLocator(json, FieldText(track.proxy));
    json.EndObject();
  }
  json.EndArray();

  // A song list is built from the same document to show the entries it would hold.
  media::CSongList list;
  list.LoadFromLinkFile(document);
  json.Key("list");
  json.BeginObject();
  json.TextMember("name", list.GetName());
  json.NumberMember("count", list.GetCount());
  WriteEntries(json, list);
  json.EndObject();
}

}  // namespace

std::string ReportFile(const std::string& path) {
  JsonWriter json;
  json.BeginObject();
  json.TextMember("path", path);
  // ReportMediaFile writes its own "kind", so Key("kind") below is written only when it declines.
  if (ReportMediaFile(json, path)) {
    json.EndObject();
    return json.Result();
  }
  json.Key("kind");
  if (HasExtension(path, ".qsl") || HasExtension(path, ".qsi")) {
    json.Text("songlist");
    ReportSongList(json, path);
  } else if (HasExtension(path, ".qvv") || HasExtension(path, ".qvvs")) {
    json.Text("tracklink");
    ReportTrackLink(json, path);
  } else if (IsTrackFile(path)) {
    json.Text("track");
    ReportTrack(json, path);
  } else if (HasExtension(path, ".bmk")) {
    json.Text("bookmarks");
    ReportBookmarks(json, path);
  } else {
    // An unrecognized file gets kind null and result 1.
    json.Null();
    json.NumberMember("result", 1);
  }
  json.EndObject();
  return json.Result();
}

// Writes the same fields as an unrecognized kind, without touching the file.
std::string ReportUnheldName(const std::string& path) {
  JsonWriter json;
  json.BeginObject();
  json.TextMember("path", path);
  json.Key("kind");
  json.Null();
  json.NumberMember("result", 1);
  json.EndObject();
  return json.Result();
}

}  // namespace tools
