#pragma once
// The numbers by which a media object describes itself to its owner: what its source is
// (GetSourceKind), what its content is (GetContentType) and the keys of its text items
// (GetTextItem). Sources, players and the player engine all read them from here.

namespace engine {

// Source kinds.
inline constexpr int kSourceNone = 0;      // no source yet
inline constexpr int kSourceFile = 1;      // a local file with audio to play
inline constexpr int kSourceStream = 2;    // a network stream, whose status the stream sets
inline constexpr int kSourceUnusable = 4;  // nothing to list or play locally: a master track file, a server track

// Content types.
inline constexpr int kContentDownload = 7;  // a download session
inline constexpr int kContentNoResume = 8;  // neither resumed at a bookmark nor started when opened

// Text item keys, as track files key their texts.
inline constexpr int kItemYear = 2;
inline constexpr int kItemTitle = 5;
inline constexpr int kItemAlbum = 6;
inline constexpr int kItemArtist = 7;
inline constexpr int kItemGenre = 19;
inline constexpr int kItemComment = 38;
inline constexpr int kItemFaceplates = 48;
inline constexpr int kItemBuyLink = 53;
inline constexpr int kItemPromo = 55;
inline constexpr int kItemBuyDownloadLink = 57;
inline constexpr int kItemListExtra = 82;

}  // namespace engine
