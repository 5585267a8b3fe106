#pragma once
// The lines of a play list written by another program: an M3U file or a plain text file with one
// path a line. Lines end in LF or CR LF (neither is part of the line); a last line without an
// ending is a line too. A UTF-8 byte-order mark before the first line is dropped, and every line
// that is well-formed UTF-8 becomes the user's code page, so lists written in UTF-8 and lists
// written in the code page both keep their names. A list that begins with a UTF-16 byte-order
// mark (what "Unicode" text editors write) is read as UTF-16 of that byte order. A file URL of
// this machine ("file:///m/Caf%C3%A9.mp3", what Linux players write) is read as the path it
// names, its escapes decoded, and then like any other path line.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace organizer {

enum class ImportLineKind {
  kPath,     // a path to look for
  kComment,  // begins with '#' (#EXTM3U, #EXTINF: and the like)
  kEmpty,
  kRefused,  // longer than an entry's path holds, or holding a NUL: names no file we could keep
  kLocator,  // an address ("http://host/stream.mp3"): no file of the list's folder
  // A file URL that names no file here (another host, an escape that is bad or a NUL): missing,
  // asked about as written.
  kBadFileUrl,
};

struct ImportLine {
  ImportLineKind kind = ImportLineKind::kEmpty;
  // The line in the user's code page, without its ending (for a file URL of this machine, the
  // path it names); empty for a refused line.
  std::string text;
  // The line's own bytes when the code page reads them as other letters (a line that is not UTF-8,
  // read as Windows-1252): they may name a file of their own, one the player cannot hold, beside
  // the file those letters name. Empty otherwise.
  std::string written;
};

// Splits the bytes of a list file into lines as they arrive, holding at most one line's worth
// (a refused line's surplus is counted, not kept).
class ImportLineReader {
 public:
  // Gets each line; false stops the reading.
  using Sink = std::function<bool(const ImportLine&)>;

  // The next bytes of the file. False once the sink stopped.
  bool Feed(std::string_view bytes, const Sink& sink);
  // The end of the file: the last line when the file does not end in a line end. False when
  // the sink stopped.
  bool Finish(const Sink& sink);

 private:
  bool EmitLine(const Sink& sink);
  // Splits bytes of the 8-bit or UTF-8 text into lines.
  bool FeedText(std::string_view bytes, const Sink& sink);
  // UTF-16 bytes as UTF-8, keeping an odd byte and a high surrogate for the next bytes.
  std::string DecodeUtf16(std::string_view bytes);

  enum class Encoding { kUndecided, kBytes, kUtf16Little, kUtf16Big };
  Encoding m_encoding = Encoding::kUndecided;
  std::string m_head;             // the first bytes, until the mark can be told
  std::string m_oddByte;          // a UTF-16 unit's first byte
  uint32_t m_highSurrogate = 0;   // a UTF-16 pair's first unit, 0 when none
  std::string m_line;        // the line's first bytes, as many as a line may hold and a little more
  size_t m_lineLength = 0;   // the line's bytes so far, kept or not
  bool m_firstLine = true;
  bool m_stopped = false;
};

// Where a path line of a list in listFolder may point, in the order they are tried: the line as
// written (a Linux file name may hold a '\'), then, for a line holding a '\', the line with '\'
// read as '/', as lists written on Windows mean it. The last is the one a missing line is asked
// about. A path that does not begin with '/' is taken relative to the list's folder, and each is
// made plain: "." and empty parts are dropped and ".." takes the part before it away
// ("/m/lists/../x.mp3" is "/m/x.mp3"), so one file has one path in the pool.
std::vector<std::string> ImportLinePaths(std::string_view line, std::string_view listFolder);

// Whether path names an M3U play list to import: ".m3u", or ".m3u8", the name other players give
// one written in UTF-8 (which the import reads as it reads any list), in any case.
bool IsM3uListName(std::string_view path);

// The folder of a path (up to its last '/', without it); empty when it has none.
std::string ImportListFolder(std::string_view path);

// The name proposed for a list imported from path: its file name without the last extension
// (empty when the name has no '.'), cut to what a track-list name holds.
std::string ProposedTrackListName(std::string_view path);

}  // namespace organizer
