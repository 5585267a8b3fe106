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

// Song-file choices (SelectBestSongFile): which of a track's song files a kind of play takes.
inline constexpr int kSongFileHigherRate = 0;     // whichever has the higher bit rate, the entire song on a tie
inline constexpr int kSongFileClip = 1;           // the clip
inline constexpr int kSongFileEntire = 2;         // the entire song
inline constexpr int kSongFileEntireOrClip = 3;   // the entire song, else the clip

// Content types.
inline constexpr int kContentDownload = 7;  // a download session
inline constexpr int kContentNoResume = 8;  // neither resumed at a bookmark nor started when opened

// Text item keys, as track files key their texts.
inline constexpr int kItemYear = 2;  // shown as the copyright line
inline constexpr int kItemTitle = 5;
inline constexpr int kItemAlbum = 6;
inline constexpr int kItemArtist = 7;
inline constexpr int kItemFeaturedArtist = 8;
inline constexpr int kItemSessionArtist = 9;
inline constexpr int kItemOrchestra = 10;
inline constexpr int kItemConductor = 11;
inline constexpr int kItemChorus = 12;
inline constexpr int kItemChorusConductor = 13;
inline constexpr int kItemComposer = 14;
inline constexpr int kItemArranger = 15;
inline constexpr int kItemLyricist = 16;
inline constexpr int kItemLyrics = 17;
inline constexpr int kItemPublisher = 18;
inline constexpr int kItemGenre = 19;
inline constexpr int kItemPlayingTime = 25;
inline constexpr int kItemProducer = 26;
inline constexpr int kItemEngineer = 27;
inline constexpr int kItemRemixer = 28;
inline constexpr int kItemStudio = 29;
inline constexpr int kItemMixdownStudio = 30;
inline constexpr int kItemMasteringStudio = 31;
inline constexpr int kItemMasteringEngineer = 32;
inline constexpr int kItemLabel = 33;
inline constexpr int kItemComment = 38;
inline constexpr int kItemPhonogram = 43;
inline constexpr int kItemFaceplates = 48;
inline constexpr int kItemBuyLink = 53;
inline constexpr int kItemPromo = 55;
inline constexpr int kItemBuyDownloadLink = 57;
inline constexpr int kItemListExtra = 82;

// How the status strip shows a status text: a settled state (ready, playing) keeps the
// indicator still; anything under way (connecting, buffering, paused, a problem) blinks it.
enum class StatusKind { kBusy, kSettled };

}  // namespace engine
