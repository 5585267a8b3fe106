#pragma once
// The columns of the organizer's track list views: their ids (the string ids of their
// captions), the text each column shows for a pool record, and the column order as the profile
// keeps it.
#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "organizer/pool_record.h"
#include "resources/organizer_ids.h"

namespace organizer {

enum TrackColumnId : int {
  kColumnIcon = 0,
  kColumnArtist = IDS_COLUMN_ARTIST,
  kColumnTitle = IDS_COLUMN_TITLE,
  kColumnTime = IDS_COLUMN_TIME,
  kColumnAlbum = IDS_COLUMN_ALBUM,
  kColumnDownloadDate = IDS_COLUMN_DOWNLOAD_DATE,
  kColumnGenre = IDS_COLUMN_GENRE,
};

inline constexpr int kTrackColumnCount = 7;
// Both track list views show these, in this order.
inline constexpr std::array<int, kTrackColumnCount> kTrackColumnIds = {
    kColumnIcon, kColumnTitle, kColumnArtist, kColumnAlbum, kColumnGenre, kColumnTime, kColumnDownloadDate};

// Download dates are kept as seconds after this instant (seconds since 1 January 1970).
inline constexpr int64_t kDownloadDateEpoch = 880000000;

// A record's extra text read as a download date: hexadecimal digits that fit 32 bits, with
// leading blanks allowed and anything after the digits ignored. Empty for an empty text, a text
// beginning with '0', one without digits and one whose number does not fit.
std::optional<uint32_t> ParseDownloadDate(std::string_view extra);

// "%2.2d:%02.2d" of a duration in milliseconds: minutes (as many digits as they take) and
// seconds. A negative duration counts as 0.
std::string FormatPlayingTime(int32_t milliseconds);

// The text of one column for a record; empty for the icon column and for unknown ids. The
// download date is shown in local time as "%m/%d/%Y %H:%M:%S".
std::string FormatTrackColumnText(const PoolRecord& record, int columnId);

// A column order as the profile keeps it: "0-1-2-3-4-5-6". Empty when the text is not a
// permutation of 0..count-1 (extra numbers after count are left out before the check).
std::optional<std::vector<int>> ParseColumnOrder(std::string_view text, int count);
std::string FormatColumnOrder(const std::vector<int>& order);

}  // namespace organizer
